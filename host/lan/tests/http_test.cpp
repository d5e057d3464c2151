/*
 * Tests the HTTP layer without a socket. Requests are read through a LecteurOctets callback, which
 * the tests replace with functions that serve a text in pieces, fail, or record how far reading
 * has gone. lire_requete collects the header block, then the announced body, and returns no value
 * when the headers cannot be used; analyser_entetes, lire_longueur_contenu and parametre_requete
 * are also checked directly. Responses go the other way, from a ReponseHttp to the exact bytes
 * sent.
 */
#include "http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vantro::lan {
namespace {

// Feeds the reader from a text, `morceau` bytes at a time; then the stream ends.
LecteurOctets lecteur(const std::string& flux, std::size_t morceau = taille_lecture) {
    // The position lives behind a shared pointer so that copies of the callback go on from the
    // same place, and so that the lambda can advance it without being mutable. The text is
    // captured by value because callers pass temporaries.
    auto position = std::make_shared<std::size_t>(0);
    return [flux, morceau, position](char* tampon, std::size_t taille) -> long {
        // Once the text is used up n is 0, which the reader takes as the end of the stream.
        const std::size_t n = std::min({taille, morceau, flux.size() - *position});
        std::memcpy(tampon, flux.data() + *position, n);
        *position += n;
        return static_cast<long>(n);
    };
}

struct CasRequete {
    const char* nom;
    std::string brut;
    bool lue;
    // The empty defaults let a case that must be refused stop after `lue`; its remaining fields
    // are not compared.
    std::string methode{}, chemin{}, requete{}, jeton{}, corps{};
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasRequete& cas, std::ostream* sortie) { *sortie << cas.nom; }

class LectureRequete : public ::testing::TestWithParam<CasRequete> {};

TEST_P(LectureRequete, DonneLesChampsAttendus) {
    const auto& cas = GetParam();
    // Reading one byte at a time cuts the end-of-headers marker at each possible point, and seven
    // bytes makes the cuts fall at irregular places. The outcome must not depend on how the bytes
    // arrive.
    for (std::size_t morceau : {std::size_t{1}, std::size_t{7}, taille_lecture}) {
        const auto requete = lire_requete(lecteur(cas.brut, morceau));
        ASSERT_EQ(requete.has_value(), cas.lue) << "morceaux de " << morceau;
        // Reached without a value only when the case expects a refusal, since the ASSERT above has
        // already compared the two.
        if (!requete) continue;
        EXPECT_EQ(requete->methode, cas.methode);
        EXPECT_EQ(requete->chemin, cas.chemin);
        EXPECT_EQ(requete->requete, cas.requete);
        EXPECT_EQ(requete->jeton, cas.jeton);
        EXPECT_EQ(requete->corps, cas.corps);
    }
}

// Ends the last header line and adds the empty line that closes the block, so the cases write no
// line ending after their last header.
const std::string fin = "\r\n\r\n";

// Case names become test names, so they are limited to letters, digits and underscores. In the
// path, "%20" and "+" become spaces, malformed escapes such as "%zz" stay as written and the byte
// FF is replaced by U+FFFD, while the query stays undecoded. An unusable Content-Length counts as
// 0 and the request is still accepted with an empty body. Of two lengths 5 and 2 the last wins and
// the body is "ab". A later Basic header does not erase a bearer token already found.
INSTANTIATE_TEST_SUITE_P(
    Cas, LectureRequete,
    ::testing::Values(
        CasRequete{"simple", "GET / HTTP/1.1\r\nHost: x" + fin, true, "GET", "/", "", "", ""},
        CasRequete{"methode_minuscule", "get /a HTTP/1.1" + fin, true, "GET", "/a", "", "", ""},
        CasRequete{"mots_en_trop_ignores", "POST  /p   HTTP/1.1 extra" + fin, true, "POST", "/p", "", "", ""},
        CasRequete{"sans_fin_entetes", "GET / HTTP/1.1\r\nHost: x\r\n", false},
        CasRequete{"flux_vide", "", false}, CasRequete{"ligne_incomplete", "GET" + fin, false},
        CasRequete{"requete_et_pourcent", "GET /a%20b+c%zz%4?x=1&y HTTP/1.1" + fin, true, "GET",
                   "/a b c%zz%4", "x=1&y", "", ""},
        CasRequete{"utf8_invalide_remplace", "GET /%C3%A9%FF HTTP/1.1" + fin, true, "GET",
                   "/\xC3\xA9\xEF\xBF\xBD", "", "", ""},
        CasRequete{"sans_content_length_corps_vide", "POST /x HTTP/1.1" + fin + "reste", true, "POST", "/x",
                   "", "", ""},
        CasRequete{"corps_coupe_a_la_longueur", "POST /x HTTP/1.1\r\nContent-Length: 3" + fin + "abcdef",
                   true, "POST", "/x", "", "", "abc"},
        CasRequete{"corps_plus_court_qu_annonce", "POST /x HTTP/1.1\r\nContent-Length: 10" + fin + "abc",
                   true, "POST", "/x", "", "", "abc"},
        CasRequete{"longueur_signe_plus", "POST /x HTTP/1.1\r\ncontent-length: +3" + fin + "abcdef", true,
                   "POST", "/x", "", "", "abc"},
        CasRequete{"longueur_negative", "POST /x HTTP/1.1\r\nContent-Length: -5" + fin + "abcdef", true,
                   "POST", "/x", "", "", ""},
        CasRequete{"longueur_avec_lettre", "POST /x HTTP/1.1\r\nContent-Length: 12a" + fin + "abcdef", true,
                   "POST", "/x", "", "", ""},
        CasRequete{"longueur_signe_seul", "POST /x HTTP/1.1\r\nContent-Length: +" + fin + "abcdef", true,
                   "POST", "/x", "", "", ""},
        CasRequete{"derniere_longueur_gagne",
                   "POST /x HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 2" + fin + "abcdef", true,
                   "POST", "/x", "", "", "ab"},
        CasRequete{"porteur_espaces", "GET / HTTP/1.1\r\nAuthorization: Bearer  abc " + fin, true, "GET", "/",
                   "", "abc", ""},
        CasRequete{"porteur_b_minuscule", "GET / HTTP/1.1\r\nauthorization: bearer xyz" + fin, true, "GET",
                   "/", "", "xyz", ""},
        CasRequete{"porteur_majuscules_refuse", "GET / HTTP/1.1\r\nAuthorization: BEARER abc" + fin, true,
                   "GET", "/", "", "", ""},
        CasRequete{"basic_refuse", "GET / HTTP/1.1\r\nAuthorization: Basic abc" + fin, true, "GET", "/", "",
                   "", ""},
        CasRequete{"basic_apres_porteur_garde_le_jeton",
                   "GET / HTTP/1.1\r\nAuthorization: Bearer t1\r\nAuthorization: Basic x" + fin, true, "GET",
                   "/", "", "t1", ""},
        CasRequete{"ligne_sans_deux_points_ignoree",
                   "GET / HTTP/1.1\r\nn'importe quoi\r\nAuthorization: Bearer j" + fin, true, "GET", "/", "",
                   "j", ""},
        CasRequete{"fins_de_ligne_nues", "GET /n HTTP/1.1\nAuthorization: Bearer k\n\r\n\r\n", true, "GET",
                   "/n", "", "k", ""}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(LectureEntetes, TypeOrigineEtHoteGardesTelsQuels) {
    // Header names are matched whatever their case, and the spaces around a value are removed, as
    // the padded host shows.
    const auto requete = analyser_entetes(
        "POST /api/wifi/login HTTP/1.1\r\nhost:  192.168.1.20:47820 \r\nContent-Type: text/plain\r\n"
        "CONTENT-TYPE: application/json; charset=utf-8\r\nOrigin: http://192.168.1.20:47820\r\n\r\n");
    ASSERT_TRUE(requete.has_value());
    EXPECT_EQ(requete->type_contenu, "application/json; charset=utf-8");  // the last one wins
    EXPECT_EQ(requete->origine, "http://192.168.1.20:47820");
    EXPECT_EQ(requete->hote, "192.168.1.20:47820");
    EXPECT_EQ(requete->adresse_client, "");  // the connection fills it in, never a header
}

TEST(LectureEntetes, SignaleLaFinDesEntetesAvantDeLireLeCorps) {
    // This starting value remains if the callback is never called, so that failure cannot be
    // mistaken for a wrong position.
    std::string lu_a_ce_moment = "jamais";
    std::string flux = "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
    std::size_t position = 0;
    // Serves one byte per call whatever room is offered, so `position` stops exactly at the end of
    // the headers. A larger read would already have taken part of the body.
    const LecteurOctets lire = [&](char* tampon, std::size_t) -> long {
        if (position >= flux.size()) return 0;
        tampon[0] = flux[position++];
        return 1;
    };
    const auto requete = lire_requete(lire, [&] { lu_a_ce_moment = flux.substr(0, position); });
    ASSERT_TRUE(requete.has_value());
    EXPECT_EQ(lu_a_ce_moment, "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(requete->corps, "abc");
}

TEST(LectureRequete, EntetesTropGrandsFermesSansReponse) {
    // The block is refused with or without its end marker, so the refusal comes from the size and
    // not from the stream stopping early.
    const std::string enorme = "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a');
    EXPECT_FALSE(lire_requete(lecteur(enorme)).has_value());
    EXPECT_FALSE(lire_requete(lecteur(enorme + fin)).has_value());
    // Just under the limit the block is still accepted.
    const std::string juste = "GET / HTTP/1.1\r\nX: " + std::string(65000, 'a') + fin;
    EXPECT_TRUE(lire_requete(lecteur(juste)).has_value());
}

TEST(LectureRequete, LongueurPlafonnee) {
    // The stream holds 1000 bytes more than the maximum and the header announces more still, so
    // only the cap can explain the size obtained. The request is accepted with its body cut, not
    // refused.
    const std::string corps(taille_max_corps + 1000, 'z');
    const auto requete = lire_requete(lecteur("POST /x HTTP/1.1\r\nContent-Length: 20000000" + fin + corps));
    ASSERT_TRUE(requete.has_value());
    EXPECT_EQ(requete->longueur_contenu, taille_max_corps);
    EXPECT_EQ(requete->corps.size(), taille_max_corps);
}

TEST(LectureRequete, EchecDeLectureAvantLaFinDesEntetes) {
    // A negative count reports a read error, as opposed to 0 for the end of the stream.
    const LecteurOctets en_panne = [](char*, std::size_t) -> long { return -1; };
    EXPECT_FALSE(lire_requete(en_panne).has_value());
}

TEST(LongueurContenu, ValeursLimites) {
    // A number too large for the body limit is lowered to it as long as it fits in 64 bits:
    // 18446744073709551615 is the largest such value. One more overflows and gives 0, like text
    // that is not a plain number. A leading plus is accepted, a leading space is not.
    const std::pair<const char*, std::uint64_t> cas[] = {{"0", 0},
                                                         {"42", 42},
                                                         {"+42", 42},
                                                         {"", 0},
                                                         {" 1", 0},
                                                         {"16777217", taille_max_corps},
                                                         {"18446744073709551615", taille_max_corps},
                                                         {"18446744073709551616", 0},
                                                         {"1e3", 0}};
    for (const auto& [valeur, attendu] : cas) EXPECT_EQ(lire_longueur_contenu(valeur), attendu) << valeur;
}

TEST(ParametreRequete, PremiereCleGagneEtValeurDecodee) {
    // The first matching key wins and only the first "=" separates, so "a=b" survives as a value.
    // A key without a value and an absent key both give an empty text. The expected literal is
    // split after \xA9 because a hexadecimal escape would otherwise swallow the "b" that follows.
    const std::tuple<const char*, const char*, const char*> cas[] = {
        {"identifiant=Alice", "identifiant", "Alice"},
        {"a=1&identifiant=b%C3%A9b+x&identifiant=2", "identifiant",
         "b\xC3\xA9"
         "b x"},
        {"identifiant", "identifiant", ""},
        {"x=1", "identifiant", ""},
        {"%69dentifiant=1", "identifiant", ""},  // keys are compared as written
        {"", "identifiant", ""},
        {"identifiant=a=b", "identifiant", "a=b"}};
    for (const auto& [requete, cle, attendu] : cas)
        EXPECT_EQ(parametre_requete(requete, cle), attendu) << requete;
}

TEST(EcritureReponse, LigneDeStatutEtEntetesFixes) {
    EXPECT_EQ(serialiser_reponse(reponse_texte(405, "Method Not Allowed")),
              "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain\r\nContent-Length: 18\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\nMethod Not Allowed");
    // A body can come in two parts, the second shared. Content-Length must cover both: 5 bytes for
    // the start and 2 for `suite` make 7.
    ReponseHttp partagee = reponse_json_texte(200, "{\"a\":");
    partagee.suite = std::make_shared<const std::string>("1}");
    EXPECT_EQ(serialiser_reponse(partagee),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 7\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n{\"a\":1}");
    // A code with no entry of its own, such as 418, gets the reason of a server error, so the
    // status line still carries a phrase.
    const std::pair<int, const char*> raisons[] = {
        {200, "OK"},        {204, "No Content"}, {400, "Bad Request"}, {401, "Unauthorized"},
        {403, "Forbidden"}, {404, "Not Found"},  {409, "Conflict"},    {418, "Internal Server Error"}};
    for (const auto& [code, raison] : raisons) EXPECT_EQ(raison_pour(code), raison);
}

}  // namespace
}  // namespace vantro::lan
