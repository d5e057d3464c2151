/*
 * Calls `router` directly, with no socket, on a runtime built over a small folder of files made
 * for each test, and checks the status, type, body and cache header that come back. Two
 * parameterised tables hold most cases: one for pages, files and methods, one for API requests
 * refused from their headers or nesting alone. The remaining tests follow the path behind those
 * checks, by taking the state lock or by swapping the function that writes the state file, to show
 * which steps wait for which. The last test needs no runtime, since it marks plain strings.
 */
#include "routeur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include "commandes_wifi.h"
#include "outils.h"

namespace vantro::lan {
namespace {

// Compared character for character, directly followed by `</head>` in the page cases, so a change
// of spacing or attribute order in the served marker fails them.
const std::string marqueur = R"(<meta name="vantro-wifi-host" content="1" />)";

class Routage : public ::testing::Test {
  protected:
    // Declared before `runtime` and so destroyed after it: the fixture lets go of the runtime
    // while the folder object still exists.
    essais::DossierTemporaire dossier;
    std::shared_ptr<WifiRuntime> runtime;

    // The names are chosen for the route table: upper-case extensions show that types are found
    // without regard to case, and every file has a distinct body so that a wrong file cannot pass
    // for the right one.
    void SetUp() override {
        const auto dist = dossier.chemin() / "dist";
        std::filesystem::create_directories(dist / "sous");
        // A folder whose name looks like a file with an extension: asking for it must give 404,
        // neither a listing nor the application page.
        std::filesystem::create_directories(dist / "dossier.d");
        std::ofstream(dist / "essai-lan.txt") << "contenu";
        std::ofstream(dist / "module-essai.JS") << "export{}";
        std::ofstream(dist / "sous" / "Style-Essai.CSS") << "body{}";
        // Lies beside `dist`, not in it. As the file really exists, a 404 for `/../secret.txt`
        // shows a refusal and not a mere absence.
        std::ofstream(dossier.chemin() / "secret.txt") << "secret";
#ifndef _WIN32
        // Link targets are relative to the link's own folder: this one climbs out of `dist` to the
        // secret, the next stays inside and must still be served.
        std::filesystem::create_symlink("../secret.txt", dist / "lien-sortant.txt");
        std::filesystem::create_symlink("essai-lan.txt", dist / "lien-interne.txt");
#endif
        runtime =
            creer_runtime({dossier.fichier("wifi_state.json"), "127.0.0.1", "127.0.0.1", dist.string()});
    }

    // Runs the request in the calling thread and leaves origin and body at their defaults. The
    // default JSON type lets a POST to the API past the content type check, which would otherwise
    // answer 415.
    ReponseHttp demander(const std::string& methode, const std::string& chemin,
                         const std::string& type = "application/json") {
        Requete requete;
        requete.methode = methode;
        requete.chemin = chemin;
        requete.type_contenu = type;
        // The API refuses a request without a Host with 403, so even the plainest request needs an
        // address here.
        requete.hote = "127.0.0.1:47820";
        return router(*runtime, requete);
    }
};

// `chemin` is a std::string because one case holds a NUL byte in the middle of its path, which a C
// string would cut short.
struct CasRoute {
    const char* methode;
    std::string chemin;
    int statut;
    std::string type;
    std::string corps;  // "PAGE": the marked application page
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasRoute& cas, std::ostream* sortie) { *sortie << cas.methode << ' ' << cas.chemin; }

// Each case gets its own fixture object, hence its own `SetUp` and runtime; nothing carries over
// from one row to the next.
class Routes : public Routage, public ::testing::WithParamInterface<CasRoute> {};

TEST_P(Routes, Repond) {
    const auto& cas = GetParam();
    const auto reponse = demander(cas.methode, cas.chemin);
    EXPECT_EQ(reponse.statut, cas.statut) << cas.methode << " " << cas.chemin;
    EXPECT_EQ(reponse.type_contenu, cas.type);
    if (cas.corps == "PAGE") {
        // Searches for the marker joined to the closing tag, so a marker placed elsewhere in the
        // page does not count.
        EXPECT_NE(reponse.corps_complet().find(marqueur + "</head>"), std::string::npos);
    } else {
        // The HEAD rows expect the full body too: at this level HEAD is answered like GET, and
        // code that sends the reply cannot count on `router` having emptied it.
        EXPECT_EQ(reponse.corps_complet(), cas.corps);
    }
}

const std::string html = "text/html; charset=utf-8";

// A GET with no matching file falls back to the page for `/equipe` and even for `/api/wifi/login`,
// which is served by POST, but a missing `.js` gives 404 so that a script request does not receive
// HTML. `lien.v2` shows that a dot alone does not make a path a file. The last path is given its
// length, 14 characters, one NUL and `.js`, 18 in all: cut at the NUL it would name an existing
// file and answer 200.
INSTANTIATE_TEST_SUITE_P(
    Cas, Routes,
    ::testing::Values(
        CasRoute{"OPTIONS", "/api/wifi/login", 204, "text/plain", ""},
        CasRoute{"POST", "/api/wifi/info", 405, "text/plain", "Method Not Allowed"},
        CasRoute{"POST", "/api/wifi/snapshot", 405, "text/plain", "Method Not Allowed"},
        CasRoute{"PUT", "/", 405, "text/plain", "Method Not Allowed"},
        CasRoute{"DELETE", "/api/wifi/mutate", 405, "text/plain", "Method Not Allowed"},
        CasRoute{"GET", "/", 200, html, "PAGE"}, CasRoute{"HEAD", "/", 200, html, "PAGE"},
        CasRoute{"GET", "/equipe", 200, html, "PAGE"}, CasRoute{"GET", "/api/wifi/login", 200, html, "PAGE"},
        CasRoute{"GET", "/rejoindre-equipe", 200, html, "PAGE"},
        CasRoute{"GET", "/rejoindre-equipe/lien.v2", 200, html, "PAGE"},
        // Files of the folder get the embedded table's types: the browser needs text/javascript for a module.
        CasRoute{"GET", "/essai-lan.txt", 200, "text/plain; charset=utf-8", "contenu"},
        CasRoute{"GET", "/module-essai.JS", 200, "text/javascript; charset=utf-8", "export{}"},
        CasRoute{"HEAD", "//sous/Style-Essai.CSS", 200, "text/css; charset=utf-8", "body{}"},
        CasRoute{"GET", "/assets/absent.js", 404, "text/plain", "Not Found"},
        CasRoute{"GET", "/a/../b.js", 404, "text/plain", "Not Found"},
        CasRoute{"GET", "/../secret.txt", 404, "text/plain", "Not Found"},
        CasRoute{"GET", "/dossier.d", 404, "text/plain", "Not Found"},
#ifndef _WIN32  // links need a privilege on Windows
        CasRoute{"GET", "/lien-sortant.txt", 404, "text/plain", "Not Found"},
        CasRoute{"GET", "/lien-interne.txt", 200, "text/plain; charset=utf-8", "contenu"},
#endif
        CasRoute{"GET", std::string("/essai-lan.txt\0.js", 18), 404, "text/plain", "Not Found"}));

// No request here carries a session: the snapshot is refused with 401, while logging out succeeds
// all the same and `info` stays readable.
TEST_F(Routage, ApiSousLeVerrouAvecSonTypeJson) {
    const auto reponse = demander("GET", "/api/wifi/info");
    EXPECT_EQ(reponse.statut, 200);
    EXPECT_EQ(reponse.type_contenu, "application/json; charset=utf-8");
    EXPECT_EQ(essais::corps_json(reponse)["mode_principal"], true);
    EXPECT_EQ(demander("GET", "/api/wifi/snapshot").statut, 401);
    EXPECT_EQ(demander("POST", "/api/wifi/logout").corps, R"({"ok":true})");
}

// `nom` becomes the end of the test's name, so it must be unique in the table and hold only ASCII
// letters, digits and underscores.
struct CasControle {
    const char* nom;
    const char* methode;
    const char* chemin;
    std::string type;
    std::string origine;
    std::string hote;
    std::string corps;
    int statut;
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasControle& cas, std::ostream* sortie) { *sortie << cas.nom; }

class Controles : public Routage, public ::testing::WithParamInterface<CasControle> {};

// Refused before the state lock: answered even while another request holds it.
TEST_P(Controles, RefusesSansAttendreLeVerrou) {
    const auto& cas = GetParam();
    Requete requete;
    requete.methode = cas.methode;
    requete.chemin = cas.chemin;
    requete.type_contenu = cas.type;
    requete.origine = cas.origine;
    requete.hote = cas.hote;
    requete.corps = cas.corps;
    std::unique_lock occupe(runtime->verrou);
    // A second thread makes the call while this one keeps the lock. The five seconds are only a
    // ceiling: a ready future ends the wait at once.
    auto reponse = std::async(std::launch::async, [&] { return router(*runtime, requete); });
    ASSERT_EQ(reponse.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "attend le verrou";
    const auto recue = reponse.get();
    EXPECT_EQ(recue.statut, cas.statut) << recue.corps;
    EXPECT_EQ(recue.type_contenu, "application/json; charset=utf-8");
    // These refusals are JSON with `ok` false, unlike the plain text of the 404 and 405 replies in
    // the route table, so an API caller can read them like its other replies.
    EXPECT_EQ(essais::corps_json(recue)["ok"], false);
}

// Brackets are balanced, so depth is what is wrong with this text: 90000 arrays inside one object
// make 90001 levels.
const std::string tres_imbrique = R"({"code":)" + std::string(90000, '[') + std::string(90000, ']') + "}";

// The rows go by status. 415: the type must be JSON itself, so `application/jsonx` fails although
// it starts the same way. 403: the origin must match the Host including its port (8080 against
// 47820 fails), and a domain name is refused even when both agree. 400: the body nests too deeply,
// 65 braces inside the outer object making 66 levels.
INSTANTIATE_TEST_SUITE_P(
    Cas, Controles,
    ::testing::Values(
        CasControle{"texte_brut", "POST", "/api/wifi/login", "text/plain", "", "127.0.0.1:47820", "{}", 415},
        CasControle{"formulaire", "POST", "/api/wifi/rejoindre", "application/x-www-form-urlencoded", "",
                    "127.0.0.1:47820", "code=1", 415},
        CasControle{"sans_type", "POST", "/api/wifi/mutate", "", "", "127.0.0.1:47820", "{}", 415},
        CasControle{"json_presque", "POST", "/api/wifi/logout", "application/jsonx", "", "127.0.0.1:47820",
                    "", 415},
        CasControle{"autre_origine", "POST", "/api/wifi/login", "application/json", "http://evil.example",
                    "192.168.1.20:47820", "{}", 403},
        CasControle{"autre_origine_lecture", "GET", "/api/wifi/info", "", "http://192.168.1.20:8080",
                    "192.168.1.20:47820", "", 403},
        CasControle{"origine_nulle", "POST", "/api/wifi/rejoindre", "application/json", "null", "127.0.0.1:1",
                    "{}", 403},
        CasControle{"nom_de_domaine_rebranche", "POST", "/api/wifi/login", "application/json",
                    "http://evil.example:47820", "evil.example:47820", "{}", 403},
        // A domain name pointed at this machine, with or without an Origin, and no Host at all.
        CasControle{"nom_de_domaine_sans_origine", "GET", "/api/wifi/snapshot", "", "", "evil.example:47820",
                    "", 403},
        CasControle{"nom_de_domaine_sans_origine_ecriture", "POST", "/api/wifi/login", "application/json", "",
                    "nimporte.quoi", "{}", 403},
        CasControle{"sans_hote", "GET", "/api/wifi/info", "", "", "", "", 403},
        CasControle{"imbrication_rejoindre", "POST", "/api/wifi/rejoindre", "application/json", "",
                    "127.0.0.1:47820", tres_imbrique, 400},
        CasControle{"imbrication_login", "POST", "/api/wifi/login", "application/json; charset=utf-8", "",
                    "127.0.0.1:47820",
                    R"({"identifiant":)" + std::string(65, '{') + std::string(65, '}') + "}", 400}),
    [](const auto& info) { return std::string(info.param.nom); });

// The accepted side of the same checks. 404 is the sign of success here, because only the handler
// can say that a code is unknown; a check that refused would give 415, 403 or 400.
TEST_F(Routage, MemeOrigineEtCorpsJsonAcceptes) {
    Requete requete;
    requete.methode = "POST";
    requete.chemin = "/api/wifi/rejoindre";
    // The type is compared without regard to case, and a space before the parameters does no harm.
    requete.type_contenu = "Application/JSON ; charset=utf-8";
    requete.origine = "http://192.168.1.20:47820";
    requete.hote = "192.168.1.20:47820";
    // 63 arrays inside the outer object make 64 levels, which still pass.
    requete.corps = R"({"code":)" + std::string(63, '[') + std::string(63, ']') + "}";
    EXPECT_EQ(router(*runtime, requete).statut, 404);  // reached the handler: unknown code
    requete.origine = "http://[::1]:47820";
    requete.hote = "[::1]:47820";
    EXPECT_EQ(router(*runtime, requete).statut, 404);
    // With no Origin the Host alone decides, and `localhost` is accepted beside the address
    // literals.
    requete.origine.clear();
    requete.hote = "localhost:47820";
    EXPECT_EQ(router(*runtime, requete).statut, 404);
}

// Follows three logouts through a blocked write: the first holds the writer, the next two queue up
// behind it, then all are released together.
TEST_F(Routage, EcritureDuFichierHorsDuVerrouEtAvantLaReponse) {
    std::promise<void> liberer;
    // Shared so that any number of writes can wait on it; once the promise is set, later writes
    // pass straight through.
    std::shared_future<void> libre = liberer.get_future().share();
    std::atomic<int> ecritures{0};
    // Replaced before the first request, while no other thread uses the writer. It captures this
    // test's locals by reference, so the requests that write must finish before the test returns,
    // which the three `get` calls ensure.
    runtime->etat.ecrivain->ecrire = [&](const std::string&, const std::string&) {
        ++ecritures;
        libre.wait();
        return true;
    };
    auto deconnexion = std::async(std::launch::async, [&] { return demander("POST", "/api/wifi/logout"); });
    // Polls for at most 500 times 10 ms, about five seconds, until the first logout is inside the
    // write.
    for (int i = 0; i < 500 && ecritures == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ecritures, 1);
    // The disk is slow: others are answered meanwhile, but not the change until its write ends.
    EXPECT_EQ(demander("GET", "/api/wifi/info").statut, 200);
    auto deuxieme = std::async(std::launch::async, [&] { return demander("POST", "/api/wifi/logout"); });
    auto troisieme = std::async(std::launch::async, [&] { return demander("POST", "/api/wifi/logout"); });
    // Waits until all three changes have been handed to the writer. Released earlier, a late
    // logout could miss the shared write and need a third one.
    for (int i = 0; i < 500 && runtime->etat.ecrivain->dernier_confie() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A zero wait only asks for the state: the first logout must still be unanswered while its
    // write is blocked.
    EXPECT_EQ(deconnexion.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    liberer.set_value();
    EXPECT_EQ(deconnexion.get().statut, 200);
    EXPECT_EQ(deuxieme.get().statut, 200);
    EXPECT_EQ(troisieme.get().statut, 200);
    // The two that waited together were covered by one write.
    EXPECT_EQ(ecritures, 2);
}

// The cases pin down what counts as a fingerprint: exactly eight letters, digits, `-` or `_` after
// a hyphen and before the extension, in a file directly under `assets`. `DQ0mRnb-` fits with its
// final hyphen; `abc` is too short, `123456789` too long, and `+` is not allowed.
TEST_F(Routage, FichiersAEmpreinteGardesUnAnLesAutresJamais) {
    const auto dist = dossier.chemin() / "dist";
    std::filesystem::create_directories(dist / "assets" / "sous");
    for (const char* nom : {"index-pnWLMusG.js", "pdfmake-DQ0mRnb-.js", "index-tgy_dAnS.css", "court-abc.js",
                            "sans-empreinte.js", "neuf-123456789.js", "index-pnWL+usG.js"})
        std::ofstream(dist / "assets" / nom) << "x";
    // The same name one folder deeper and at the root: the place counts as well as the name.
    std::ofstream(dist / "assets" / "sous" / "index-pnWLMusG.js") << "x";
    std::ofstream(dist / "index-pnWLMusG.js") << "x";
    // 31536000 seconds are 365 days of 86400.
    const std::string an = "public, max-age=31536000, immutable";
    const std::pair<std::string, std::string> cas[] = {
        {"/assets/index-pnWLMusG.js", an},
        {"/assets/pdfmake-DQ0mRnb-.js", an},
        {"/assets/index-tgy_dAnS.css", an},
        {"/assets/court-abc.js", "no-store"},
        {"/assets/sans-empreinte.js", "no-store"},
        {"/assets/neuf-123456789.js", "no-store"},
        {"/assets/index-pnWL+usG.js", "no-store"},
        {"/assets/sous/index-pnWLMusG.js", "no-store"},
        {"/index-pnWLMusG.js", "no-store"},
        {"/essai-lan.txt", "no-store"},
        {"/", "no-store"},
        {"/assets/absent-pnWLMusG.js", "no-store"},
    };
    for (const auto& [chemin, attendu] : cas) {
        const auto reponse = demander("GET", chemin);
        EXPECT_EQ(reponse.cache_controle, attendu) << chemin;
        // The absent file has a well-formed fingerprint, yet its 404 must be `no-store`, or a
        // browser could keep the failure for a year.
        EXPECT_EQ(reponse.statut, chemin == "/assets/absent-pnWLMusG.js" ? 404 : 200) << chemin;
    }
}

// The marker goes before each closing head tag, not just the first. Without such a tag it goes in
// front of the text, so an empty page becomes the marker alone.
TEST(MarquagePage, AvantChaqueFinDeTeteOuEnTete) {
    const std::pair<std::string, std::string> cas[] = {
        {"<html><head><title>x</title></head><body></body></html>",
         "<html><head><title>x</title>" + marqueur + "</head><body></body></html>"},
        {"a</head>b</head>", "a" + marqueur + "</head>b" + marqueur + "</head>"},
        {"<p>sans tete</p>", marqueur + "<p>sans tete</p>"},
        {"", marqueur}};
    for (const auto& [page, attendu] : cas) EXPECT_EQ(marquer_page(page), attendu);
}

}  // namespace
}  // namespace vantro::lan
