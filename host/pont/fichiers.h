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
// On Windows trailing dots and spaces are then cut too, and a reserved device name gets a leading "_".
std::string nettoyer_nom(std::string_view nom, std::string_view defaut);

// Windows drops a name's trailing dots and spaces itself: they are cut here, then a reserved name gets its
// leading "_" (sans_nom_reserve). Empty when nothing is left. Applied by nettoyer_nom on Windows only.
std::string nom_pour_windows(std::string nom);

// Windows opens a device, not a file, for CON, PRN, AUX, NUL, COM1–COM9 and LPT1–LPT9 in any case, with or
// without an extension ("nul.pdf"): such a name gets a leading "_"; any other name is returned as it is.
std::string sans_nom_reserve(std::string nom);

// Standard Base64 (RFC 4648): white space ignored, stops at the first "=", padding optional, left-over bits
// dropped. std::nullopt when any other character appears.
std::optional<std::string> decoder_base64(std::string_view texte);

struct Enregistrement {
    std::string dossier_app;
    std::string nom_fichier;
    std::string contenu_base64;
};

// Where a file of the page goes: <base>/<cleaned folder>/<cleaned name>, the folder created. Answers the full
// path, or a French error text.
std::variant<std::filesystem::path, std::string> destination(std::string_view dossier_app,
                                                             std::string_view nom_fichier,
                                                             const std::filesystem::path& base);

// The start of the name of the temporary file written beside `cible` before it replaces it.
std::string prefixe_temporaire(const std::filesystem::path& cible);

// Writes the decoded content to <base>/<cleaned folder>/<cleaned name>, replacing any existing file as one
// step (a failed write leaves the previous file whole). Answers the full path, or a French error text.
std::variant<std::filesystem::path, std::string> enregistrer(const Enregistrement& demande,
                                                             const std::filesystem::path& base);

}  // namespace vantro::fichiers
