// The collaboration API under "/api/wifi/". Each handler is called with the state lock held and returns
// the whole answer, which the connection writes once the lock is released.
#pragma once

#include <string>

#include "etat.h"
#include "http.h"

namespace vantro::lan {

inline constexpr int echecs_avant_blocage = 5;
inline constexpr std::int64_t fenetre_echecs_ms = 60000;
inline constexpr std::int64_t duree_blocage_ms = 30000;
inline constexpr std::size_t max_caracteres_appareil = 80;

ReponseHttp api_info(EtatServeur& etat);
ReponseHttp api_salt(EtatServeur& etat, const std::string& requete);
ReponseHttp api_rejoindre(EtatServeur& etat, const std::string& corps);
ReponseHttp api_login(EtatServeur& etat, const std::string& corps);
ReponseHttp api_snapshot(EtatServeur& etat, const std::string& jeton);
ReponseHttp api_mutate(EtatServeur& etat, const std::string& jeton, const std::string& corps);
ReponseHttp api_logout(EtatServeur& etat, const std::string& jeton);

// The account without its salt and secret digests.
json vue_publique(json compte);

// The first `n` UTF-8 characters of a text.
std::string premiers_caracteres(const std::string& texte, std::size_t n);

}  // namespace vantro::lan
