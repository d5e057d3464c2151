// What the browser window's local server answers: the embedded application to its own origin, and the command
// bridge to that origin's page when it shows the secret of this start. Kept apart from sockets, so that every
// refusal is tested without one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "http.h"
#include "pont/commandes.h"

namespace vantro::navigateur {

// The one origin of the application in the browser, whatever the port: the browser maps this reserved name
// to the port of the day (--host-resolver-rules) and treats it as secure. Data is kept per origin: it never
// changes.
inline constexpr std::string_view nom_hote = "app.vantro.invalid";
inline constexpr std::string_view origine = "http://app.vantro.invalid";
inline constexpr std::string_view chemin_pont = "/__vantro/pont";
// The first URL carries the secret in its fragment, which no browser ever sends to a server.
inline constexpr std::string_view cle_fragment = "vantro-pont=";

struct Service {
    const RegistreCommandes& registre;
    std::string secret;  // 64 hexadecimal characters, new at each start
    std::uint16_t port = 0;
    std::mutex appels;  // commands run one at a time, as in the GTK window
};

// The page's rules: the GTK window's, with the page's own origin for the bridge.
std::string politique_contenu();

lan::ReponseHttp repondre(Service& service, const lan::Requete& requete);

}  // namespace vantro::navigateur
