/*
 * Plays both sides of the exchange of published attachments on one WifiRuntime: the main device
 * through the command registry, phones through the router. Descriptions go in first; a phone that
 * opens a file whose bytes are absent leaves a request, the main device reads the requests and
 * supplies the bytes in Base64, and a later opening returns them. The fixture applies the
 * snapshot, registers the commands, then logs in three accounts whose tokens decide which records
 * they see. Received bytes land in the fixture's temporary folder, where one test looks for them
 * directly.
 */
#include "pieces_publiees.h"

#include <gtest/gtest.h>

#include "api.h"
#include "commandes_wifi.h"
#include "outils.h"
#include "pieces.h"
#include "routeur.h"
#include "runtime.h"
#include "securite.h"

namespace vantro::lan {
namespace {

using essais::corps_json;

const std::string pdf = "%PDF-1.7\ntitre foncier";
// The literal stops after the fourth byte because a hex escape takes in all the hexadecimal digits
// that follow it: the letters of `facade` are all such digits, so one single literal would read
// them as part of `\xE0`.
const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "facade";

// Packs three bytes into 24 bits and writes them as four 6-bit digits: `%PD` is 0x255044, which
// splits into 9, 21, 1 and 4, hence `JVBE`.
std::string base64(const std::string& o) {
    static constexpr char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (std::size_t i = 0; i < o.size(); i += 3) {
        // The casts keep a byte such as 0xFF at 255; where `char` is signed it would widen to -1
        // and overwrite its neighbours' bits. Bytes past the end count as zero.
        const unsigned n = (static_cast<unsigned char>(o[i]) << 16) |
                           (i + 1 < o.size() ? static_cast<unsigned char>(o[i + 1]) << 8 : 0) |
                           (i + 2 < o.size() ? static_cast<unsigned char>(o[i + 2]) : 0);
        s += a[(n >> 18) & 63];
        s += a[(n >> 12) & 63];
        // A position without a source byte becomes `=`. The 22 bytes of `pdf` leave one over, so
        // its text ends in `cg==`; with an `x` added there are 23 and a single `=`.
        s += i + 1 < o.size() ? a[(n >> 6) & 63] : '=';
        s += i + 2 < o.size() ? a[n & 63] : '=';
    }
    return s;
}

// Size and digest are computed from `octets`, so a description agrees with its bytes until a test
// overrides a member.
json description(const std::string& id, const std::string& fiche, const std::string& nom,
                 const std::string& octets, const std::string& type) {
    return {{"id", id},
            {"table", "biens_immobiliers"},
            {"fiche_id", fiche},
            {"nom", nom},
            {"type", type},
            {"taille", octets.size()},
            {"sha256", sha256_hex(octets)},
            {"ajoute_le", "2026-12-01T10:00:00.000Z"},
            {"ajoute_par", "proprietaire"}};
}

// A server state with two properties, Alice limited to the first one, and the main device's commands.
class PiecesPubliees : public ::testing::Test {
  protected:
    // Declared first, so the folder exists when the runtime receives its path and is removed after
    // the registry and the fixture's runtime pointer are gone.
    essais::DossierTemporaire dossier;
    std::shared_ptr<WifiRuntime> runtime =
        creer_runtime({dossier.fichier("wifi_state.json"), "127.0.0.1", "127.0.0.1", ""});
    RegistreCommandes registre;
    std::string alice, gerard, bob;

    void SetUp() override {
        json snapshot = essais::snapshot_exemple();
        // Relies on the order of the example snapshot: b1 and b2 come first among the properties,
        // Alice first among the accounts.
        snapshot["tables"]["biens_immobiliers"][0]["code_bien"] = "KLV-001";
        snapshot["tables"]["biens_immobiliers"][1]["code_bien"] = "KLV-002";
        snapshot["comptes"][0]["perimetre_biens"] = json::array({"KLV-001"});
        // Has to precede the logins below, which look for accounts that this snapshot brings.
        appliquer_snapshot(runtime->etat, snapshot);
        enregistrer_commandes_wifi(registre, runtime);
        alice = connecter("alice");
        gerard = connecter("gerard");
        bob = connecter("bob");
    }

    // Works for accounts that share Alice's digests. A failed login is reported without stopping,
    // since ASSERT cannot be used in a function that returns a value; the token is then empty if
    // the body has none.
    std::string connecter(const std::string& identifiant) {
        const auto r = api_login(runtime->etat,
                                 {{"identifiant", identifiant},
                                  {"pin_hash_hex", essais::pin_alice},
                                  {"mot_de_passe_hash_hex", essais::mdp_alice}},
                                 essais::client);
        EXPECT_EQ(r.statut, 200) << r.corps;
        return corps_json(r).value("token", "");
    }

    ReponseHttp get(const std::string& jeton, const std::string& chemin, const std::string& requete) {
        Requete r;
        r.methode = "GET";
        r.chemin = chemin;
        r.requete = requete;
        r.hote = "127.0.0.1:47820";
        r.jeton = jeton;
        return router(*runtime, r);
    }

    // Folds success and failure into one JSON value, so a test compares either with a single
    // equality; a refusal reads `{"erreur": ...}`.
    json commande(const std::string& nom, const json& arguments = json::object()) {
        const auto r = registre.appeler(nom, arguments);
        return r.ok ? r.valeur : json{{"erreur", r.erreur}};
    }

    std::vector<std::string> noms(const std::string& jeton, const std::string& fiche) {
        const auto r = get(jeton, "/api/wifi/pieces", "table=biens_immobiliers&id=" + fiche);
        std::vector<std::string> n;
        // The status becomes the sole element, so a refusal such as `{"404"}` cannot be mistaken
        // for an empty list.
        if (r.statut != 200) return {std::to_string(r.statut)};
        const json corps = corps_json(r);
        for (const auto& p : corps["pieces"]) n.push_back(p["nom"]);
        return n;
    }
};

// Works on its own copy, so `bonne` stays intact from one variant to the next.
json avec(json d, const char* membre, json valeur) {
    d[membre] = std::move(valeur);
    return d;
}

// A malformed description is dropped, the others are kept; a phone sees each only on a record in its scope.
TEST_F(PiecesPubliees, DescriptionsTrieesEtLuesSelonLePerimetre) {
    const json bonne = description("p1", "b1", "titre.pdf", pdf, "application/pdf");
    json sans_id = bonne;
    sans_id.erase("id");
    // One defect per entry, so that a rule no longer applied shows up as an extra published item.
    // The sizes sit just outside the accepted range, at 0 and one byte over the maximum.
    const json mauvaises[] = {
        sans_id,
        avec(bonne, "type", "text/html"),
        avec(bonne, "sha256", "abc"),
        avec(bonne, "taille", 0),
        avec(bonne, "taille", taille_max_piece + 1),
        avec(bonne, "fiche_id", 12),
        "p9",
    };
    json liste = json::array({bonne, description("p2", "b2", "studio.jpg", jpeg, "image/jpeg")});
    // Each under an id of its own, so that none can hide behind a good one.
    int i = 0;
    // The five objects that have an id become m0 to m4; the one without an id and the bare string
    // go in unchanged. The list then holds nine entries, of which two are publishable.
    for (const auto& m : mauvaises)
        liste.push_back(m.is_object() && m.contains("id") ? avec(m, "id", "m" + std::to_string(i++)) : m);
    EXPECT_EQ(commande("publier_pieces_wifi", {{"pieces", liste}}), (json{{"publiees", 2}}));

    struct Cas {
        const char* qui;
        std::string jeton;
        const char* fiche;
        std::vector<std::string> attendu;
    };
    // Outside her scope Alice gets 404 and not 403, the same status as an id that is no longer
    // published.
    const Cas cas[] = {
        {"gestionnaire, b1", gerard, "b1", {"titre.pdf"}},
        {"gestionnaire, b2", gerard, "b2", {"studio.jpg"}},
        {"lecteur, b1", bob, "b1", {"titre.pdf"}},
        {"opératrice limitée à KLV-001, b1", alice, "b1", {"titre.pdf"}},
        {"opératrice limitée à KLV-001, b2", alice, "b2", {"404"}},
        {"sans session", "", "b1", {"401"}},
    };
    for (const auto& c : cas) EXPECT_EQ(noms(c.jeton, c.fiche), c.attendu) << c.qui;
    // Nor can she open it by its id.
    EXPECT_EQ(get(alice, "/api/wifi/pieces/contenu", "id=p2").statut, 404);
    // Neither listing files nor being refused one may leave a request for the main device.
    EXPECT_EQ(commande("demandes_pieces_wifi"), json::array());
}

// Opening asks the main device once; its bytes are kept only when they match what was published; the
// next opening is served from the disk, and a file no longer published is gone from it.
TEST_F(PiecesPubliees, OctetsDemandesApportesVerifiesPuisServis) {
    commande("publier_pieces_wifi",
             {{"pieces", json::array({description("p1", "b1", "titre.pdf", pdf, "application/pdf")})}});
    // Both openings are told to wait, yet the list of requests below holds p1 once.
    for (int i = 0; i < 2; ++i) {
        const auto r = get(bob, "/api/wifi/pieces/contenu", "id=p1");
        EXPECT_EQ(r.statut, 202);
        EXPECT_EQ(corps_json(r), (json{{"ok", true}, {"en_attente", true}}));
    }
    EXPECT_EQ(commande("demandes_pieces_wifi"), json::array({"p1"}));

    // Each row goes wrong in its own way: altered bytes, good bytes under an unpublished id, text
    // outside the Base64 alphabet, a missing member.
    const std::tuple<const char*, json, const char*> refus[] = {
        {"autres octets",
         {{"id", "p1"}, {"contenu", base64(pdf + "x")}},
         "Octets de la pièce jointe différents de ceux publiés : non gardés."},
        {"non publiée",
         {{"id", "p7"}, {"contenu", base64(pdf)}},
         "Pièce jointe non publiée : octets non gardés."},
        {"Base64 illisible",
         {{"id", "p1"}, {"contenu", "%%%"}},
         "Contenu de pièce jointe illisible (Base64)."},
        {"sans contenu", {{"id", "p1"}}, "Pièce jointe incomplète (id/contenu)."},
    };
    for (const auto& [nom, arguments, message] : refus)
        EXPECT_EQ(commande("fournir_piece_wifi", arguments), (json{{"erreur", message}})) << nom;
    // Still waiting: none of the refused deliveries was kept as the content of p1.
    EXPECT_EQ(get(bob, "/api/wifi/pieces/contenu", "id=p1").statut, 202);

    // Success answers JSON null, and the request for p1 leaves the list.
    EXPECT_EQ(commande("fournir_piece_wifi", {{"id", "p1"}, {"contenu", base64(pdf)}}), json());
    EXPECT_EQ(commande("demandes_pieces_wifi"), json::array());
    const auto r = get(bob, "/api/wifi/pieces/contenu", "id=p1");
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.type_contenu, "application/pdf");
    EXPECT_EQ(r.corps_complet(), pdf);

    // The file is named after the digest of its bytes, not after the id of the attachment.
    const auto fichier = dossier.chemin() / "pieces_publiees" / (sha256_hex(pdf) + ".bin");
    EXPECT_TRUE(std::filesystem::exists(fichier));
    // A publication replaces the previous list as a whole, so an empty one withdraws p1; its id
    // then answers 404 instead of going back to 202.
    commande("publier_pieces_wifi", {{"pieces", json::array()}});
    EXPECT_FALSE(std::filesystem::exists(fichier));
    EXPECT_EQ(get(bob, "/api/wifi/pieces/contenu", "id=p1").statut, 404);
}

// A phone cannot make the main device read without end: past a few files asked at once, it waits.
TEST_F(PiecesPubliees, DemandesBornees) {
    json liste = json::array();
    // `<=` gives one description more than the bound. The number added to the bytes makes each
    // digest different, so no two entries describe the same content.
    for (std::size_t i = 0; i <= max_demandes_pieces; ++i)
        liste.push_back(
            description("p" + std::to_string(i), "b1", "f.pdf", pdf + std::to_string(i), "application/pdf"));
    commande("publier_pieces_wifi", {{"pieces", liste}});
    for (std::size_t i = 0; i < max_demandes_pieces; ++i)
        ASSERT_EQ(get(bob, "/api/wifi/pieces/contenu", "id=p" + std::to_string(i)).statut, 202) << i;
    const auto r = get(bob, "/api/wifi/pieces/contenu", "id=p" + std::to_string(max_demandes_pieces));
    EXPECT_EQ(r.statut, 503);
    EXPECT_EQ(corps_json(r)["erreur"],
              "Trop de pièces jointes demandées à la fois : réessayez dans un instant.");
    // The refused id was not added: the count stays at the bound.
    EXPECT_EQ(commande("demandes_pieces_wifi").size(), max_demandes_pieces);
}

}  // namespace
}  // namespace vantro::lan
