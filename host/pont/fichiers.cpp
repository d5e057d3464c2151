#include "fichiers.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>

#include "plateforme.h"

namespace fs = std::filesystem;

namespace vantro::fichiers {

namespace {

bool garde(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-' || c == '.';
}

// Length of the UTF-8 sequence starting at nom[i], so that one non-ASCII character becomes one "_"; a
// malformed byte counts alone.
std::size_t longueur_caractere(std::string_view nom, std::size_t i) {
    const unsigned char c = nom[i];
    std::size_t n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    if (n == 1 || i + n > nom.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(nom[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A name for the temporary file beside the destination, unguessable enough that two saves never share it.
std::string nom_temporaire(const std::string& nom) {
    static thread_local std::mt19937_64 alea{std::random_device{}()};
    return "." + nom + "." + std::to_string(alea()) + ".tmp";
}

std::optional<int> ecrire_tout(int fd, const std::string& octets) {
    std::size_t ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        ecrit += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

}  // namespace

std::string nettoyer_nom(std::string_view nom, std::string_view defaut) {
    std::string propre;
    for (std::size_t i = 0; i < nom.size();) {
        if (garde(static_cast<unsigned char>(nom[i]))) {
            propre += nom[i++];
        } else {
            propre += '_';
            i += longueur_caractere(nom, i);
        }
    }
    std::size_t debut = 0, fin = propre.size();
    while (debut < fin && blanc(propre[debut])) ++debut;
    while (fin > debut && blanc(propre[fin - 1])) --fin;
    while (debut < fin && propre[debut] == '.') ++debut;
    while (fin > debut && propre[fin - 1] == '.') --fin;
    propre = propre.substr(debut, fin - debut);
    if (propre.empty() || propre.find("..") != std::string::npos) return std::string(defaut);
    return propre;
}

std::optional<std::string> decoder_base64(std::string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size() / 4 * 3 + 3);
    std::uint32_t bloc = 0;
    int bits = 0;
    for (char c : texte) {
        int valeur;
        if (c >= 'A' && c <= 'Z')
            valeur = c - 'A';
        else if (c >= 'a' && c <= 'z')
            valeur = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            valeur = c - '0' + 52;
        else if (c == '+')
            valeur = 62;
        else if (c == '/')
            valeur = 63;
        else if (c == '=')
            break;
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r')
            continue;
        else
            return std::nullopt;
        bloc = (bloc << 6) | static_cast<std::uint32_t>(valeur);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            sortie += static_cast<char>((bloc >> bits) & 0xFF);
        }
    }
    return sortie;
}

std::variant<fs::path, std::string> enregistrer(const Enregistrement& demande, const fs::path& base) {
    const std::string dossier_app = nettoyer_nom(demande.dossier_app, dossier_par_defaut);
    const std::string nom = nettoyer_nom(demande.nom_fichier, nom_par_defaut);
    const auto contenu = decoder_base64(demande.contenu_base64);
    if (!contenu) return std::string(message_base64_invalide);

    const fs::path dossier = base / dossier_app;
    const fs::path chemin = dossier / nom;
    // The cleaned names hold no separator, so this cannot fail; kept as a last guard for the folder rule.
    if (chemin.parent_path() != dossier || chemin.filename() != nom)
        return std::string("Écriture fichier impossible : ") + plateforme::description_erreur(EINVAL);

    std::error_code ec;
    fs::create_directories(dossier, ec);
    if (ec || !fs::is_directory(dossier))
        return "Création dossier impossible : " +
               (ec ? ec.message() : plateforme::description_erreur(ENOTDIR));

    // Written beside the destination then renamed over it: a reader never sees half a file, a failed write
    // keeps the previous one, and an existing link at the destination is replaced, never followed.
    const fs::path temporaire = dossier / nom_temporaire(nom);
    const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return "Écriture fichier impossible : " + plateforme::description_erreur(errno);
    auto erreur = ecrire_tout(fd, *contenu);
    if (!erreur && ::fsync(fd) != 0) erreur = errno;
    if (::close(fd) != 0 && !erreur) erreur = errno;
    if (!erreur && ::rename(temporaire.c_str(), chemin.c_str()) != 0) erreur = errno;
    if (erreur) {
        ::unlink(temporaire.c_str());
        return "Écriture fichier impossible : " + plateforme::description_erreur(*erreur);
    }
    return chemin;
}

}  // namespace vantro::fichiers
