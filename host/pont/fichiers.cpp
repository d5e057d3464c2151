/*
 * Turns a requested folder and file name into a path under a base folder and saves Base64 content
 * there. Both names pass through nettoyer_nom, which keeps a small ASCII set and falls back to a
 * default, so neither can lead outside the base. destination joins them and creates the folder;
 * enregistrer decodes the content, asks destination for the path, then leaves the writing to the
 * platform layer. Errors come back as texts in the variants.
 */
#include "fichiers.h"

#include <array>
#include <cctype>
#include <cerrno>

#include "plateforme.h"

namespace fs = std::filesystem;

namespace vantro::fichiers {

namespace {

// Explicit ranges do not depend on the locale. Separators, the colon and non-ASCII bytes are left
// out.
bool garde(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-' || c == '.';
}

// Length of the UTF-8 sequence starting at nom[i], so that one non-ASCII character becomes one "_"; a
// malformed byte counts alone.
std::size_t longueur_caractere(std::string_view nom, std::size_t i) {
    const unsigned char c = nom[i];
    // The lead byte gives the length: "é" is C3 A9, so 2. A stray continuation byte gives 1.
    std::size_t n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    // A sequence cut off by the end of the name counts as one byte, which keeps the loop below
    // within the text.
    if (n == 1 || i + n > nom.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(nom[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// For example " ../été.pdf" becomes " ..__t_.pdf" after replacement, then "__t_.pdf" once the
// outer blank and dots are trimmed.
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
    // Blanks are trimmed first, then dots, once each: "a . " gives "a ." then "a ". The space left
    // over is removed by nom_pour_windows where Windows rules apply.
    std::size_t debut = 0, fin = propre.size();
    while (debut < fin && blanc(propre[debut])) ++debut;
    while (fin > debut && blanc(propre[fin - 1])) --fin;
    while (debut < fin && propre[debut] == '.') ++debut;
    while (fin > debut && propre[fin - 1] == '.') --fin;
    propre = propre.substr(debut, fin - debut);
    // Two dots in a row inside the name, as in "a..b", discard the whole name for the default
    // rather than being repaired.
    if (propre.empty() || propre.find("..") != std::string::npos) return std::string(defaut);
    if (plateforme::noms_fichiers_windows()) {
        propre = nom_pour_windows(std::move(propre));
        // Trimming can leave nothing: ". ." is reduced to one space above, then to empty here.
        if (propre.empty()) return std::string(defaut);
    }
    return propre;
}

std::string nom_pour_windows(std::string nom) {
    // Windows would drop trailing dots and spaces itself; the name answered must be the name written.
    while (!nom.empty() && (nom.back() == '.' || nom.back() == ' ')) nom.pop_back();
    return nom.empty() ? nom : sans_nom_reserve(std::move(nom));
}

std::string sans_nom_reserve(std::string nom) {
    // Windows reserves a device name even with an extension, so only the part before the first dot
    // is compared: "nul.txt" gives "NUL" and becomes "_nul.txt", while "COM10" is too long to
    // match.
    std::string base = nom.substr(0, nom.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // Only this copy is put in capitals; the name keeps its case. toupper needs an unsigned value,
    // as a negative char is undefined for it.
    for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool peripherique = base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" ||
                              (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
                               base[3] >= '1' && base[3] <= '9');
    return peripherique ? "_" + nom : nom;
}

// Skips white space, stops at the first "=" and ignores what follows, and answers nullopt for
// another character outside the alphabet. Padding is not required, and empty text decodes to empty
// content.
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
        // Six bits enter per character and a byte leaves once eight are waiting. "TWE=" brings 19,
        // 22 and 4: after 12 bits "M" comes out, after 10 bits "a", and the last 2 bits are
        // dropped. Old bits shift out of the unsigned bloc harmlessly.
        bloc = (bloc << 6) | static_cast<std::uint32_t>(valeur);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            sortie += static_cast<char>((bloc >> bits) & 0xFF);
        }
    }
    return sortie;
}

std::variant<fs::path, std::string> destination(std::string_view dossier_app, std::string_view nom_fichier,
                                                const fs::path& base) {
    const std::string dossier_propre = nettoyer_nom(dossier_app, dossier_par_defaut);
    const std::string nom = nettoyer_nom(nom_fichier, nom_par_defaut);
    const fs::path dossier = base / plateforme::chemin_utf8(dossier_propre);
    const fs::path chemin = dossier / plateforme::chemin_utf8(nom);
    // The cleaned names hold no separator, so this cannot fail; kept as a last guard for the folder rule.
    if (chemin.parent_path() != dossier || chemin.filename() != plateforme::chemin_utf8(nom))
        return std::string("Écriture fichier impossible : ") + plateforme::description_erreur(EINVAL);

    std::error_code ec;
    // An existing folder is not an error. The folder is created even if the later write fails.
    fs::create_directories(dossier, ec);
    if (ec || !fs::is_directory(dossier))
        return "Création dossier impossible : " +
               (ec ? ec.message() : plateforme::description_erreur(ENOTDIR));
    return chemin;
}

std::variant<fs::path, std::string> enregistrer(const Enregistrement& demande, const fs::path& base) {
    // Decoded before destination is called, so invalid content leaves no new folder behind.
    const auto contenu = decoder_base64(demande.contenu_base64);
    if (!contenu) return std::string(message_base64_invalide);
    auto chemin = destination(demande.dossier_app, demande.nom_fichier, base);
    if (auto* erreur = std::get_if<std::string>(&chemin)) return std::move(*erreur);
    const fs::path& cible = std::get<fs::path>(chemin);

    // Written beside the destination then renamed over it (see the platform layer).
    if (auto erreur = plateforme::ecrire_puis_remplacer(cible, *contenu, prefixe_temporaire(cible)))
        return "Écriture fichier impossible : " + *erreur;
    return cible;
}

// For "plan.pdf" this gives ".plan.pdf"; the platform layer adds a random number and ".tmp".
std::string prefixe_temporaire(const fs::path& cible) {
    std::string prefixe = ".";
    prefixe += plateforme::texte_utf8(cible.filename());
    return prefixe;
}

}  // namespace vantro::fichiers
