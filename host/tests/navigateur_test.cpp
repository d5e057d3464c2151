// The browser window's server without sockets: who gets the page, who may call the bridge, and what the
// browser is told to do for the fixed origin.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dossier_temporaire.h"
#include "navigateur/mode_navigateur.h"
#include "navigateur/service.h"
#include "plateforme.h"
#include "pont/commandes_natives.h"

namespace {

using nlohmann::json;
using vantro::navigateur::Service;

// Serves both as the secret given to the service and as the token of valid requests, so the
// refusal rows can derive wrong tokens from it or from its length.
const std::string secret(64, 'a');

// Rows are filled by position, in this order. statut is the expected answer and is not sent; nom
// just labels a failure.
struct Cas {
    const char* nom;
    const char* methode;
    const char* chemin;
    const char* hote;
    const char* origine;
    std::string jeton;
    const char* type;
    int statut;
};

class Navigateur : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs after service was built, so the tests count on Service seeing commands added to
        // registre later. "echo" returns its arguments, which shows that they crossed the bridge
        // unchanged.
        registre.enregistrer("echo", [](const json& args) { return vantro::Reponse::succes(args); });
    }
    // Calls repondre directly with a hand-built request. The default body is a valid "echo" call,
    // so a refusal in the table comes from the request's other fields and not from its body.
    vantro::lan::ReponseHttp envoyer(const Cas& cas, std::string corps = R"({"nom":"echo","args":{"x":1}})") {
        vantro::lan::Requete r;
        r.methode = cas.methode;
        r.chemin = cas.chemin;
        r.hote = cas.hote;
        r.origine = cas.origine;
        r.jeton = cas.jeton;
        r.type_contenu = cas.type;
        r.corps = std::move(corps);
        return vantro::navigateur::repondre(service, r);
    }
    vantro::RegistreCommandes registre;
    // Must stay declared after registre: members are built in declaration order, and service is
    // given registre.
    Service service{registre, secret, 41234, {}};
};

TEST_F(Navigateur, LePontNeRepondQuALaPageDeSonOrigineMunieDuSecret) {
    // Most refusal rows change one thing in the accepted request, so the status names the check
    // that failed: 421 for the host, 403 for the origin, 401 for the secret, 415 for the content
    // type, 405 for the method. Both local names are admitted, yet the origin must match the host
    // of the same request. In the foreign host row the two agree, so the host alone has to refuse
    // it. The GET row has no origin either and still expects 405, so the method is judged before
    // the origin.
    const Cas cas[] = {
        {"origine fixe", "POST", "/__vantro/pont", "app.vantro.invalid", "http://app.vantro.invalid", secret,
         "application/json", 200},
        {"adresse locale ouverte à la main", "POST", "/__vantro/pont", "127.0.0.1:41234",
         "http://127.0.0.1:41234", secret, "application/json", 200},
        {"sans secret", "POST", "/__vantro/pont", "app.vantro.invalid", "http://app.vantro.invalid", "",
         "application/json", 401},
        {"secret faux", "POST", "/__vantro/pont", "app.vantro.invalid", "http://app.vantro.invalid",
         std::string(64, 'b'), "application/json", 401},
        {"secret tronqué", "POST", "/__vantro/pont", "app.vantro.invalid", "http://app.vantro.invalid",
         secret.substr(1), "application/json", 401},
        {"origine étrangère", "POST", "/__vantro/pont", "app.vantro.invalid", "http://exemple.invalid",
         secret, "application/json", 403},
        {"sans origine", "POST", "/__vantro/pont", "app.vantro.invalid", "", secret, "application/json", 403},
        {"origine de l'autre nom admis", "POST", "/__vantro/pont", "app.vantro.invalid",
         "http://127.0.0.1:41234", secret, "application/json", 403},
        {"hôte étranger (rebinding)", "POST", "/__vantro/pont", "exemple.invalid", "http://exemple.invalid",
         secret, "application/json", 421},
        {"autre port local", "POST", "/__vantro/pont", "127.0.0.1:9", "http://127.0.0.1:9", secret,
         "application/json", 421},
        {"formulaire", "POST", "/__vantro/pont", "app.vantro.invalid", "http://app.vantro.invalid", secret,
         "text/plain", 415},
        {"lecture", "GET", "/__vantro/pont", "app.vantro.invalid", "", secret, "", 405},
    };
    for (const auto& c : cas) {
        const auto reponse = envoyer(c);
        EXPECT_EQ(reponse.statut, c.statut) << c.nom;
        // With exceptions turned off, text that is not JSON gives a discarded value. The next line
        // then reports the row by name instead of the parser throwing.
        const auto corps = json::parse(reponse.corps, nullptr, false);
        ASSERT_TRUE(corps.is_object()) << c.nom;
        if (c.statut == 200) {
            // Compared as JSON values, so key order and spacing in the reply do not matter.
            EXPECT_EQ(corps, json::parse(R"({"ok":true,"valeur":{"x":1}})")) << c.nom;
        } else {
            EXPECT_EQ(corps["ok"], false) << c.nom;
            EXPECT_TRUE(corps["erreur"].get<std::string>().starts_with("Requête refusée")) << c.nom;
            // A refusal never echoes the secret.
            EXPECT_EQ(reponse.corps.find(secret), std::string::npos) << c.nom;
        }
    }
}

TEST_F(Navigateur, UnAppelMalFormeOuInconnuRevientEnTexteFrancais) {
    // This test compares the error text, not the status, so the 200 here is not checked. The first
    // body is cut-off JSON; the second is well formed but names a command that was not registered,
    // and that name comes back in the message.
    const Cas cas{"",
                  "POST",
                  "/__vantro/pont",
                  "app.vantro.invalid",
                  "http://app.vantro.invalid",
                  secret,
                  "application/json",
                  200};
    EXPECT_EQ(json::parse(envoyer(cas, "{").corps)["erreur"], "Appel invalide.");
    EXPECT_EQ(json::parse(envoyer(cas, R"({"nom":"rien"})").corps)["erreur"], "Commande inconnue : rien");
}

// The browser window takes a large file as the GTK one does: in pieces of the page's size (1 MiB, each
// far below the bridge's body limit), through the same commands.
TEST(NavigateurEnregistrement, UnGrosFichierPasseParMorceaux) {
    // Stands apart from the Navigateur fixture because it needs the native commands and a real
    // folder for them to write to.
    const auto documents = vantro::essai::creer_dossier_temporaire();
    vantro::RegistreCommandes natives;
    vantro::enregistrer_commandes_natives(
        natives,
        {[documents] { return documents; }, [](const std::string&) { return std::optional<std::string>(); }});
    Service service{natives, secret, 41234, {}};
    // Sends one command as the page would, with the accepted host, origin and secret, and returns
    // the parsed reply. The status check is an EXPECT because a gtest ASSERT cannot be used in a
    // function that returns a value.
    const auto appel = [&](const std::string& nom, const json& args) {
        vantro::lan::Requete r;
        r.methode = "POST";
        r.chemin = "/__vantro/pont";
        r.hote = "app.vantro.invalid";
        r.origine = "http://app.vantro.invalid";
        r.jeton = secret;
        r.type_contenu = "application/json";
        r.corps = json{{"nom", nom}, {"args", args}}.dump();
        const auto reponse = vantro::navigateur::repondre(service, r);
        EXPECT_EQ(reponse.statut, 200) << nom;
        return json::parse(reponse.corps);
    };
    // The reply's valeur is a token for this one save. It goes back in the arguments of every
    // later call and is separate from the secret carried by the request.
    const json debut = appel("debuter_enregistrement_local", {{"nomFichier", "sauvegarde.json"}});
    ASSERT_EQ(debut["ok"], true) << debut;
    // 1 MiB of zero bytes is 1,398,104 Base64 characters ("AAAA" for each 3 bytes, then "AA==").
    const std::string morceau = std::string((1024 * 1024 / 3) * 4, 'A') + "AA==";
    // Each piece carries its own "==" padding, so it has to be decoded separately and its bytes
    // appended. Three pieces of 1,048,576 bytes must give 3,145,728.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(
            appel("ajouter_morceau_local", {{"jeton", debut["valeur"]}, {"contenuBase64", morceau}})["ok"],
            true);
    const json fin = appel("terminer_enregistrement_local", {{"jeton", debut["valeur"]}});
    ASSERT_EQ(fin["ok"], true) << fin;
    // valeur is a UTF-8 string; chemin_utf8 turns it into a path, since Windows would otherwise
    // read a narrow string in its own code page.
    EXPECT_EQ(std::filesystem::file_size(vantro::plateforme::chemin_utf8(fin["valeur"].get<std::string>())),
              3u * 1024 * 1024);
    // With an error code, a failed clean-up does not throw and cannot turn a passed test into a
    // failed one.
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
}

TEST_F(Navigateur, LaPageEstServieAvecSaPolitiqueEtSonMarqueurALOrigineSeulement) {
    // No origin and no token: the page itself is served without the secret, unlike a bridge call.
    // The host is still checked, as the 421 below shows.
    const Cas page{"", "GET", "/", "app.vantro.invalid", "", "", "", 200};
    const auto reponse = envoyer(page, "");
    if (reponse.statut == 404) GTEST_SKIP() << "application web absente de cette construction";
    EXPECT_EQ(reponse.statut, 200);
    EXPECT_TRUE(reponse.type_contenu.starts_with("text/html"));
    // The marker is in the page as served, and the next check places it ahead of </head>.
    EXPECT_NE(reponse.corps.find("<meta name=\"vantro-pont\" content=\"http\" />"), std::string::npos);
    EXPECT_LT(reponse.corps.find("vantro-pont"), reponse.corps.find("</head>"));
    // entetes_sup holds the extra headers as one text, so the policy is looked for as a substring.
    EXPECT_NE(reponse.entetes_sup.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
    EXPECT_NE(reponse.entetes_sup.find("frame-ancestors 'none'"), std::string::npos);
    // A screen's path gets the page too; elsewhere, nothing.
    EXPECT_EQ(envoyer({"", "GET", "/parametres", "app.vantro.invalid", "", "", "", 0}, "").statut, 200);
    // An unknown path with an extension is a missing file and gets 404. "/parametres" has none, so
    // it counts as a screen and gets the page.
    EXPECT_EQ(envoyer({"", "GET", "/absent.js", "app.vantro.invalid", "", "", "", 0}, "").statut, 404);
    EXPECT_EQ(envoyer({"", "GET", "/", "exemple.invalid", "", "", "", 0}, "").statut, 421);
    EXPECT_EQ(envoyer({"", "DELETE", "/", "app.vantro.invalid", "", "", "", 0}, "").statut, 405);
}

// A browser's stored data belongs to an origin. Mapping a fixed name to whatever port is in use
// keeps that origin the same from one run to the next, and the name ends in .invalid, which is
// reserved and not found in public DNS. The second switch is needed because browsers withhold some
// features from plain http origins; its value must be the exact origin, with no port.
TEST(NavigateurArguments, LeNomReserveVaAuPortDuJourEtEstTraiteCommeSur) {
    const auto arguments = vantro::navigateur::arguments_origine(41234);
    EXPECT_NE(std::find(arguments.begin(), arguments.end(),
                        "--host-resolver-rules=MAP app.vantro.invalid 127.0.0.1:41234"),
              arguments.end());
    EXPECT_NE(std::find(arguments.begin(), arguments.end(),
                        "--unsafely-treat-insecure-origin-as-secure=http://app.vantro.invalid"),
              arguments.end());
}

}  // namespace
