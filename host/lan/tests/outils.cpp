/*
 * Provides the common ground for the tests: a throwaway directory, a sample snapshot, a state
 * loaded from it, and helpers to log in and to read bodies or files. The state takes its file path
 * from the directory and its time from a field. Logins run against the sample accounts, so editing
 * the sample data affects tests that rely on its records, hashes and dates.
 */
#include "outils.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "api.h"

namespace vantro::lan::essais {

DossierTemporaire::DossierTemporaire() {
    std::random_device alea;
    for (int essai = 0; essai < 100; ++essai) {
        const auto chemin = std::filesystem::temp_directory_path() /
                            ("vantro-lan-" + std::to_string(alea()) + std::to_string(alea()));
        // create_directory returns false when the directory already exists, so a name collision
        // draws a new name; other failures throw at once.
        if (std::filesystem::create_directory(chemin)) {
            chemin_ = chemin;
            return;
        }
    }
    throw std::runtime_error("dossier temporaire impossible");
}

DossierTemporaire::~DossierTemporaire() {
    // The error_code overload keeps a failed deletion from throwing out of a destructor.
    std::error_code ignore;
    std::filesystem::remove_all(chemin_, ignore);
}

json snapshot_exemple() {
    // Accounts are built with one salt and one pair of hashes, so connecter can send the same
    // constants whatever the name.
    const auto compte = [](const char* id, const char* identifiant, const char* role, bool actif) {
        return json{{"id", id},
                    {"identifiant", identifiant},
                    {"nom_complet", std::string("Nom ") + identifiant},
                    {"role", role},
                    {"actif", actif},
                    {"sel_hex", "00112233445566778899aabbccddeeff"},
                    {"pin_hash_hex", pin_alice},
                    {"mot_de_passe_hash_hex", mdp_alice},
                    {"premier_acces", false}};
    };
    json comptes =
        json::array({compte("c1", "Alice", "operateur", true), compte("c2", "bob", "lecteur", true),
                     compte("c3", "gerard", "gestionnaire", true), compte("c4", "zoe", "operateur", false),
                     compte("c5", "paul", "gestionnaire", true)});
    // Index 4 is paul, c5, the account that invitation 111111 targets.
    comptes[4]["premier_acces"] = true;
    comptes[4]["mot_de_passe_hash_hex"] = "";
    const auto invitation = [](const char* code, const char* statut, std::int64_t expire,
                               const char* collaborateur, const char* identifiant) {
        return json{{"code", code},
                    {"statut", statut},
                    {"expire_le_ms", expire},
                    {"collaborateur_id", collaborateur},
                    {"identifiant", identifiant}};
    };
    const std::int64_t plus_tard = instant_depart + 900000;
    // Each code sets up its own situation: plus_tard is 15 minutes ahead, 444444 expired 1 ms
    // before the start, 555555 pairs an unknown id with an existing name, 666666 targets the
    // inactive zoe and 777777 matches no account.
    json invitations = json::array({invitation("111111", "active", plus_tard, "c5", ""),
                                    invitation("222222", "consommee", plus_tard, "c1", "alice"),
                                    invitation("333333", "annulee", plus_tard, "c1", "alice"),
                                    invitation("444444", "active", instant_depart - 1, "c1", "alice"),
                                    invitation("555555", "active", plus_tard, "inconnu", "Alice"),
                                    invitation("666666", "active", plus_tard, "c4", "zoe"),
                                    invitation("777777", "active", plus_tard, "x", "personne"),
                                    invitation("888888", "reservee", 0, "c3", "")});
    return json{{"app_nom", "VANTRO Logivo Pro"},
                {"app_version", "2.0.0"},
                {"structure", {{"nomOrganisme", "SCI Les Palmiers"}}},
                {"comptes", comptes},
                {"invitations", invitations},
                {"tables",
                 {{"biens_immobiliers", json::array({{{"id", "b1"},
                                                      {"designation", "Villa"},
                                                      {"version_enregistrement", 5},
                                                      {"cree_le", "2025-01-01T00:00:00.000Z"}},
                                                     {{"id", "b2"}, {"designation", "Studio"}}})}}},
                {"tombstones", json::array({{{"table", "biens_immobiliers"}, {"id", "b9"}}})},
                // As the main device publishes them: the properties come to every role, without their price.
                {"regles_acces",
                 {{"liens_bien", {{"biens_immobiliers", "code_bien"}}},
                  {"sans_montants", {{"biens_immobiliers", {{"masques", json::array({"prix_unitaire"})}}}}},
                  {"collecteur", json::object()}}}};
}

EtatEssai::EtatEssai(const DossierTemporaire& dossier) {
    etat.fichier_etat = dossier.fichier("wifi_state.json");
    // The clock reads the field on each call, so changing it moves time. The lambda holds this: a
    // copied object's clock would still read the original.
    etat.horloge = [this] { return maintenant; };
    appliquer_snapshot(etat, snapshot_exemple());
}

// Parsing throws on an empty or compressed body, so this does not suit a 304 or a gzip reply.
json corps_json(const ReponseHttp& reponse) { return json::parse(reponse.corps_complet()); }

// std::get throws if lire_corps returned another alternative, so a rejected body fails the test.
json lu(std::string_view corps) { return std::get<json>(lire_corps(corps)); }

// Tests pass alice while the sample stores Alice, so this relies on login ignoring case. EXPECT
// does not stop the test: after a refusal, a reply without a token yields an empty string.
std::string AvecEtat::connecter(const std::string& identifiant) {
    const auto reponse = api_login(
        etat,
        {{"identifiant", identifiant}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}},
        essais::client);
    EXPECT_EQ(reponse.statut, 200) << reponse.corps;
    return corps_json(reponse).value("token", "");
}

// Binary mode keeps line endings untouched; a file that cannot be opened gives an empty string.
std::string lire_texte(const std::string& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    std::ostringstream contenu;
    contenu << flux.rdbuf();
    return contenu.str();
}

}  // namespace vantro::lan::essais
