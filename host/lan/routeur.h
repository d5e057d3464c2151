// From a parsed request to a response: the API under the state lock, static files and pages without it.
#pragma once

#include <optional>
#include <string>

#include "http.h"

namespace vantro::lan {

struct WifiRuntime;

ReponseHttp router(WifiRuntime& runtime, const Requete& requete);

// Adds the marker that tells the page it was served by the main device's LAN server.
std::string marquer_page(const std::string& page);

struct Fichier {
    std::string contenu;
    std::string type;
};
// An embedded asset first, then the folder; `nom` has no leading "/" and no "..".
std::optional<Fichier> lire_fichier(const std::string& nom, const std::string& dossier_dist);

}  // namespace vantro::lan
