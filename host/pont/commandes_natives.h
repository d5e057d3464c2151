// The host's own commands: `enregistrer_fichier_local`, the same save in pieces
// (`debuter_enregistrement_local`, `ajouter_morceau_local`, `terminer_enregistrement_local`,
// `annuler_enregistrement_local`) and `ouvrir_url_externe`.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "commandes.h"

namespace vantro {

// What the commands need from the system; the window passes the platform layer, tests pass stand-ins.
struct Systeme {
    std::function<std::filesystem::path()> dossier_documents;
    // Starts the desktop's program for a file or link; answers the system's description of a failure.
    std::function<std::optional<std::string>(const std::string&)> ouvrir;
};

Systeme systeme_reel();

void enregistrer_commandes_natives(RegistreCommandes& registre, Systeme systeme = systeme_reel());

}  // namespace vantro
