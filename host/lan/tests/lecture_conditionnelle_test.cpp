/*
 * Tests snapshot reads that carry an entity tag or accept gzip. Fixture tests send requests
 * through lire, which chains the conditional read and the compression step, then inspect the
 * status, headers and body. A tag taken from one read is fed into the next, so the order of reads
 * and mutations matters. Two table-driven tests at the end check header parsing directly, without
 * any state.
 */
#include "lecture_conditionnelle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "api.h"
#include "outils.h"

namespace vantro::lan {
namespace {

using essais::corps_json;

// Inflates in 64 KiB pieces until zlib stops returning Z_OK. Only Z_STREAM_END counts as success:
// truncated input ends in Z_BUF_ERROR and yields the marker text, which then fails the comparison
// with the clear body.
std::string decompresser_gzip(const std::string& octets) {
    z_stream flux{};
    // Window bits 15 plus 16 make zlib accept only a gzip wrapper, so a zlib or raw deflate body
    // is rejected.
    if (inflateInit2(&flux, 15 + 16) != Z_OK) return {};
    std::string sortie;
    char morceau[65536];
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
    flux.avail_in = static_cast<uInt>(octets.size());
    int resultat = Z_OK;
    while (resultat == Z_OK) {
        flux.next_out = reinterpret_cast<Bytef*>(morceau);
        flux.avail_out = sizeof morceau;
        resultat = inflate(&flux, Z_NO_FLUSH);
        // Appended before the result is tested, because the call that returns Z_STREAM_END can
        // also deliver the last bytes.
        sortie.append(morceau, sizeof morceau - flux.avail_out);
    }
    inflateEnd(&flux);
    return resultat == Z_STREAM_END ? sortie : "gzip invalide";
}

std::string etag_de(const ReponseHttp& reponse) {
    const auto debut = reponse.entetes_sup.find("ETag: ");
    if (debut == std::string::npos) return {};
    // The 6 is the length of "ETag: ". With ETag: W/"3-ab" at offset 0, the line break is at 14,
    // so 14 - 0 - 6 keeps the 8 characters of the tag, quotes included.
    return reponse.entetes_sup.substr(debut + 6, reponse.entetes_sup.find("\r\n", debut) - debut - 6);
}

class LectureConditionnelle : public essais::AvecEtat {
  protected:
    ReponseHttp lire(const std::string& jeton, const std::string& etag = "",
                     const std::string& codages = "") {
        Requete requete;
        requete.jeton = jeton;
        requete.si_aucune_correspondance = etag;
        requete.accept_encoding = codages;
        return compresser_si_accepte(api_snapshot_conditionnel(etat, requete), requete);
    }
    // Repetitive records make the body large and easy to shrink, which the size bound in the
    // compression test depends on.
    void ajouter_grande_table() {
        json fiches = json::array();
        for (int i = 0; i < 200; ++i)
            fiches.push_back({{"id", "f" + std::to_string(i)}, {"designation", "Lot"}});
        appliquer_snapshot(etat, {{"tables", {{"biens_immobiliers", fiches}}}});
    }
};

TEST_F(LectureConditionnelle, SansEnteteLaReponseResteCelleDeLApiAvecSonEtiquette) {
    const std::string jeton = connecter("alice");
    const auto simple = api_snapshot(etat, jeton);
    const auto reponse = lire(jeton);
    EXPECT_EQ(reponse.statut, 200);
    EXPECT_EQ(reponse.corps_complet(), simple.corps_complet());
    EXPECT_EQ(reponse.cache_controle, "private, no-cache");
    EXPECT_EQ(etag_de(reponse).substr(0, 3), "W/\"");
    EXPECT_EQ(reponse.entetes_sup.find("Content-Encoding"), std::string::npos);
}

TEST_F(LectureConditionnelle, EtiquetteIdentique304PuisNouvelleApresUnChangement) {
    const std::string jeton = connecter("alice");
    const std::string etag = etag_de(lire(jeton));
    const auto inchangee = lire(jeton, etag);
    EXPECT_EQ(inchangee.statut, 304);
    EXPECT_EQ(inchangee.corps_complet(), "");
    EXPECT_EQ(etag_de(inchangee), etag);
    // A list matches when one of its tags does, here the second.
    EXPECT_EQ(lire(jeton, "\"autre\", " + etag).statut, 304);

    const auto change = api_mutate(etat, jeton,
                                   {{"type", "upsert"},
                                    {"table", "biens_immobiliers"},
                                    {"op_uuid", "op-1"},
                                    {"record", {{"id", "b3"}, {"designation", "Loft"}}}});
    ASSERT_EQ(change.statut, 200) << change.corps;
    const auto apres = lire(jeton, etag);
    EXPECT_EQ(apres.statut, 200);
    EXPECT_NE(etag_de(apres), etag);
    EXPECT_EQ(corps_json(apres)["tables"]["biens_immobiliers"].size(), 3u);
    EXPECT_EQ(lire(jeton, etag_de(apres)).statut, 304);
}

TEST_F(LectureConditionnelle, DeuxComptesNePartagentJamaisUneEtiquette) {
    const std::string alice = connecter("alice");
    const std::string gerard = connecter("gerard");
    const std::string etag_alice = etag_de(lire(alice));
    // Both accounts read the same state, yet alice's tag must not match for gerard: a 304 would
    // let a client keep the other account's body.
    const auto pour_gerard = lire(gerard, etag_alice);
    EXPECT_EQ(pour_gerard.statut, 200);
    EXPECT_EQ(corps_json(pour_gerard)["compte"]["identifiant"], "gerard");
    EXPECT_NE(etag_de(pour_gerard), etag_alice);
}

TEST_F(LectureConditionnelle, UnRefusNEstNiEtiqueteNiCompresse) {
    ajouter_grande_table();
    // The star matches any tag and gzip is accepted, so only the refusal can explain a reply with
    // neither tag nor compression.
    const auto refus = lire("inconnu", "*", "gzip");
    EXPECT_EQ(refus.statut, 401);
    EXPECT_EQ(refus.entetes_sup, "");
    EXPECT_EQ(corps_json(refus)["erreur"], "Session inconnue ou expirée.");
}

TEST_F(LectureConditionnelle, CorpsCompresseQuandLeClientAccepteGzip) {
    ajouter_grande_table();
    const std::string jeton = connecter("alice");
    const std::string clair = lire(jeton).corps_complet();
    const auto compresse = lire(jeton, "", "deflate, gzip;q=0.8");
    EXPECT_NE(compresse.entetes_sup.find("Content-Encoding: gzip\r\n"), std::string::npos);
    EXPECT_LT(compresse.corps.size(), clair.size() / 4);
    EXPECT_EQ(decompresser_gzip(compresse.corps_complet()), clair);
    EXPECT_EQ(lire(jeton, "", "gzip;q=0").corps_complet(), clair);
}

// Covers case, optional spaces, weights and the star, which stands for gzip unless its weight is
// zero. The xgzip row guards against a plain substring search.
TEST(AccepteGzip, LitLesJetonsEtLeurPoids) {
    const std::pair<const char*, bool> cas[] = {{"gzip", true},
                                                {"GZIP", true},
                                                {"deflate, br", false},
                                                {"gzip;q=0", false},
                                                {"gzip; q=0.000", false},
                                                {"gzip;q=0.5", true},
                                                {"*", true},
                                                {"", false},
                                                {"xgzip", false},
                                                {"br, *;q=0", false}};
    for (const auto& [valeur, attendu] : cas) EXPECT_EQ(accepte_gzip(valeur), attendu) << valeur;
}

// Weak comparison ignores the W/ prefix, so "3-ab" matches W/"3-ab". The quotes belong to the tag,
// hence the bare 3-ab fails.
TEST(EtagCorrespond, ComparaisonFaible) {
    const std::pair<const char*, bool> cas[] = {
        {"W/\"3-ab\"", true}, {"\"3-ab\"", true},    {"\"1\", W/\"3-ab\"", true},
        {"*", true},          {"W/\"3-ac\"", false}, {"", false},
        {"3-ab", false}};
    for (const auto& [valeur, attendu] : cas)
        EXPECT_EQ(etag_correspond(valeur, "W/\"3-ab\""), attendu) << valeur;
}

}  // namespace
}  // namespace vantro::lan
