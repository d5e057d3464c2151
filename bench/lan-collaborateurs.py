"""Ten collaborators refreshing the snapshot every 4 s against vantro-lan on 127.0.0.1, with or without the
browser's revalidation (If-None-Match) and gzip: the server's CPU time from /proc and the bytes sent."""
import json
import os
import re
import socket
import sys
import threading
import time

port, pid, duree = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
COLLABORATEURS, PERIODE = 10, 4.0


def echanger(brut: bytes) -> bytes:
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(brut)
        morceaux = []
        while True:
            m = s.recv(65536)
            if not m:
                break
            morceaux.append(m)
    return b"".join(morceaux)


def connecter() -> str:
    corps = json.dumps({"identifiant": "banc", "pin_hash_hex": "a" * 64, "mot_de_passe_hash_hex": "b" * 64}).encode()
    brut = (
        f"POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        f"Content-Length: {len(corps)}\r\n\r\n"
    ).encode() + corps
    reponse = echanger(brut)
    return json.loads(reponse.split(b"\r\n\r\n", 1)[1])["token"]


def cpu_s() -> float:
    with open(f"/proc/{pid}/stat") as f:
        champs = f.read().rsplit(")", 1)[1].split()
    return (int(champs[11]) + int(champs[12])) / os.sysconf("SC_CLK_TCK")


def charge() -> str:
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def mesurer(revalider: bool) -> None:
    jetons = [connecter() for _ in range(COLLABORATEURS)]
    resultats = []
    verrou = threading.Lock()
    fin = time.monotonic() + duree

    def collaborateur(i: int) -> None:
        etag = ""
        time.sleep(i * PERIODE / COLLABORATEURS)
        while time.monotonic() < fin:
            debut = time.monotonic()
            entetes = f"GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {jetons[i]}\r\n"
            if revalider:
                entetes += "Accept-Encoding: gzip, deflate\r\n"
                if etag:
                    entetes += f"If-None-Match: {etag}\r\n"
            reponse = echanger((entetes + "\r\n").encode())
            statut = int(reponse.split(b" ", 2)[1])
            trouve = re.search(rb"\r\nETag: ([^\r]+)", reponse.split(b"\r\n\r\n", 1)[0])
            if trouve:
                etag = trouve.group(1).decode()
            with verrou:
                resultats.append((statut, len(reponse)))
            time.sleep(max(0.0, PERIODE - (time.monotonic() - debut)))

    fils = [threading.Thread(target=collaborateur, args=(i,)) for i in range(COLLABORATEURS)]
    charge_avant, cpu_avant, t0 = charge(), cpu_s(), time.monotonic()
    for f in fils:
        f.start()
    for f in fils:
        f.join()
    cpu, mur = cpu_s() - cpu_avant, time.monotonic() - t0
    pleins = [o for s, o in resultats if s == 200]
    inchanges = [o for s, o in resultats if s == 304]
    # Without revalidation every refresh is unchanged data sent again in full.
    par_refresh_inchange = sum(inchanges) / len(inchanges) if inchanges else sum(pleins[COLLABORATEURS:]) / max(1, len(pleins) - COLLABORATEURS)
    nom = "avec ETag/gzip" if revalider else "sans ETag/gzip"
    print(
        f"{nom:15} {len(resultats):4} requêtes ({len(pleins)} × 200, {len(inchanges)} × 304), "
        f"{sum(o for _, o in resultats) / 1e6:8.2f} Mo envoyés, {par_refresh_inchange / 1000:9.1f} ko par rafraîchissement "
        f"inchangé (cible < 5 ko), CPU vantro-lan {cpu:6.2f} s sur {mur:4.1f} s = {100 * cpu / mur:5.1f} % d'un cœur "
        f"(cible <= 10 %), charge machine {charge_avant} -> {charge()}"
    )


mesurer(False)
mesurer(True)
