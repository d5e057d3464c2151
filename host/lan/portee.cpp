/*
 * Cuts the records down to what one account may receive, and decides whether it may write one.
 * `vue_du_compte` turns the account's JSON into a `Vue`, which the filters and the write checks
 * then take along with the rules. A complete view skips the rules and gets the data unchanged. For
 * the others, the scope is tested first, then the rows and fields allowed without money figures.
 * Nothing is kept between calls.
 */
#include "portee.h"

namespace vantro::lan {
namespace {

// A field's value as text for comparisons: a code typed as a number still names its property.
std::string texte_champ(const json& fiche, const std::string& champ) {
    if (!fiche.is_object() || champ.empty()) return {};
    const auto it = fiche.find(champ);
    if (it == fiche.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // The number 12 becomes "12" and so equals the text "12", while 12.0 becomes "12.0" and does
    // not.
    if (it->is_number()) return it->dump();
    return {};
}

// A missing member, or a parent that is not an object, gives a shared null, so calls can be
// chained without tests. The reference otherwise points into `objet`, which must outlive it.
const json& membre(const json& objet, const char* nom) {
    static const json vide;
    if (!objet.is_object()) return vide;
    const auto it = objet.find(nom);
    return it == objet.end() ? vide : *it;
}

std::string champ_de_table(const json& regles, const char* section, const std::string& table) {
    const json& valeur = membre(membre(regles, section), table.c_str());
    return valeur.is_string() ? valeur.get<std::string>() : std::string();
}

bool dans_perimetre(const json& regles, const Vue& vue, const std::string& table, const json& fiche) {
    if (!vue.restreinte) return true;
    // A record attached to no property, or of a table that names none, is for unrestricted accounts only.
    const std::string code = texte_champ(fiche, champ_de_table(regles, "liens_bien", table));
    return !code.empty() && vue.biens.contains(code);
}

// Without money figures: whether the role receives this row of the table at all.
bool ligne_sans_montants(const json& regles, const std::string& table, const json& fiche) {
    const json& regle = membre(membre(regles, "sans_montants"), table.c_str());
    if (!regle.is_object()) return false;
    const json& lignes = membre(regle, "lignes");
    // A table rule without `lignes` admits its rows whatever they hold.
    if (!lignes.is_object()) return true;
    const json& champ = membre(lignes, "champ");
    const json& valeurs = membre(lignes, "valeurs");
    if (!champ.is_string() || !valeurs.is_array()) return false;
    // With `champ` "etat" and `valeurs` ["3"], a row whose etat is the number 3 is admitted, since
    // both sides are compared as text.
    const std::string valeur = texte_champ(fiche, champ.get<std::string>());
    for (const auto& admise : valeurs) {
        if (admise.is_string() && admise.get<std::string>() == valeur) return true;
    }
    return false;
}

bool collectee_par(const json& regles, const Vue& vue, const std::string& table, const json& fiche) {
    // Without this test, an empty identifier would equal the empty text of a row that names no
    // collector.
    if (vue.identifiant.empty()) return false;
    const std::string champ = champ_de_table(regles, "collecteur", table);
    return !champ.empty() && minuscules(texte_champ(fiche, champ)) == minuscules(vue.identifiant);
}

const json& masques(const json& regles, const std::string& table) {
    return membre(membre(membre(regles, "sans_montants"), table.c_str()), "masques");
}

}  // namespace

std::string Vue::cle() const {
    if (complete()) return {};
    std::string cle = montants ? "m|" : "-|";
    cle += identifiant;
    if (restreinte) {
        // The length before each code keeps different sets apart: {"A", "B"} gives "|1:A|1:B", the
        // single code "A|1:B" gives "|5:A|1:B". The set is sorted, so the order in the account
        // does not matter.
        for (const auto& bien : biens) cle += "|" + std::to_string(bien.size()) + ":" + bien;
    } else {
        cle += "|*";
    }
    return cle;
}

Vue vue_du_compte(const json& compte) {
    Vue vue;
    const std::string role = texte_de(compte, "role");
    vue.montants = role == "proprietaire" || role == "gestionnaire";
    vue.identifiant = texte_de(compte, "identifiant");
    const json& perimetre = membre(compte, "perimetre_biens");
    if (!perimetre.is_null()) {
        // Set before the type is looked at, so an empty or malformed list leaves no property
        // rather than all of them.
        vue.restreinte = true;
        if (perimetre.is_array()) {
            for (const auto& code : perimetre) {
                if (code.is_string() && !code.get<std::string>().empty())
                    vue.biens.insert(code.get<std::string>());
            }
        }
    }
    return vue;
}

json filtrer_fiche(const json& regles, const Vue& vue, const std::string& table, const json& fiche) {
    if (vue.complete()) return fiche;
    const bool sienne = collectee_par(regles, vue, table, fiche);
    // Having collected the row replaces both the scope test and the row test below, but not the
    // removal of masked fields.
    if (!sienne && !dans_perimetre(regles, vue, table, fiche)) return nullptr;
    if (vue.montants) return fiche;
    if (!sienne && !ligne_sans_montants(regles, table, fiche)) return nullptr;
    json copie = fiche;
    if (const json& champs = masques(regles, table); champs.is_array() && copie.is_object()) {
        for (const auto& champ : champs) {
            if (champ.is_string()) copie.erase(champ.get<std::string>());
        }
    }
    return copie;
}

json filtrer_tables(const json& regles, const Vue& vue, const json& tables) {
    if (vue.complete()) return tables;
    json resultat = json::object();
    for (const auto& [table, lignes] : tables.items()) {
        json gardees = json::array();
        for (const auto& fiche : lignes) {
            json vue_fiche = filtrer_fiche(regles, vue, table, fiche);
            if (!vue_fiche.is_null()) gardees.push_back(std::move(vue_fiche));
        }
        // A table whose rows are all hidden still appears, as an empty array.
        resultat[table] = std::move(gardees);
    }
    return resultat;
}

RefusPortee refus_modification(const json& regles, const Vue& vue, const std::string& table,
                               const json& fiche) {
    // Scope comes first: a record that fails both tests is answered `hors_perimetre`.
    if (!dans_perimetre(regles, vue, table, fiche)) return RefusPortee::hors_perimetre;
    if (!vue.montants && !ligne_sans_montants(regles, table, fiche)) return RefusPortee::role;
    return RefusPortee::aucun;
}

void reprendre_champs_masques(const json& regles, const Vue& vue, const std::string& table, json& fiche,
                              const json& stockee) {
    // A new record keeps what its author typed: it discloses nothing.
    if (vue.montants || !fiche.is_object() || !stockee.is_object()) return;
    const json& champs = masques(regles, table);
    if (!champs.is_array()) return;
    for (const auto& champ : champs) {
        if (!champ.is_string()) continue;
        const std::string nom = champ.get<std::string>();
        // Erased even when nothing is stored, so the account cannot add a field hidden from it.
        // For a masked field sent as 1, a stored 800 comes back as 800; with none stored, the
        // field disappears.
        fiche.erase(nom);
        if (stockee.contains(nom)) fiche[nom] = stockee.at(nom);
    }
}

}  // namespace vantro::lan
