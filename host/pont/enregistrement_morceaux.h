// Saving a large file that the page streams (a backup with its attachments) in bounded pieces, so that
// neither the page nor the host ever holds the whole file: the pieces are appended to a temporary file beside
// the destination, which takes the destination's place in one step only once the last one has arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plateforme.h"

namespace vantro::fichiers {

// Bytes of one piece, at most (the page sends 1 MiB); its Base64 text is refused unread beyond this.
inline constexpr std::size_t taille_max_morceau = 4 * 1024 * 1024;
inline constexpr std::size_t longueur_max_morceau_base64 = (taille_max_morceau + 2) / 3 * 4;
// Saves open at once; one more puts an end to the one left idle longest (a page reloaded mid-save never
// comes back to its own).
inline constexpr std::size_t max_enregistrements_ouverts = 8;

inline constexpr std::string_view message_enregistrement_inconnu =
    "Enregistrement inconnu, terminé ou annulé : recommencez l'enregistrement du fichier.";
inline constexpr std::string_view message_morceau_trop_grand =
    "Morceau de fichier trop volumineux : 4 Mo au plus par envoi. Enregistrement annulé.";

class EnregistrementsEnMorceaux {
  public:
    // The destination as `enregistrer` chooses it (same names, same folder, the folder created); the file
    // is not touched until `terminer`. Answers the save's handle, or a French error text.
    struct Ouvert {
        std::string jeton;
    };
    std::variant<Ouvert, std::string> ouvrir(std::string_view dossier_app, std::string_view nom_fichier,
                                             const std::filesystem::path& base);

    // Appends one piece. Any failure (unknown handle, bad Base64, piece too large, write error) answers a
    // French text; apart from an unknown handle the save is then cancelled and its temporary file removed.
    std::optional<std::string> ajouter(std::string_view jeton, std::string_view contenu_base64);

    // Puts the file in place of the destination; answers its full path. The handle ends either way.
    std::variant<std::filesystem::path, std::string> terminer(std::string_view jeton);

    // Removes what was written; the destination stays as it was.
    std::optional<std::string> annuler(std::string_view jeton);

  private:
    struct Enregistrement {
        std::filesystem::path cible;
        std::unique_ptr<plateforme::FichierProvisoire> fichier;
        std::uint64_t usage = 0;
    };

    // Under verrou_: the save of this handle, its last use noted; nullptr when unknown.
    Enregistrement* trouver(std::string_view jeton);

    std::mutex verrou_;
    std::map<std::string, Enregistrement, std::less<>> ouverts_;
    std::uint64_t compteur_ = 0;
};

}  // namespace vantro::fichiers
