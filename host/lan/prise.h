// The socket calls whose spelling differs between POSIX and Winsock, behind one small set of names, so that
// the server's own code reads the same on both.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
// winsock2.h first: ws2tcpip.h builds on its types.
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#ifdef __linux__
#include <sys/epoll.h>
#endif
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace vantro::lan::prise {

#ifdef _WIN32
using Prise = SOCKET;
inline const Prise invalide = INVALID_SOCKET;
using TailleAdresse = int;
#else
using Prise = int;
inline constexpr Prise invalide = -1;
using TailleAdresse = socklen_t;
#endif

// Winsock must be started once in the process before any socket call; nothing to do elsewhere.
inline bool initialiser() {
#ifdef _WIN32
    static const bool pret = [] {
        WSADATA donnees;
        return ::WSAStartup(MAKEWORD(2, 2), &donnees) == 0;
    }();
    return pret;
#else
    return true;
#endif
}

inline int fermer(Prise p) {
#ifdef _WIN32
    return ::closesocket(p);
#else
    return ::close(p);
#endif
}

inline int derniere_erreur() {
#ifdef _WIN32
    return ::WSAGetLastError();
#else
    return errno;
#endif
}

inline bool interrompu(int code) {
#ifdef _WIN32
    return code == WSAEINTR;
#else
    return code == EINTR;
#endif
}

inline bool rien_a_prendre(int code) {
#ifdef _WIN32
    return code == WSAEWOULDBLOCK;
#else
    return code == EAGAIN || code == EWOULDBLOCK;
#endif
}

// The system's text for a socket error code.
inline std::string message(int code) { return std::system_category().message(code); }

inline int attendre(pollfd* attentes, unsigned long nombre, int delai_ms) {
#ifdef _WIN32
    return ::WSAPoll(attentes, nombre, delai_ms);
#else
    return ::poll(attentes, static_cast<nfds_t>(nombre), delai_ms);
#endif
}

// A new socket that no program started by the host inherits.
inline Prise nouvelle(int type) {
#ifdef _WIN32
    return ::WSASocketW(AF_INET, type, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
#else
    return ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
#endif
}

// The connection comes back non-blocking: its reads and writes wait in `attendre`, bounded by the caller's
// own delays, and no time-out has to be set on each new socket.
inline Prise accepter(Prise ecoute, sockaddr_in* pair) {
    TailleAdresse taille = sizeof *pair;
#ifdef _WIN32
    const Prise p = ::accept(ecoute, reinterpret_cast<sockaddr*>(pair), &taille);
    u_long oui = 1;
    if (p != invalide && ::ioctlsocket(p, FIONBIO, &oui) != 0) {
        const int code = ::WSAGetLastError();
        ::closesocket(p);
        ::WSASetLastError(code);
        return invalide;
    }
    return p;
#else
    return ::accept4(ecoute, reinterpret_cast<sockaddr*>(pair), &taille, SOCK_CLOEXEC | SOCK_NONBLOCK);
#endif
}

// A listening port taken back at once after a restart, and never shared with a second live server.
inline void port_ecoute_exclusif(Prise p) {
    const int un = 1;
#ifdef _WIN32
    // On Windows SO_REUSEADDR would let a second server steal a live port; this option forbids that.
    ::setsockopt(p, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&un), sizeof un);
#else
    // Lets a restarted server take its port back while old connections linger in TIME_WAIT; two live
    // listeners on one port stay impossible on Linux.
    ::setsockopt(p, SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
#endif
}

inline bool non_bloquante(Prise p) {
#ifdef _WIN32
    u_long oui = 1;
    return ::ioctlsocket(p, FIONBIO, &oui) == 0;
#else
    const int drapeaux = ::fcntl(p, F_GETFL, 0);
    return drapeaux >= 0 && ::fcntl(p, F_SETFL, drapeaux | O_NONBLOCK) == 0;
#endif
}

// The sockets that the connection threads wait on together, each ready one going to a single thread: the
// listening socket (key 0) and, where the platform can watch many sockets at once, each new connection until
// its first bytes come. A thread then never sleeps on a connection whose client has not written yet, and a
// client that sends nothing holds no thread.
struct Attentes {
    Prise ecoute = invalide;
#ifdef __linux__
    int fd = -1;
#endif
};

// Threads worth keeping on watch at most. Where they all wait on one epoll set, more than two queue on its
// lock instead of serving: on 15 cores, eight served a quarter fewer pages than two, for three times the
// processor time. Where each thread polls the listening socket itself, more serve more.
#ifdef __linux__
inline constexpr unsigned max_veilleurs = 2;
#else
inline constexpr unsigned max_veilleurs = 8;
#endif

// Makes the listening socket non-blocking (several threads may be woken for one connection) and watches it.
inline bool ouvrir_attentes(Attentes& attentes, Prise ecoute) {
    if (!non_bloquante(ecoute)) return false;
#ifdef __linux__
    attentes.fd = ::epoll_create1(EPOLL_CLOEXEC);
    if (attentes.fd < 0) return false;
    // One waiting thread is woken per connection, not all of them.
    epoll_event evenement{};
    evenement.events = EPOLLIN | EPOLLEXCLUSIVE;
    evenement.data.u64 = 0;
    if (::epoll_ctl(attentes.fd, EPOLL_CTL_ADD, ecoute, &evenement) != 0) {
        const int code = errno;
        ::close(attentes.fd);
        attentes.fd = -1;
        errno = code;
        return false;
    }
#endif
    attentes.ecoute = ecoute;
    return true;
}

inline void fermer_attentes(Attentes& attentes) {
#ifdef __linux__
    if (attentes.fd >= 0) ::close(attentes.fd);
    attentes.fd = -1;
#endif
    attentes.ecoute = invalide;
}

// Watches a new connection (key above 0) until its first bytes come or it closes; its readiness is given to
// one thread, once. False where the platform cannot: the caller then waits on the connection itself.
inline bool surveiller(Attentes& attentes, Prise p, std::uint64_t cle) {
#ifdef __linux__
    epoll_event evenement{};
    evenement.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    evenement.data.u64 = cle;
    return ::epoll_ctl(attentes.fd, EPOLL_CTL_ADD, p, &evenement) == 0;
#else
    (void)attentes;
    (void)p;
    (void)cle;
    return false;
#endif
}

// Waits at most `delai_ms` for a ready socket: 1 with its key in `cle`, 0 when none came, negative on error.
inline int attendre_une(Attentes& attentes, std::uint64_t& cle, int delai_ms) {
#ifdef __linux__
    epoll_event evenement{};
    const int n = ::epoll_wait(attentes.fd, &evenement, 1, delai_ms);
    if (n == 1) cle = evenement.data.u64;
    return n;
#else
    pollfd attente{attentes.ecoute, POLLIN, 0};
    const int n = attendre(&attente, 1, delai_ms);
    if (n > 0) cle = 0;
    return n;
#endif
}

// Wakes a thread waiting in attendre_une at once (the others see the end within their delay).
inline void reveiller_ecoute(Prise p) {
#ifdef _WIN32
    (void)p;
#else
    ::shutdown(p, SHUT_RDWR);
#endif
}

// Reads and writes that wait longer than this fail instead of holding the thread.
inline void delais(Prise p, int delai_ms) {
#ifdef _WIN32
    const DWORD delai = static_cast<DWORD>(delai_ms);
#else
    const timeval delai{delai_ms / 1000, (delai_ms % 1000) * 1000};
#endif
    ::setsockopt(p, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&delai), sizeof delai);
    ::setsockopt(p, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&delai), sizeof delai);
}

inline long recevoir(Prise p, char* tampon, std::size_t taille) {
    return static_cast<long>(::recv(p, tampon, static_cast<int>(taille), 0));
}

// Drops what the client still sends, without waiting: unread bytes at close would reset the connection and
// could destroy the answer in flight.
inline void vider_sans_attendre(Prise p) {
    char poubelle[4096];
#ifdef _WIN32
    u_long oui = 1;
    ::ioctlsocket(p, FIONBIO, &oui);
    for (int i = 0; i < 16 && ::recv(p, poubelle, sizeof poubelle, 0) > 0; ++i) {
    }
#else
    for (int i = 0; i < 16 && ::recv(p, poubelle, sizeof poubelle, MSG_DONTWAIT) > 0; ++i) {
    }
#endif
}

inline void fin_envoi(Prise p) {
#ifdef _WIN32
    ::shutdown(p, SD_SEND);
#else
    ::shutdown(p, SHUT_WR);
#endif
}

// Sends the parts in one gathered write; answers the bytes sent, or -1.
inline long envoyer(Prise p, const std::string_view* parties, int nombre) {
#ifdef _WIN32
    WSABUF tampons[4];
    for (int i = 0; i < nombre; ++i) {
        tampons[i].len = static_cast<ULONG>(parties[i].size());
        tampons[i].buf = const_cast<char*>(parties[i].data());
    }
    DWORD envoyes = 0;
    if (::WSASend(p, tampons, static_cast<DWORD>(nombre), &envoyes, 0, nullptr, nullptr) != 0) return -1;
    return static_cast<long>(envoyes);
#else
    iovec vecteurs[4];
    for (int i = 0; i < nombre; ++i) vecteurs[i] = {const_cast<char*>(parties[i].data()), parties[i].size()};
    msghdr message{};
    message.msg_iov = vecteurs;
    message.msg_iovlen = static_cast<std::size_t>(nombre);
    return static_cast<long>(::sendmsg(p, &message, MSG_NOSIGNAL));
#endif
}

}  // namespace vantro::lan::prise
