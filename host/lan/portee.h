// What one account may read and change: the properties the owner gave it (its scope) and, by role, the
// money figures. The rules that name fields come from the main device with each snapshot (drawn from its
// catalogue); what they do not describe stays hidden from the accounts they would restrict.
#pragma once

#include <set>
#include <string>

#include "valeurs.h"

namespace vantro::lan {

// The scope and money rights of a signed-in account, read from the server's copy of the account.
struct Vue {
    bool restreinte = false;      // limited to `biens`; otherwise every property and records of none
    std::set<std::string> biens;  // property codes
    bool montants = true;         // the owner and the "gestionnaire" see the money figures
    std::string identifiant;      // rows this account collected stay visible to it

    bool complete() const { return !restreinte && montants; }
    // Same key, same tables: the cache of snapshot reads is kept per key.
    std::string cle() const;
};

// `perimetre_biens`: absent or null for "Tous les biens", else the list of property codes; any other value
// restricts to nothing. Roles other than "proprietaire" and "gestionnaire" see no money figures.
Vue vue_du_compte(const json& compte);

// `regles` (snapshot member `regles_acces`):
//   "liens_bien":   {table: field holding the property code}
//   "sans_montants": {table: {"masques": [fields], "lignes": {"champ": f, "valeurs": [texts]}}}
//                   what a role without money figures receives of a table (absent: nothing)
//   "collecteur":   {table: field naming the account that collected a row}
// The account's view of every table.
json filtrer_tables(const json& regles, const Vue& vue, const json& tables);
// One record as the account may receive it, or null when it may not see it.
json filtrer_fiche(const json& regles, const Vue& vue, const std::string& table, const json& fiche);

enum class RefusPortee { aucun, hors_perimetre, role };
// Whether the account may write this record (stored or sent): inside its scope and, without money figures,
// a row that its role receives. Rows it only sees as their collector are not writable through that.
RefusPortee refus_modification(const json& regles, const Vue& vue, const std::string& table,
                               const json& fiche);
// A change to a stored record keeps the stored values of the fields that the account never received.
void reprendre_champs_masques(const json& regles, const Vue& vue, const std::string& table, json& fiche,
                              const json& stockee);

}  // namespace vantro::lan
