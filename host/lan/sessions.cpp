#include "sessions.h"

#include <algorithm>

#include "securite.h"

namespace vantro::lan {

namespace {

// The two delays alone, whether the session was revoked or not.
EtatSession selon_les_delais(const json& session, std::int64_t maintenant) {
    if (entier_non_negatif(session, "expire_le_ms").value_or(0) <= maintenant)
        return EtatSession::trop_vieille;
    std::int64_t inactivite = maintenant;
    if (auto it = session.find("derniere_activite_ms"); it != session.end() && it->is_number_integer()) {
        inactivite = std::max<std::int64_t>(0, maintenant - it->get<std::int64_t>());
    }
    return inactivite > delai_inactivite_wifi_ms ? EtatSession::inactive : EtatSession::vivante;
}

}  // namespace

EtatSession etat_session(const json& session, std::int64_t maintenant) {
    return est_vrai(session, "revoquee") ? EtatSession::revoquee : selon_les_delais(session, maintenant);
}

json sessions_vivantes(const EtatServeur& etat) {
    const std::int64_t maintenant = maintenant_ms(etat);
    json vivantes = json::array();
    for (const auto& session : etat.sessions) {
        if (!session_vivante(session, maintenant)) continue;
        // The main device names a session by this value (to revoke it); the token itself is never kept.
        json copie = session;
        copie["token"] = texte_de(session, "token_sha256");
        copie.erase("token_sha256");
        vivantes.push_back(std::move(copie));
    }
    return vivantes;
}

void elaguer_sessions(EtatServeur& etat, const std::string& compte_id, std::int64_t maintenant) {
    json gardees = json::array();
    for (auto& session : etat.sessions) {
        // Past either delay a session, revoked or not, says nothing any more.
        if (selon_les_delais(session, maintenant) == EtatSession::vivante)
            gardees.push_back(std::move(session));
    }
    std::size_t du_compte = 0;
    for (const auto& session : gardees) du_compte += texte_de(session, "compte_id") == compte_id ? 1 : 0;
    json restantes = json::array();
    for (auto& session : gardees) {
        // Oldest first: room is made for the session about to be added.
        if (du_compte >= max_sessions_par_compte && texte_de(session, "compte_id") == compte_id) {
            --du_compte;
            continue;
        }
        restantes.push_back(std::move(session));
    }
    etat.sessions = std::move(restantes);
}

void revoquer_jeton(EtatServeur& etat, std::string_view jeton) {
    if (!jeton.empty()) {
        const std::string condensat = sha256_hex(jeton);
        for (auto& session : etat.sessions) {
            const std::string stocke = texte_de(session, "token_sha256");
            // The main device may give the token or the value the status reported for the session.
            if (egal_temps_constant(stocke, condensat) || egal_temps_constant(stocke, jeton)) {
                session["revoquee"] = true;
            }
        }
    }
    ecrire_fichier_etat(etat);
}

}  // namespace vantro::lan
