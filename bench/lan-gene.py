#!/usr/bin/env python3
"""Troublemakers for bench/lan.bench.sh, aimed at the LAN server on 127.0.0.1 until killed.

lents PORT       64 connections from 127.0.0.2, each sending one header byte per second, reopened when closed.
gros_corps PORT  8 clients from 127.0.0.4 posting 4 MiB sign-in bodies one after the other.

Each comes from its own loopback address, so that the measured clients on 127.0.0.1 are other clients.
"""
import socket
import sys
import threading
import time


def lents(port):
    def une():
        while True:
            s = socket.socket()
            try:
                s.bind(("127.0.0.2", 0))
                s.connect(("127.0.0.1", port))
                for octet in b"GET /api/wifi/info HTTP/1.1\r\nX: " + b"a" * 1000:
                    s.send(bytes([octet]))
                    time.sleep(1)
            except OSError:
                time.sleep(0.1)
            finally:
                s.close()

    for _ in range(64):
        threading.Thread(target=une, daemon=True).start()


def gros_corps(port):
    corps = b'{"identifiant":"banc","pin_hash_hex":"' + b"0" * (4 * 1024 * 1024 - 64) + b'"}'
    entetes = (
        "POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        f"Content-Length: {len(corps)}\r\nConnection: close\r\n\r\n"
    ).encode()

    def un():
        while True:
            try:
                with socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.4", 0)) as s:
                    s.sendall(entetes + corps)
                    while s.recv(65536):
                        pass
            except OSError:
                time.sleep(0.1)

    for _ in range(8):
        threading.Thread(target=un, daemon=True).start()


if __name__ == "__main__":
    {"lents": lents, "gros_corps": gros_corps}[sys.argv[1]](int(sys.argv[2]))
    while True:
        time.sleep(3600)
