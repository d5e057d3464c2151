/*
 * Pins which links url_autorisee lets through, and checks that the host's link constants match the
 * JSON file named by VANTRO_LIENS_JSON. Two tables hold the accepted and the refused links.
 */
#include "pont/liens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "liens_constantes.h"

using vantro::liens::url_autorisee;

namespace {

class LienAutorise : public ::testing::TestWithParam<std::string> {};
TEST_P(LienAutorise, EstAccepte) { EXPECT_TRUE(url_autorisee(GetParam())); }
INSTANTIATE_TEST_SUITE_P(Cas, LienAutorise,
                         ::testing::Values("https://wa.me/242065000000?text=Bonjour%20%C3%A9%26%0A",
                                           "https://wa.me/", "https://www.vantro-logivo.com/aide",
                                           "https://vantro-logivo.com/",
                                           "https://vantro-logivo.com/a?b=c#d"));

class LienRefuse : public ::testing::TestWithParam<std::string> {};
TEST_P(LienRefuse, EstRefuse) { EXPECT_FALSE(url_autorisee(GetParam())); }
INSTANTIATE_TEST_SUITE_P(
    Cas, LienRefuse,
    ::testing::Values("http://wa.me/242", "https://wa.me.evil.com/242", "https://wa.me", "https://wa.mex/",
                      "HTTPS://wa.me/242", "https://WA.ME/242", "https://Www.vantro-logivo.com/",
                      "https://vantro-logivo.com.evil.com/", "https://vantro-logivo.com@evil.com/",
                      "https://evil.com/https://wa.me/", "javascript:alert(1)",
                      "JavaScript://wa.me/%0Aalert(1)", "file:///etc/passwd", "vantro://app/index.html", "",
                      " https://wa.me/242", "https://wa.me/242\nhttps://evil.com/", "https://wa.me/242\r\n",
                      "https://wa.me/242 --help", "https://wa.me/242\tx",
                      std::string("https://wa.me/242\0x", 18), "https://wa.me/\x7f"));

// The host reads the same file as the page, so a link the page builds is one the host accepts.
TEST(ConstantesLiens, ViennentDuFichierPartage) {
    std::ifstream f(VANTRO_LIENS_JSON);
    ASSERT_TRUE(f) << VANTRO_LIENS_JSON;
    const auto liens = nlohmann::json::parse(f);
    // at() throws on a missing key, which fails the test. The lists are compared by index, so
    // their order in the JSON matters too.
    EXPECT_EQ(liens.at("prefixeWhatsApp").get<std::string>(), vantro::liens::prefixe_whatsapp);
    EXPECT_EQ(liens.at("prefixesEditeur").at(0).get<std::string>(), vantro::liens::prefixes_editeur[0]);
    EXPECT_EQ(liens.at("prefixesEditeur").at(1).get<std::string>(), vantro::liens::prefixes_editeur[1]);
    EXPECT_EQ(liens.at("hotesEditeur").at(0).get<std::string>(), vantro::liens::hotes_editeur[0]);
    EXPECT_EQ(liens.at("hotesEditeur").at(1).get<std::string>(), vantro::liens::hotes_editeur[1]);
    EXPECT_EQ(liens.at("numeroContact").get<std::string>(), vantro::liens::numero_contact);
    // A bare prefix must itself be an accepted link.
    for (const auto& p : liens.at("prefixesEditeur")) EXPECT_TRUE(url_autorisee(p.get<std::string>()));
    EXPECT_TRUE(url_autorisee(liens.at("prefixeWhatsApp").get<std::string>()));
}

}  // namespace
