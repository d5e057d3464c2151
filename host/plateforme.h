// The platform layer: the few places where the host meets the operating system (folders, the opener).
// Everything else in the host is portable C++.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantro::plateforme {

// The user's documents folder: $XDG_DOCUMENTS_DIR, else $HOME/Documents, else the temporary folder.
std::filesystem::path dossier_documents();

// The application's local data folder: $XDG_DATA_HOME/VANTRO, else $HOME/.local/share/VANTRO, else the
// temporary folder's VANTRO. Not created here.
std::filesystem::path dossier_donnees_locales();

// Opens a file or a link with the desktop's program for it (xdg-open), started with an argument vector,
// never through a shell, and without waiting for it. Answers the system's description of a failure to start.
std::optional<std::string> ouvrir_externe(const std::string& cible);

// The system's description of an errno value.
std::string description_erreur(int code);

}  // namespace vantro::plateforme
