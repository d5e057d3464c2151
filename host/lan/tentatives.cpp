/*
 * Counts failures in sliding windows kept inside EtatServeur: by identifier and address, by
 * identifier alone, by address for invitation codes, and over invitation codes as a whole. Times
 * are appended at the back and dropped from the front, so they must come in non-decreasing order.
 * The blocking checks record nothing: a caller asks first, then has to note the failure itself.
 */
#include "tentatives.h"

namespace vantro::lan {
namespace {

// Relies on the oldest time being at the front. A time equal to the limit goes too: with a 60000
// ms window, a failure at 1000 is gone at 61000.
void oublier_avant(std::deque<std::int64_t>& instants, std::int64_t limite) {
    while (!instants.empty() && instants.front() <= limite) instants.pop_front();
}

}  // namespace

bool connexion_bloquee(const EtatServeur& etat, const CleEchecs& cle, std::int64_t maintenant) {
    const auto it = etat.echecs_connexion.find(cle);
    return it != etat.echecs_connexion.end() && it->second.bloque_jusqu_a_ms > maintenant;
}

void noter_echec_connexion(EtatServeur& etat, const CleEchecs& cle, std::int64_t maintenant) {
    // Entries whose window and block have both passed say nothing any more.
    std::erase_if(etat.echecs_connexion, [&](const auto& entree) {
        const auto& [autre, echecs] = entree;
        return autre != cle && echecs.bloque_jusqu_a_ms <= maintenant &&
               (echecs.instants_ms.empty() || echecs.instants_ms.back() <= maintenant - fenetre_echecs_ms);
    });
    for (auto it = etat.echecs_compte.begin(); it != etat.echecs_compte.end();) {
        oublier_avant(it->second, maintenant - fenetre_compte_ms);
        it = it->second.empty() ? etat.echecs_compte.erase(it) : std::next(it);
    }
    etat.echecs_compte[cle.first].push_back(maintenant);
    auto& echecs = etat.echecs_connexion[cle];
    echecs.instants_ms.push_back(maintenant);
    oublier_avant(echecs.instants_ms, maintenant - fenetre_echecs_ms);
    // The fifth failure starts the block and empties the list, so the count restarts from zero.
    if (echecs.instants_ms.size() >= echecs_avant_blocage) {
        echecs.bloque_jusqu_a_ms = maintenant + duree_blocage_ms;
        echecs.instants_ms.clear();
    }
}

bool compte_bloque(EtatServeur& etat, const std::string& identifiant, std::int64_t maintenant) {
    const auto it = etat.echecs_compte.find(identifiant);
    if (it == etat.echecs_compte.end()) return false;
    oublier_avant(it->second, maintenant - fenetre_compte_ms);
    return it->second.size() >= echecs_par_compte;
}

bool invitations_bloquees(EtatServeur& etat, const std::string& adresse, std::int64_t maintenant) {
    const std::int64_t limite = maintenant - fenetre_invitation_ms;
    oublier_avant(etat.echecs_invitation_tous, limite);
    // Tested before the address, so an address without failures is refused as well once 30 remain
    // in the window.
    if (etat.echecs_invitation_tous.size() >= echecs_invitation_tous) return true;
    const auto it = etat.echecs_invitation.find(adresse);
    if (it == etat.echecs_invitation.end()) return false;
    oublier_avant(it->second, limite);
    return it->second.size() >= echecs_invitation_par_adresse;
}

void noter_echec_invitation(EtatServeur& etat, const std::string& adresse, std::int64_t maintenant) {
    const std::int64_t limite = maintenant - fenetre_invitation_ms;
    for (auto it = etat.echecs_invitation.begin(); it != etat.echecs_invitation.end();) {
        oublier_avant(it->second, limite);
        it = it->second.empty() ? etat.echecs_invitation.erase(it) : std::next(it);
    }
    etat.echecs_invitation[adresse].push_back(maintenant);
    // This shared list is trimmed in invitations_bloquees, before its size is compared.
    etat.echecs_invitation_tous.push_back(maintenant);
}

}  // namespace vantro::lan
