// Saving a file that the page produced (a PDF, a CSV, a backup) into the user's documents folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantro::fichiers {

inline constexpr std::string_view dossier_par_defaut = "VANTRO";
inline constexpr std::string_view nom_par_defaut = "document-vantro.pdf";
inline constexpr std::string_view message_base64_invalide = "Caractère base64 invalide";

// Keeps ASCII letters, digits, space, "_", "-" and "." (anything else, one "_" per character), trims white
// space, then leading and trailing dots; an empty result or one containing ".." gives the default.
std::string nettoyer_nom(std::string_view nom, std::string_view defaut);

// Standard Base64 (RFC 4648): white space ignored, stops at the first "=", padding optional, left-over bits
// dropped. std::nullopt when any other character appears.
std::optional<std::string> decoder_base64(std::string_view texte);

struct Enregistrement {
    std::string dossier_app;
    std::string nom_fichier;
    std::string contenu_base64;
};

// Writes the decoded content to <base>/<cleaned folder>/<cleaned name>, replacing any existing file as one
// step (a failed write leaves the previous file whole). Answers the full path, or a French error text.
std::variant<std::filesystem::path, std::string> enregistrer(const Enregistrement& demande,
                                                             const std::filesystem::path& base);

}  // namespace vantro::fichiers
