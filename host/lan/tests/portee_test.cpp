// Each account's share of the tables: its properties, and the money figures by role.
#include "portee.h"

#include <gtest/gtest.h>

namespace vantro::lan {
namespace {

// As the main device publishes them (drawn from its catalogue).
const json regles = json::parse(R"({
  "liens_bien": {"biens_immobiliers": "code_bien", "locations_loyers": "code_bien",
                 "taxes_obligations": "code_bien", "tresorerie_propriete": "code_bien"},
  "sans_montants": {"biens_immobiliers": {"masques": ["prix_unitaire", "loyer_mensuel"]},
                    "locations_loyers": {},
                    "tresorerie_propriete": {"lignes": {"champ": "categorie_flux", "valeurs": ["Loyer encaissé"]}}},
  "collecteur": {"tresorerie_propriete": "encaisse_par"}
})");

// Rows picked to separate the rules: q3, t3 and t4 belong to no property, t5 lies outside KLV-001
// but was collected by jean, t3 writes the collector with a capital, and `notes_libres` has no
// property column in the rules.
const json tables = json::parse(R"({
  "biens_immobiliers": [{"id": "b1", "code_bien": "KLV-001", "prix_unitaire": 9000000, "loyer_mensuel": 150000},
                        {"id": "b2", "code_bien": "KLV-002", "prix_unitaire": 5000000}],
  "locations_loyers": [{"id": "q1", "code_bien": "KLV-001", "montant_total": 150000},
                       {"id": "q2", "code_bien": "KLV-002", "montant_total": 90000},
                       {"id": "q3", "code_bien": "", "montant_total": 1}],
  "taxes_obligations": [{"id": "x1", "code_bien": "KLV-001", "montant_attendu": 40000}],
  "tresorerie_propriete": [
    {"id": "t1", "code_bien": "KLV-001", "categorie_flux": "Loyer encaissé", "encaisse_par": "jean"},
    {"id": "t2", "code_bien": "KLV-001", "categorie_flux": "Travaux & Réparations"},
    {"id": "t3", "code_bien": "", "categorie_flux": "Remise d'espèces", "encaisse_par": "Jean"},
    {"id": "t4", "code_bien": "", "categorie_flux": "Remise d'espèces", "encaisse_par": "marc"},
    {"id": "t5", "code_bien": "KLV-002", "categorie_flux": "Loyer encaissé", "encaisse_par": "jean"}],
  "notes_libres": [{"id": "n1"}]
})");

// Joins the ids in table order, so a comparison covers both the selection and its order. An empty
// table gives an empty text.
std::string ids(const json& lignes) {
    std::string texte;
    for (const auto& l : lignes) texte += (texte.empty() ? "" : ",") + texte_de(l, "id");
    return texte;
}

// The identifier is fixed to `jean`, the collector of t1, t3 and t5, so these accounts also see
// rows through the collector rule.
json compte(const char* role, const json& perimetre) {
    json c{{"identifiant", "jean"}, {"role", role}};
    if (!perimetre.is_discarded()) c["perimetre_biens"] = perimetre;
    return c;
}

// Marks an account without `perimetre_biens`, which opens all the properties. It has to differ
// from an empty array, which is a real scope and opens none.
const json tous = json(json::value_t::discarded);

// Expected ids for each table, joined by commas; an empty text means that the table arrives
// without rows.
struct CasVue {
    const char* nom;
    json compte;
    const char* biens;
    const char* loyers;
    const char* taxes;
    const char* tresorerie;
    const char* notes;
};

TEST(Portee, ChaqueCompteRecoitSaPartDesTables) {
    // The manager of KLV-001 gets t1 and t2 by property, t3 and t5 as collector, and loses t4,
    // collected by marc. The operator also loses t2, whose category is not among those open
    // without money figures, and the taxes, a table absent from `sans_montants`. A scope that is
    // not an array counts as empty instead of opening everything, and an unknown role is treated
    // like a reader.
    const CasVue cas[] = {
        {"propriétaire", compte("proprietaire", tous), "b1,b2", "q1,q2,q3", "x1", "t1,t2,t3,t4,t5", "n1"},
        {"gestionnaire sans périmètre", compte("gestionnaire", tous), "b1,b2", "q1,q2,q3", "x1",
         "t1,t2,t3,t4,t5", "n1"},
        {"gestionnaire d'un bien", compte("gestionnaire", json::array({"KLV-001"})), "b1", "q1", "x1",
         "t1,t2,t3,t5", ""},
        {"opérateur d'un bien", compte("operateur", json::array({"KLV-001"})), "b1", "q1", "", "t1,t3,t5",
         ""},
        {"lecteur de tous les biens", compte("lecteur", tous), "b1,b2", "q1,q2,q3", "", "t1,t3,t5", ""},
        {"périmètre vide", compte("gestionnaire", json::array()), "", "", "", "t1,t3,t5", ""},
        {"périmètre illisible", compte("gestionnaire", "KLV-001"), "", "", "", "t1,t3,t5", ""},
        {"rôle inconnu", compte("chef", tous), "b1,b2", "q1,q2,q3", "", "t1,t3,t5", ""},
    };
    for (const auto& c : cas) {
        // The result is constant, and reading an absent key of a constant JSON object is
        // undefined: a table withheld from the account has to stay present, as an empty one.
        const json vues = filtrer_tables(regles, vue_du_compte(c.compte), tables);
        EXPECT_EQ(ids(vues["biens_immobiliers"]), c.biens) << c.nom;
        EXPECT_EQ(ids(vues["locations_loyers"]), c.loyers) << c.nom;
        EXPECT_EQ(ids(vues["taxes_obligations"]), c.taxes) << c.nom;
        EXPECT_EQ(ids(vues["tresorerie_propriete"]), c.tresorerie) << c.nom;
        EXPECT_EQ(ids(vues["notes_libres"]), c.notes) << c.nom;
    }
}

TEST(Portee, SansMontantsLesChampsMasquesNePartentPas) {
    const Vue operateur = vue_du_compte(compte("operateur", tous));
    const json bien = filtrer_fiche(regles, operateur, "biens_immobiliers", tables["biens_immobiliers"][0]);
    // The masked members are removed altogether, not sent as null or zero.
    EXPECT_EQ(bien, json({{"id", "b1"}, {"code_bien", "KLV-001"}}));
    // Receipts come whole: what is owed is what the collaborator asks for.
    EXPECT_EQ(filtrer_fiche(regles, operateur, "locations_loyers", tables["locations_loyers"][0]),
              tables["locations_loyers"][0]);
    // Rules published without a store: nothing of it for an account without money figures.
    EXPECT_TRUE(filtrer_tables(json::object(), operateur, tables)["biens_immobiliers"].empty());
}

TEST(Portee, ModificationDansLePerimetreEtLeRoleSeulement) {
    // Limited both ways, by property and by role, so the cases can tell which of the two causes a
    // refusal.
    const Vue restreint = vue_du_compte(compte("operateur", json::array({"KLV-001"})));
    struct Cas {
        const char* table;
        json fiche;
        RefusPortee attendu;
    };
    // A record without a property code, or in a table with no property column, is out of reach for
    // a limited account, even when `notes_libres` carries a matching code. t2 is within the scope
    // but of a closed category, hence `role`. The cash handover fails on both counts and answers
    // `hors_perimetre`, so the scope is judged before the role.
    const Cas cas[] = {
        {"locations_loyers", {{"id", "q1"}, {"code_bien", "KLV-001"}}, RefusPortee::aucun},
        {"locations_loyers", {{"id", "q2"}, {"code_bien", "KLV-002"}}, RefusPortee::hors_perimetre},
        {"locations_loyers", {{"id", "q3"}, {"code_bien", ""}}, RefusPortee::hors_perimetre},
        {"notes_libres", {{"id", "n1"}, {"code_bien", "KLV-001"}}, RefusPortee::hors_perimetre},
        {"tresorerie_propriete",
         {{"id", "t9"}, {"code_bien", "KLV-001"}, {"categorie_flux", "Loyer encaissé"}},
         RefusPortee::aucun},
        {"tresorerie_propriete",
         {{"id", "t2"}, {"code_bien", "KLV-001"}, {"categorie_flux", "Travaux & Réparations"}},
         RefusPortee::role},
        // Seen as its collector, never written as such: a handover of cash is the owner's to record.
        {"tresorerie_propriete",
         {{"id", "t3"}, {"code_bien", ""}, {"categorie_flux", "Remise d'espèces"}, {"encaisse_par", "jean"}},
         RefusPortee::hors_perimetre},
    };
    for (const auto& c : cas)
        EXPECT_EQ(refus_modification(regles, restreint, c.table, c.fiche), c.attendu) << c.fiche;
}

TEST(Portee, ChampsMasquesReprisDeLaFicheStockee) {
    const Vue operateur = vue_du_compte(compte("operateur", tous));
    // Sent by an account that does not see the prices: it carries an invented price and lacks the
    // rent.
    json envoyee{{"id", "b1"}, {"code_bien", "KLV-001"}, {"designation_bien", "Villa"}, {"prix_unitaire", 1}};
    // Completes `envoyee` in place from the stored record: the price 1 goes back to 9000000 and
    // the rent 150000 returns, while the new designation stays. Without this step, saving a record
    // received without its figures would erase them.
    reprendre_champs_masques(regles, operateur, "biens_immobiliers", envoyee, tables["biens_immobiliers"][0]);
    EXPECT_EQ(envoyee, json({{"id", "b1"},
                             {"code_bien", "KLV-001"},
                             {"designation_bien", "Villa"},
                             {"prix_unitaire", 9000000},
                             {"loyer_mensuel", 150000}}));
    // A new record keeps what its author typed.
    json nouvelle{{"id", "b3"}, {"prix_unitaire", 7}};
    // A null stored record stands for a creation: there is nothing to take back, so the price 7 is
    // kept.
    reprendre_champs_masques(regles, operateur, "biens_immobiliers", nouvelle, json());
    EXPECT_EQ(nouvelle["prix_unitaire"], 7);
}

TEST(Portee, UneCleParVue) {
    const auto cle = [](const json& c) { return vue_du_compte(c).cle(); };
    // The full view has an empty key, and a manager without a scope shares it with the owner since
    // both see everything.
    EXPECT_EQ(cle(compte("proprietaire", tous)), "");
    EXPECT_EQ(cle(compte("gestionnaire", tous)), "");
    EXPECT_NE(cle(compte("gestionnaire", json::array({"A"}))),
              cle(compte("gestionnaire", json::array({"B"}))));
    // One code that contains `|` and `:` must not produce the same key as a list of two codes, so
    // joining the codes with a plain separator would not do.
    EXPECT_NE(cle(compte("gestionnaire", json::array({"A|1:B"}))),
              cle(compte("gestionnaire", json::array({"A", "B"}))));
    // Role and scope both enter the key: all properties without money figures is not the same view
    // as no property with them.
    EXPECT_NE(cle(compte("operateur", tous)), cle(compte("gestionnaire", json::array())));
}

}  // namespace
}  // namespace vantro::lan
