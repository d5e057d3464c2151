// Failed sign-ins and invitation codes, counted so that guessing a secret stays out of reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "etat.h"

namespace vantro::lan {

inline constexpr int echecs_avant_blocage = 5;
inline constexpr std::int64_t fenetre_echecs_ms = 60000;
inline constexpr std::int64_t duree_blocage_ms = 30000;
// Wrong invitation codes: 30 a minute in all keep a 15-minute code out of reach of guessing.
inline constexpr std::size_t echecs_invitation_par_adresse = 5;
inline constexpr std::size_t echecs_invitation_tous = 30;
inline constexpr std::int64_t fenetre_invitation_ms = 60000;
// Failed sign-ins of one account from every address together: changing address does not buy more guesses.
inline constexpr std::size_t echecs_par_compte = 20;
inline constexpr std::int64_t fenetre_compte_ms = 10 * 60000;

// Failures count per identifier and client address: a stranger's wrong guesses never lock the owner of the
// account out of their own device.
using CleEchecs = std::pair<std::string, std::string>;

bool connexion_bloquee(const EtatServeur& etat, const CleEchecs& cle, std::int64_t maintenant);
// Also counts the failure against the account (the identifier) whatever the address.
void noter_echec_connexion(EtatServeur& etat, const CleEchecs& cle, std::int64_t maintenant);
// The account had `echecs_par_compte` failures within `fenetre_compte_ms`: nobody signs in to it until the
// oldest leaves the window.
bool compte_bloque(EtatServeur& etat, const std::string& identifiant, std::int64_t maintenant);

bool invitations_bloquees(EtatServeur& etat, const std::string& adresse, std::int64_t maintenant);
void noter_echec_invitation(EtatServeur& etat, const std::string& adresse, std::int64_t maintenant);

}  // namespace vantro::lan
