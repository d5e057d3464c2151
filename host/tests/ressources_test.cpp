/*
 * Checks the web application embedded in the host against the dist/ folder it was built from, then
 * the choice of MIME type and the choice of resource for a URL. The tests that need the real
 * application skip themselves when it is absent. Compressed data must unpack to exactly its
 * announced size or be refused.
 */
#include "ressources/ressources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct CasMime {
    std::string chemin;
    std::string type;
};
class TypeMime : public ::testing::TestWithParam<CasMime> {};
TEST_P(TypeMime, SuitLExtension) { EXPECT_EQ(vantro::type_mime_pour(GetParam().chemin), GetParam().type); }
// The extension is matched in any case, as ".CSS" shows, and is looked for in the last segment
// alone: the dot in "/dossier.d/fichier" does not count. Unknown or missing extensions give the
// generic binary type.
INSTANTIATE_TEST_SUITE_P(Cas, TypeMime,
                         ::testing::Values(CasMime{"/index.html", "text/html; charset=utf-8"},
                                           CasMime{"/assets/index-Ab12.js", "text/javascript; charset=utf-8"},
                                           CasMime{"/assets/style.CSS", "text/css; charset=utf-8"},
                                           CasMime{"/icones/accueil.svg", "image/svg+xml"},
                                           CasMime{"/polices/Roboto-Regular.ttf", "font/ttf"},
                                           CasMime{"/medias/logos/logo.png", "image/png"},
                                           CasMime{"/sans-extension", "application/octet-stream"},
                                           CasMime{"/dossier.d/fichier", "application/octet-stream"},
                                           CasMime{"/x.inconnu", "application/octet-stream"}));

// Every file of dist/ comes back byte for byte, under its URL path, and nothing else is in the table.
TEST(RessourcesEmbarquees, RestituentDistALOctetPres) {
    const fs::path dist = VANTRO_DIST;
    std::vector<std::string> sur_disque;
    // Without the folder the list stays empty and the test is skipped below.
    if (fs::is_directory(dist))
        for (const auto& e : fs::recursive_directory_iterator(dist))
            if (e.is_regular_file())
                sur_disque.push_back("/" + fs::relative(e.path(), dist).generic_string());
    // Only this list is sorted, so the comparison also requires the embedded table to be in path
    // order.
    std::sort(sur_disque.begin(), sur_disque.end());
    if (sur_disque.empty()) GTEST_SKIP() << "dist/ absent : npm run build";

    std::vector<std::string> embarques;
    for (const auto* r : vantro::toutes_les_ressources()) embarques.emplace_back(r->chemin);
    // Stops here if the names differ, as happens when dist/ was rebuilt but the host was not.
    ASSERT_EQ(embarques, sur_disque) << "dist/ a changé depuis la construction de l'hôte";

    for (const auto* r : vantro::toutes_les_ressources()) {
        // Compares pointers: the lookup must return the table's own entry.
        ASSERT_EQ(vantro::trouver_ressource(r->chemin), r);
        EXPECT_EQ(r->type_mime, vantro::type_mime_pour(r->chemin));
        const auto contenu = vantro::decompresser(*r);
        ASSERT_TRUE(contenu.has_value()) << r->chemin;
        // The leading "/" is dropped because joining an absolute path to dist would discard dist.
        std::ifstream f(dist / std::string(r->chemin.substr(1)), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        EXPECT_EQ(*contenu, s.str()) << r->chemin;
    }
    EXPECT_NE(vantro::trouver_ressource("/index.html"), nullptr);
}

// The lookup is exact: no case folding, no default page and no resolving of "..". Turning "/" into
// the index page is left to ressource_pour_url.
TEST(RessourcesEmbarquees, CheminInconnuOuApproche) {
    for (const char* chemin : {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/../index.html", "/zzz"})
        EXPECT_EQ(vantro::trouver_ressource(chemin), nullptr) << chemin;
}

struct CasUrl {
    std::string url;
    std::string servi;  // empty: nothing
};
class ServiPourUrl : public ::testing::TestWithParam<CasUrl> {};
TEST_P(ServiPourUrl, ChoisitLaRessource) {
    if (vantro::trouver_ressource("/index.html") == nullptr) GTEST_SKIP() << "dist/ absent : npm run build";
    const auto* r = vantro::ressource_pour_url(GetParam().url);
    EXPECT_EQ(r ? std::string(r->chemin) : std::string(), GetParam().servi);
}
// An embedded path is served as it is. Otherwise a last segment without an extension gets the
// index page, and one with an extension gets nothing. "/../etc/passwd" therefore yields the index:
// it is just an unknown key ending in "passwd", never a path on disk.
INSTANTIATE_TEST_SUITE_P(
    Cas, ServiPourUrl,
    ::testing::Values(CasUrl{"/", "/index.html"}, CasUrl{"", "/index.html"},
                      CasUrl{"/index.html", "/index.html"},
                      CasUrl{"/modules/biens_immobiliers", "/index.html"},
                      CasUrl{"/dossier.v2/ecran", "/index.html"},
                      CasUrl{"/medias/logos/logo-vantro.svg", "/medias/logos/logo-vantro.svg"},
                      CasUrl{"/assets/absent.js", ""}, CasUrl{"/../etc/passwd", "/index.html"},
                      CasUrl{"/icones/", "/index.html"}));

TEST(RessourcesEmbarquees, DonneesEndommageesRefusees) {
    const unsigned char dechets[] = {0x1b, 0xff, 0x00, 0x42, 0x99, 0x13, 0x37};
    // The last two values are the number of compressed bytes and the announced unpacked size.
    const vantro::Ressource abimee{"/x.js", "text/javascript", dechets, sizeof dechets, 100};
    EXPECT_FALSE(vantro::decompresser(abimee).has_value());
    // A sound stream whose announced size is wrong is refused too, never cut or padded.
    for (const auto* r : vantro::toutes_les_ressources()) {
        // An empty resource has no smaller size to announce, so the first one with content is
        // used.
        if (r->taille == 0) continue;
        // A copy, so that the shared table entry keeps its true size.
        vantro::Ressource faussee = *r;
        faussee.taille = r->taille - 1;
        EXPECT_FALSE(vantro::decompresser(faussee).has_value()) << r->chemin;
        faussee.taille = r->taille + 1;
        EXPECT_FALSE(vantro::decompresser(faussee).has_value()) << r->chemin;
        // One real stream is enough for both wrong sizes. With an empty table the loop does
        // nothing.
        break;
    }
}

}  // namespace
