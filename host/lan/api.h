// The collaboration API under "/api/wifi/". Each handler is called with the state lock held and returns
// the whole answer, which the connection writes once the lock is released.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "etat.h"
#include "http.h"
#include "sessions.h"
#include "tentatives.h"

namespace vantro::lan {

inline constexpr std::size_t max_caracteres_appareil = 80;
inline constexpr std::size_t profondeur_max_corps = 64;
inline constexpr std::size_t taille_max_fiche = 256 * 1024;
// Table names, op_uuid, ids and field names.
inline constexpr std::size_t taille_max_nom = 200;
inline constexpr std::size_t max_champs_fiche = 500;
// Identifiers, codes, salts and digests of the sign-in (a PBKDF2 digest is 64 characters).
inline constexpr std::size_t taille_max_secret = 256;

// A request body as the handlers read it: the object, or {} when the text is not a JSON object. The 400 to
// send when it nests deeper than the handlers accept. Called before the state lock is taken.
std::variant<json, ReponseHttp> lire_corps(std::string_view corps);

// A signed-in request: its session (in the state) and a copy of its account.
struct Authentifie {
    json* session;
    json compte;
};

// Checks the bearer token; answers the session and a copy of its account, or the 401 to send.
std::variant<Authentifie, ReponseHttp> authentifier(EtatServeur& etat, const std::string& jeton);

ReponseHttp api_info(EtatServeur& etat);
ReponseHttp api_salt(EtatServeur& etat, const std::string& requete);
ReponseHttp api_rejoindre(EtatServeur& etat, const json& demande, const std::string& adresse_client);
ReponseHttp api_login(EtatServeur& etat, const json& demande, const std::string& adresse_client);
ReponseHttp api_snapshot(EtatServeur& etat, const std::string& jeton);
ReponseHttp api_mutate(EtatServeur& etat, const std::string& jeton, json demande);
ReponseHttp api_logout(EtatServeur& etat, const std::string& jeton);

// The account without its salt and secret digests.
json vue_publique(json compte);

// The first `n` UTF-8 characters of a text.
std::string premiers_caracteres(const std::string& texte, std::size_t n);

}  // namespace vantro::lan
