#include "routeur.h"

#include <gtest/gtest.h>

#include <fstream>

#include "commandes_wifi.h"
#include "outils.h"

namespace vantro::lan {
namespace {

const std::string marqueur = R"(<meta name="vantro-wifi-host" content="1" />)";

class Routage : public ::testing::Test {
  protected:
    essais::DossierTemporaire dossier;
    std::shared_ptr<WifiRuntime> runtime;

    void SetUp() override {
        const auto dist = dossier.chemin() / "dist";
        std::filesystem::create_directories(dist / "sous");
        std::filesystem::create_directories(dist / "dossier.d");
        std::ofstream(dist / "essai-lan.txt") << "contenu";
        std::ofstream(dist / "sous" / "Style-Essai.CSS") << "body{}";
        std::ofstream(dossier.chemin() / "secret.txt") << "secret";
        runtime =
            creer_runtime({dossier.fichier("wifi_state.json"), "127.0.0.1", "127.0.0.1", dist.string()});
    }

    ReponseHttp demander(const std::string& methode, const std::string& chemin) {
        Requete requete;
        requete.methode = methode;
        requete.chemin = chemin;
        return router(*runtime, requete);
    }
};

struct CasRoute {
    const char* methode;
    std::string chemin;
    int statut;
    std::string type;
    std::string corps;  // "PAGE": the marked application page
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasRoute& cas, std::ostream* sortie) { *sortie << cas.methode << ' ' << cas.chemin; }

class Routes : public Routage, public ::testing::WithParamInterface<CasRoute> {};

TEST_P(Routes, Repond) {
    const auto& cas = GetParam();
    const auto reponse = demander(cas.methode, cas.chemin);
    EXPECT_EQ(reponse.statut, cas.statut) << cas.methode << " " << cas.chemin;
    EXPECT_EQ(reponse.type_contenu, cas.type);
    if (cas.corps == "PAGE") {
        EXPECT_NE(reponse.corps_complet().find(marqueur + "</head>"), std::string::npos);
    } else {
        EXPECT_EQ(reponse.corps_complet(), cas.corps);
    }
}

const std::string html = "text/html; charset=utf-8";

INSTANTIATE_TEST_SUITE_P(
    Cas, Routes,
    ::testing::Values(CasRoute{"OPTIONS", "/api/wifi/login", 204, "text/plain", ""},
                      CasRoute{"POST", "/api/wifi/info", 405, "text/plain", "Method Not Allowed"},
                      CasRoute{"POST", "/api/wifi/snapshot", 405, "text/plain", "Method Not Allowed"},
                      CasRoute{"PUT", "/", 405, "text/plain", "Method Not Allowed"},
                      CasRoute{"DELETE", "/api/wifi/mutate", 405, "text/plain", "Method Not Allowed"},
                      CasRoute{"GET", "/", 200, html, "PAGE"}, CasRoute{"HEAD", "/", 200, html, "PAGE"},
                      CasRoute{"GET", "/equipe", 200, html, "PAGE"},
                      CasRoute{"GET", "/api/wifi/login", 200, html, "PAGE"},
                      CasRoute{"GET", "/rejoindre-equipe", 200, html, "PAGE"},
                      CasRoute{"GET", "/rejoindre-equipe/lien.v2", 200, html, "PAGE"},
                      CasRoute{"GET", "/essai-lan.txt", 200, "application/octet-stream", "contenu"},
                      CasRoute{"HEAD", "//sous/Style-Essai.CSS", 200, "text/css; charset=utf-8", "body{}"},
                      CasRoute{"GET", "/assets/absent.js", 404, "text/plain", "Not Found"},
                      CasRoute{"GET", "/a/../b.js", 404, "text/plain", "Not Found"},
                      CasRoute{"GET", "/../secret.txt", 404, "text/plain", "Not Found"},
                      CasRoute{"GET", "/dossier.d", 404, "text/plain", "Not Found"},
                      CasRoute{"GET", std::string("/essai-lan.txt\0.js", 18), 404, "text/plain",
                               "Not Found"}));

TEST_F(Routage, ApiSousLeVerrouAvecSonTypeJson) {
    const auto reponse = demander("GET", "/api/wifi/info");
    EXPECT_EQ(reponse.statut, 200);
    EXPECT_EQ(reponse.type_contenu, "application/json; charset=utf-8");
    EXPECT_EQ(essais::corps_json(reponse)["mode_principal"], true);
    EXPECT_EQ(demander("GET", "/api/wifi/snapshot").statut, 401);
    EXPECT_EQ(demander("POST", "/api/wifi/logout").corps, R"({"ok":true})");
}

TEST(MarquagePage, AvantChaqueFinDeTeteOuEnTete) {
    const std::pair<std::string, std::string> cas[] = {
        {"<html><head><title>x</title></head><body></body></html>",
         "<html><head><title>x</title>" + marqueur + "</head><body></body></html>"},
        {"a</head>b</head>", "a" + marqueur + "</head>b" + marqueur + "</head>"},
        {"<p>sans tete</p>", marqueur + "<p>sans tete</p>"},
        {"", marqueur}};
    for (const auto& [page, attendu] : cas) EXPECT_EQ(marquer_page(page), attendu);
}

TEST(TypeContenu, ParExtensionSansCasse) {
    const std::pair<const char*, const char*> cas[] = {{"index.html", "text/html; charset=utf-8"},
                                                       {"a.JS", "application/javascript; charset=utf-8"},
                                                       {"m.mjs", "application/javascript; charset=utf-8"},
                                                       {"s.css", "text/css; charset=utf-8"},
                                                       {"i.svg", "image/svg+xml"},
                                                       {"i.png", "image/png"},
                                                       {"i.jpg", "image/jpeg"},
                                                       {"i.jpeg", "image/jpeg"},
                                                       {"d.json", "application/json; charset=utf-8"},
                                                       {"f.woff2", "font/woff2"},
                                                       {"favicon.ico", "image/x-icon"},
                                                       {"x.pdf", "application/octet-stream"},
                                                       {".js", "application/javascript; charset=utf-8"},
                                                       {"sans-extension", "application/octet-stream"}};
    for (const auto& [nom, type] : cas) EXPECT_EQ(type_contenu(nom), type) << nom;
}

}  // namespace
}  // namespace vantro::lan
