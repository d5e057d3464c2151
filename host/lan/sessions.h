// The one rule that says whether a collaborator's session still opens the API, and its delays (the web
// app's DELAI_INACTIVITE_WIFI_MS is the same 5 minutes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "etat.h"

namespace vantro::lan {

inline constexpr std::int64_t delai_inactivite_wifi_ms = 5 * 60 * 1000;
inline constexpr std::int64_t duree_max_session_ms = 24 * 60 * 60 * 1000;
inline constexpr std::size_t max_sessions_par_compte = 10;

enum class EtatSession { vivante, revoquee, trop_vieille, inactive };

// Revoked, past its 24 hours (or without a valid end), idle for more than 5 minutes (or never active), or
// alive. The account's state is checked by the caller.
EtatSession etat_session(const json& session, std::int64_t maintenant);
inline bool session_vivante(const json& session, std::int64_t maintenant) {
    return etat_session(session, maintenant) == EtatSession::vivante;
}

// Live sessions as reported to the main device (`token` holds the session's digest).
json sessions_vivantes(const EtatServeur& etat);

// Drops the sessions that are no longer alive, and the oldest of the account's when it has its maximum, to
// make room for a new one.
void elaguer_sessions(EtatServeur& etat, const std::string& compte_id, std::int64_t maintenant);

// Revokes every session of the token or of the digest the status reported, and writes the state file.
void revoquer_jeton(EtatServeur& etat, std::string_view jeton);

}  // namespace vantro::lan
