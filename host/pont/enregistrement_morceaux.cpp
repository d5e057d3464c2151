/*
 * Keeps the saves in progress in a table keyed by random handle, each entry owning its temporary
 * file. ouvrir adds an entry, ajouter decodes a piece and appends it, and terminer takes the entry
 * out and renames its file into place. Erasing an entry is what cancels a save, because destroying
 * its FichierProvisoire deletes the temporary file. One mutex guards the table and the use
 * counter. Pieces carry no number, so they are written in the order in which the calls get the
 * lock.
 */
#include "enregistrement_morceaux.h"

#include <algorithm>

#include "fichiers.h"

namespace fs = std::filesystem;

namespace vantro::fichiers {

namespace {

// 32 hexadecimal characters from the system's random source: a handle cannot be guessed from another one.
std::optional<std::string> nouveau_jeton() {
    unsigned char octets[16];
    if (!plateforme::octets_aleatoires(octets, sizeof octets)) return std::nullopt;
    static constexpr char hex[] = "0123456789abcdef";
    std::string jeton;
    for (unsigned char o : octets) {
        // High half first: the byte 0x3F gives "3f".
        jeton += hex[o >> 4];
        jeton += hex[o & 15];
    }
    return jeton;
}

}  // namespace

EnregistrementsEnMorceaux::Enregistrement* EnregistrementsEnMorceaux::trouver(std::string_view jeton) {
    const auto it = ouverts_.find(jeton);
    if (it == ouverts_.end()) return nullptr;
    // A counter rather than a clock: no two uses share a value, and the smallest marks the save
    // idle longest.
    it->second.usage = ++compteur_;
    return &it->second;
}

std::variant<EnregistrementsEnMorceaux::Ouvert, std::string> EnregistrementsEnMorceaux::ouvrir(
    std::string_view dossier_app, std::string_view nom_fichier, const fs::path& base) {
    // The folder and the temporary file are created before the lock is taken, so slow disk work
    // here does not hold up other saves.
    auto chemin = destination(dossier_app, nom_fichier, base);
    if (auto* erreur = std::get_if<std::string>(&chemin)) return std::move(*erreur);
    const fs::path& cible = std::get<fs::path>(chemin);
    auto cree = plateforme::FichierProvisoire::creer(cible, prefixe_temporaire(cible));
    if (auto* erreur = std::get_if<std::string>(&cree)) return "Écriture fichier impossible : " + *erreur;
    const auto jeton = nouveau_jeton();
    // Leaving here destroys cree, which removes the temporary file just created.
    if (!jeton) return std::string("Écriture fichier impossible : source aléatoire du système indisponible.");

    std::lock_guard verrou(verrou_);
    // With eight saves open, the one with the smallest usage is erased before the ninth is added,
    // so the table stays at eight.
    if (ouverts_.size() >= max_enregistrements_ouverts) {
        const auto oublie =
            std::min_element(ouverts_.begin(), ouverts_.end(),
                             [](const auto& a, const auto& b) { return a.second.usage < b.second.usage; });
        ouverts_.erase(oublie);  // its temporary file goes with it
    }
    ouverts_[*jeton] = Enregistrement{
        cible, std::move(std::get<std::unique_ptr<plateforme::FichierProvisoire>>(cree)), ++compteur_};
    return Ouvert{*jeton};
}

std::optional<std::string> EnregistrementsEnMorceaux::ajouter(std::string_view jeton,
                                                              std::string_view contenu_base64) {
    std::lock_guard verrou(verrou_);
    auto* enregistrement = trouver(jeton);
    if (!enregistrement) return std::string(message_enregistrement_inconnu);
    std::optional<std::string> erreur;
    // The length is checked before decoding, so an oversized text costs no memory for its decoded
    // copy.
    if (contenu_base64.size() > longueur_max_morceau_base64) {
        erreur = std::string(message_morceau_trop_grand);
    } else if (const auto octets = decoder_base64(contenu_base64); !octets) {
        erreur = std::string(message_base64_invalide) + " : enregistrement annulé.";
    } else if (octets->size() > taille_max_morceau) {
        // The text limit is rounded up to whole groups of four: 5592408 characters can decode to
        // 4194306 bytes, two more than the 4194304 allowed. Hence this second check on the decoded
        // size.
        erreur = std::string(message_morceau_trop_grand);
    } else if (auto echec = enregistrement->fichier->ecrire(*octets)) {
        erreur = "Écriture fichier impossible : " + *echec;
    }
    // A file with a piece missing must never take the destination's place.
    if (erreur) ouverts_.erase(ouverts_.find(jeton));
    return erreur;
}

std::variant<fs::path, std::string> EnregistrementsEnMorceaux::terminer(std::string_view jeton) {
    std::lock_guard verrou(verrou_);
    const auto it = ouverts_.find(jeton);
    if (it == ouverts_.end()) return std::string(message_enregistrement_inconnu);
    // Taken out of the table before the rename, so the handle is spent whatever happens. If
    // remplacer fails it deletes the temporary file itself.
    Enregistrement enregistrement = std::move(it->second);
    ouverts_.erase(it);
    if (auto erreur = enregistrement.fichier->remplacer()) return "Écriture fichier impossible : " + *erreur;
    return enregistrement.cible;
}

std::optional<std::string> EnregistrementsEnMorceaux::annuler(std::string_view jeton) {
    std::lock_guard verrou(verrou_);
    const auto it = ouverts_.find(jeton);
    if (it == ouverts_.end()) return std::string(message_enregistrement_inconnu);
    ouverts_.erase(it);
    return std::nullopt;
}

}  // namespace vantro::fichiers
