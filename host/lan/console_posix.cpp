#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <iostream>

#include "console.h"

namespace vantro::lan::console {
namespace {

int fd_signaux = -1;

}  // namespace

std::vector<std::string> arguments_utf8(int argc, char** argv) { return {argv, argv + argc}; }

void preparer_processus() {
    // Large buffers (bodies, answers) go straight back to the system once a connection ends, and threads
    // share a few heaps: the resident memory then follows the load instead of its peak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
    // Signals are read from a descriptor beside standard input; every thread inherits the mask.
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGINT);
    sigaddset(&signaux, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    fd_signaux = ::signalfd(-1, &signaux, SFD_CLOEXEC);
}

void lire_commandes(const std::function<std::string(const std::string&)>& executer,
                    const std::function<void()>&) {
    std::string tampon;
    bool fin = false;
    while (!fin) {
        pollfd attentes[2] = {{STDIN_FILENO, POLLIN, 0}, {fd_signaux, POLLIN, 0}};
        if (::poll(attentes, fd_signaux >= 0 ? 2 : 1, -1) < 0) continue;
        if (attentes[1].revents != 0) break;
        char morceau[65536];
        const ssize_t lus = ::read(STDIN_FILENO, morceau, sizeof morceau);
        if (lus <= 0) {
            fin = true;
            tampon.push_back('\n');  // a last line without its line feed still runs
        } else {
            tampon.append(morceau, static_cast<std::size_t>(lus));
        }
        std::size_t debut = 0;
        for (auto nl = tampon.find('\n'); nl != std::string::npos; nl = tampon.find('\n', debut)) {
            const std::string ligne = tampon.substr(debut, nl - debut);
            debut = nl + 1;
            if (ligne.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::cout << executer(ligne) << std::endl;
        }
        tampon.erase(0, debut);
    }
}

}  // namespace vantro::lan::console
