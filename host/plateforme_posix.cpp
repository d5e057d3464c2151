/*
 * Provides the Linux side of the platform layer: folder lookup from the environment, launching the
 * desktop's opener, file replacement, random bytes and hashing. Both ways of writing a file follow
 * the same path: a new file is created beside the destination, filled, flushed if asked, closed,
 * then renamed over it, and it is unlinked on failure. FichierProvisoire spreads that path over
 * several calls and uses its descriptor as state, so writes must come before the replacement, and
 * nothing can follow it. System failures are mostly passed up as text made from errno, which is
 * therefore saved before any cleanup call can change it.
 */
#include <fcntl.h>
#include <linux/close_range.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "plateforme.h"

namespace fs = std::filesystem;

namespace vantro::plateforme {

namespace {

// Unset and empty are treated alike, so callers move on to their next choice in both cases.
std::optional<fs::path> variable(const char* nom) {
    const char* v = std::getenv(nom);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return fs::path(v);
}

fs::path dossier_temporaire() {
    // The error_code overload keeps a missing or invalid temporary folder from throwing.
    std::error_code ec;
    auto p = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : p;
}

// The opener's full path, looked up before forking: only async-signal-safe calls may follow a fork.
std::optional<std::string> chercher_programme(const std::string& nom) {
    const char* path = std::getenv("PATH");
    std::istringstream dossiers(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dossier;
    // Empty entries, which a shell would read as the current directory, are skipped: "/a::/b"
    // tries only /a and /b.
    while (std::getline(dossiers, dossier, ':')) {
        if (dossier.empty()) continue;
        const std::string candidat = dossier + "/" + nom;
        if (::access(candidat.c_str(), X_OK) == 0) return candidat;
    }
    return std::nullopt;
}

}  // namespace

std::string description_erreur(int code) { return std::strerror(code); }

fs::path dossier_documents() {
    if (auto d = variable("XDG_DOCUMENTS_DIR")) return *d;
    if (auto h = variable("HOME")) return *h / "Documents";
    return dossier_temporaire();
}

std::optional<fs::path> dossier_donnees_utilisateur() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    if (auto d = variable("XDG_DATA_HOME"); d && d->is_absolute()) return *d / "VANTRO";
    // No fallback to the temporary folder here: nullopt lets a caller with private files refuse to
    // store them.
    if (auto h = variable("HOME")) return *h / ".local" / "share" / "VANTRO";
    return std::nullopt;
}

fs::path dossier_donnees_locales() {
    return dossier_donnees_utilisateur().value_or(dossier_temporaire() / "VANTRO");
}

std::optional<std::string> ouvrir_externe(const std::string& cible) {
    const auto programme = chercher_programme("xdg-open");
    if (!programme) return description_erreur(ENOENT);

    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) return description_erreur(errno);
    // Built before the fork, because allocating memory in the child is not async-signal-safe.
    std::vector<char*> argv{const_cast<char*>(programme->c_str()), const_cast<char*>(cible.c_str()), nullptr};

    // Double fork: the opener is adopted by init, so nobody has to wait for it and no zombie is left.
    // The grandchild reports a failed exec through the close-on-exec pipe; a successful exec closes it.
    const pid_t intermediaire = ::fork();
    if (intermediaire < 0) {
        const int e = errno;
        ::close(tube[0]);
        ::close(tube[1]);
        return description_erreur(e);
    }
    if (intermediaire == 0) {
        ::close(tube[0]);
        ::setsid();
        const pid_t petit = ::fork();
        // close_range only marks the descriptors close-on-exec, so the pipe still works if execv
        // fails and its errno can be sent. The children leave with _exit, which runs none of the
        // host's exit handlers and flushes none of its copied buffers.
        if (petit == 0) {
            // The host's other descriptors (the LAN server's socket, the web view's pipes) must not outlive
            // it in a browser that the opener starts.
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            ::execv(argv[0], argv.data());
            const int e = errno;
            (void)!::write(tube[1], &e, sizeof e);
            ::_exit(127);
        }
        if (petit < 0) {
            const int e = errno;
            (void)!::write(tube[1], &e, sizeof e);
        }
        ::_exit(0);
    }
    ::close(tube[1]);
    // This wait is short: the intermediate process exits right after its own fork, whatever the
    // opener does.
    int statut = 0;
    while (::waitpid(intermediaire, &statut, 0) < 0 && errno == EINTR) {
    }
    int erreur = 0;
    ssize_t lu;
    // The read ends once no write end is left, which is why the parent closed its own copy first.
    // A whole int means that the second fork or the exec failed; zero bytes mean that the opener
    // was started.
    while ((lu = ::read(tube[0], &erreur, sizeof erreur)) < 0 && errno == EINTR) {
    }
    ::close(tube[0]);
    if (lu == static_cast<ssize_t>(sizeof erreur)) return description_erreur(erreur);
    return std::nullopt;
}

std::string texte_utf8(const fs::path& chemin) { return chemin.string(); }

fs::path chemin_utf8(std::string_view texte) { return fs::path(std::string(texte)); }

std::optional<std::string> ecrire_puis_remplacer(const fs::path& cible, std::string_view contenu,
                                                 const std::string& prefixe_temporaire,
                                                 OptionsEcriture options) {
    // One generator per thread needs no lock. The number only has to make name clashes unlikely;
    // O_EXCL turns a clash into an error instead of opening an existing file.
    static thread_local std::mt19937_64 alea{std::random_device{}()};
    // The same folder keeps both names on one filesystem, which rename needs to replace the file
    // in one step.
    const fs::path temporaire =
        cible.parent_path() / (prefixe_temporaire + "." + std::to_string(alea()) + ".tmp");
    const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          options.prive ? 0600 : 0644);
    if (fd < 0) return description_erreur(errno);
    int erreur = 0;
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next turn offers the 6 left
    // from offset 4. EINTR leaves erreur at 0, so the same bytes are tried again.
    for (std::size_t ecrit = 0; erreur == 0 && ecrit < contenu.size();) {
        const ssize_t n = ::write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
        if (n < 0 && errno != EINTR) erreur = errno;
        if (n > 0) ecrit += static_cast<std::size_t>(n);
    }
    // Flushing comes before the rename, so that the destination's name does not point to data
    // still unwritten after a crash.
    if (erreur == 0 && options.synchroniser && ::fsync(fd) != 0) erreur = errno;
    // The descriptor is closed even after a failure, and the first error is the one kept for the
    // answer.
    if (::close(fd) != 0 && erreur == 0) erreur = errno;
    if (erreur == 0 && ::rename(temporaire.c_str(), cible.c_str()) != 0) erreur = errno;
    if (erreur == 0) return std::nullopt;
    ::unlink(temporaire.c_str());
    return description_erreur(erreur);
}

std::variant<std::unique_ptr<FichierProvisoire>, std::string> FichierProvisoire::creer(
    const fs::path& cible, const std::string& prefixe_temporaire, OptionsEcriture options) {
    static thread_local std::mt19937_64 alea{std::random_device{}()};
    fs::path temporaire = cible.parent_path() / (prefixe_temporaire + "." + std::to_string(alea()) + ".tmp");
    const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          options.prive ? 0600 : 0644);
    if (fd < 0) return description_erreur(errno);
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<FichierProvisoire>(
        new FichierProvisoire(cible, std::move(temporaire), fd, options));
}

// After a successful remplacer the descriptor is already marked closed, so this leaves the new
// file alone.
FichierProvisoire::~FichierProvisoire() { abandonner(); }

std::optional<std::string> FichierProvisoire::ecrire(std::string_view octets) {
    if (poignee_ == ferme) return description_erreur(EBADF);
    const int fd = static_cast<int>(poignee_);
    for (std::size_t ecrit = 0; ecrit < octets.size();) {
        const ssize_t n = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved before abandonner closes and unlinks. A write of zero bytes sets no
            // errno, so EIO stands in for it and the loop cannot spin forever.
            const int e = n < 0 ? errno : EIO;
            abandonner();
            return description_erreur(e);
        }
        ecrit += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

std::optional<std::string> FichierProvisoire::remplacer() {
    if (poignee_ == ferme) return description_erreur(EBADF);
    const int fd = static_cast<int>(poignee_);
    // Marked closed before any step can fail: a second call gets EBADF, and the destructor cannot
    // close a number that the system may have given to another file.
    poignee_ = ferme;
    int erreur = 0;
    if (options_.synchroniser && ::fsync(fd) != 0) erreur = errno;
    if (::close(fd) != 0 && erreur == 0) erreur = errno;
    if (erreur == 0 && ::rename(temporaire_.c_str(), cible_.c_str()) != 0) erreur = errno;
    if (erreur == 0) return std::nullopt;
    ::unlink(temporaire_.c_str());
    return description_erreur(erreur);
}

void FichierProvisoire::abandonner() {
    // Makes repeated calls harmless, including the destructor's after a failed write.
    if (poignee_ == ferme) return;
    ::close(static_cast<int>(poignee_));
    poignee_ = ferme;
    ::unlink(temporaire_.c_str());
}

bool noms_fichiers_windows() { return false; }

Deplacement deplacer_sans_remplacer(const fs::path& source, const fs::path& cible) {
    // link() fails rather than replace a file; the old name goes once the new one holds the file.
    if (::link(source.c_str(), cible.c_str()) == 0) {
        ::unlink(source.c_str());
        return Deplacement::fait;
    }
    // Anything but an existing target is echec, for instance EXDEV when the two paths are on
    // different filesystems, since a hard link cannot cross them.
    return errno == EEXIST ? Deplacement::cible_existe : Deplacement::echec;
}

bool octets_aleatoires(unsigned char* octets, std::size_t taille) {
    return RAND_bytes(octets, static_cast<int>(taille)) == 1;
}

std::array<unsigned char, 32> sha256(std::string_view octets) {
    // The buffer has room for OpenSSL's largest digest; the size is checked to be 32 before that
    // many bytes are copied out.
    std::array<unsigned char, EVP_MAX_MD_SIZE> condensat{};
    unsigned int taille = 0;
    if (EVP_Digest(octets.data(), octets.size(), condensat.data(), &taille, EVP_sha256(), nullptr) != 1 ||
        taille != 32) {
        throw std::runtime_error("SHA-256 indisponible");
    }
    std::array<unsigned char, 32> resultat{};
    std::copy_n(condensat.begin(), 32, resultat.begin());
    return resultat;
}

void rendre_memoire_liberee() { malloc_trim(0); }

}  // namespace vantro::plateforme
