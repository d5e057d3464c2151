// The browser window's platform layer on Linux: Debian's chromium, posix_spawn, flock.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "plateforme_navigateur.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vantro::plateforme {

std::optional<fs::path> trouver_navigateur() {
    // A set variable that names no executable file gives nullopt instead of going on to the list,
    // so a wrong override shows up as a failure. An empty value counts as unset.
    if (const char* choisi = std::getenv("VANTRO_NAVIGATEUR"); choisi && *choisi) {
        if (::access(choisi, X_OK) == 0) return fs::path(choisi);
        return std::nullopt;
    }
    // The order decides: with both chromium and google-chrome installed, chromium is returned.
    for (const char* candidat : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome",
                                 "/usr/bin/microsoft-edge"}) {
        if (::access(candidat, X_OK) == 0) return fs::path(candidat);
    }
    return std::nullopt;
}

ResultatLancement lancer_programme(const fs::path& programme, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string nom = programme.string();
    argv.push_back(nom.data());
    // posix_spawn wants mutable char pointers, hence the copies. They are complete before the
    // first pointer is taken and live until the call returns; growing the vector afterwards could
    // leave argv dangling.
    std::vector<std::string> copies(arguments);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The host's own descriptors are all close-on-exec (sockets, lock file), so the browser inherits none.
    pid_t pid = -1;
    // posix_spawn returns the error number itself rather than setting errno, so the text comes
    // from code.
    const int code = ::posix_spawn(&pid, nom.c_str(), nullptr, nullptr, argv.data(), environ);
    if (code != 0) return {std::nullopt, std::strerror(code)};
    return {Processus{pid}, {}};
}

void attendre_fin(const Processus& processus) {
    int statut = 0;
    // A signal only restarts the wait; another error, such as ECHILD for a child already reaped,
    // ends it.
    while (::waitpid(static_cast<pid_t>(processus.poignee), &statut, 0) < 0 && errno == EINTR) {
    }
}

bool prendre_verrou_instance(const fs::path& fichier) {
    const int fd = ::open(fichier.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // LOCK_NB makes a second host fail at once instead of waiting for the first to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open, and the lock held, until the process ends
}

void avertir_et_attendre(const std::string& titre, const std::string& texte) {
    std::cerr << titre << " : " << texte << std::endl;
    std::string ligne;
    // The lines read are thrown away; with standard input already at its end this returns
    // immediately.
    while (std::getline(std::cin, ligne)) {
    }
}

}  // namespace vantro::plateforme
