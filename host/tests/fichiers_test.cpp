/*
 * Follows a folder name, a file name and Base64 text until they become a file on disk.
 * Parameterised tables first pin the pure functions: name cleaning, the Windows name rules and
 * decoding. The Enregistrement_ tests then call enregistrer under a temporary root and look at
 * both its answer and the files left behind. The paths they expect come from the same cleaning
 * rules as the tables, so a change to those rules has to be carried into both halves.
 */
#include "pont/fichiers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dossier_temporaire.h"

namespace fs = std::filesystem;
using namespace vantro::fichiers;

namespace {

using vantro::essai::lire_fichier;

// The stream is a temporary, so it is flushed and closed at the end of its statement and the file
// can be read as soon as this returns. The parent folder must already exist. The content is handed
// back so that a test can keep it as the expected value.
std::string ecrire(const fs::path& p, const std::string& contenu) {
    std::ofstream(p, std::ios::binary) << contenu;
    return contenu;
}

// defaut is the name to fall back on when cleaning leaves nothing usable; in those rows attendu
// equals defaut.
struct CasNom {
    std::string entree;
    std::string defaut;
    std::string attendu;
};

class NettoyageNom : public ::testing::TestWithParam<CasNom> {};

TEST_P(NettoyageNom, DonneUnNomSur) {
    EXPECT_EQ(nettoyer_nom(GetParam().entree, GetParam().defaut), GetParam().attendu);
}

// pdf is the fallback for a file name and app the one for a folder name.
// LesNomsHostilesRestentDansLeDossier spells both out as "document-vantro.pdf" and "VANTRO", so
// changing either constant breaks that test.
const std::string pdf(nom_par_defaut);
const std::string app(dossier_par_defaut);

// The rows fit one order of work: put "_" for each character outside the allowed set, trim the
// ends, then take the default if the result is empty or still holds "..". "Reçu loyer.pdf" gives
// one "_" because the two UTF-8 bytes of "ç" count as one character. "..." is trimmed to nothing,
// while "a..b.pdf" keeps its inner dots, and both end as the default.
INSTANTIATE_TEST_SUITE_P(
    Cas, NettoyageNom,
    ::testing::Values(CasNom{"../../x.pdf", pdf, pdf},  // ".._.._x.pdf", then "_.._x.pdf": still holds ".."
                      CasNom{".rapport.", pdf, "rapport"}, CasNom{"Reçu loyer.pdf", pdf, "Re_u loyer.pdf"},
                      CasNom{"", app, app}, CasNom{"VANTRO Logivo Pro", app, "VANTRO Logivo Pro"},
                      CasNom{"  facture 12.pdf  ", pdf, "facture 12.pdf"}, CasNom{"...", pdf, pdf},
                      CasNom{"   ", app, app}, CasNom{"a..b.pdf", pdf, pdf},
                      CasNom{"a/b\\c.pdf", pdf, "a_b_c.pdf"}, CasNom{"/etc/passwd", pdf, "_etc_passwd"},
                      CasNom{"Été à Brazza.csv", pdf, "_t_ _ Brazza.csv"},
                      CasNom{"\xF0\x9F\x98\x80.pdf", pdf, "_.pdf"},  // one emoji, one "_"
                      CasNom{"\xFF\xFEx.pdf", pdf, "__x.pdf"},       // malformed bytes count one each
                      CasNom{"a\tb\nc.pdf", pdf, "a_b_c.pdf"},
                      CasNom{"x;rm -rf $HOME.pdf", pdf, "x_rm -rf _HOME.pdf"}, CasNom{"..", app, app},
                      CasNom{".", app, app}));

// Names that Windows treats apart: device names in any case and with any extension, trailing dots and
// spaces (Windows drops them), backslashes (its separator), drive colons and non-ASCII letters.
const std::string peripherique_windows =
#ifdef _WIN32
    "_";
#else
    "";
#endif

// Windows drops a name's trailing dots and spaces itself: the name is cut there, so it is the name written.
const std::string fin_windows =
#ifdef _WIN32
    "rapport.pdf";
#else
    "rapport.pdf. . ";
#endif

// Makes the same call as NettoyageNom, but some expected values depend on the system the test is
// built for, through peripherique_windows and fin_windows.
class NomsWindows : public ::testing::TestWithParam<CasNom> {};

TEST_P(NomsWindows, RestentDesFichiers) {
    const auto& [entree, defaut, attendu] = GetParam();
    EXPECT_EQ(nettoyer_nom(entree, defaut), attendu) << entree;
}

// "aux." loses its dot on every system and gains the "_" on Windows alone. "COM0", "com10" and
// "CONSOLE" merely resemble device names and stay as they are. Outside Windows, "rapport.pdf. . ."
// loses just its last dot: spaces are trimmed before dots, once each, so the space this uncovers
// remains.
INSTANTIATE_TEST_SUITE_P(
    Cas, NomsWindows,
    ::testing::Values(CasNom{"CON", pdf, peripherique_windows + "CON"},
                      CasNom{"nul.pdf", pdf, peripherique_windows + "nul.pdf"},
                      CasNom{"Com1.tar.gz", pdf, peripherique_windows + "Com1.tar.gz"},
                      CasNom{"lpt9 .csv", pdf, peripherique_windows + "lpt9 .csv"},
                      CasNom{"aux.", pdf, peripherique_windows + "aux"}, CasNom{"COM0.pdf", pdf, "COM0.pdf"},
                      CasNom{"CONSOLE.pdf", pdf, "CONSOLE.pdf"}, CasNom{"com10.pdf", pdf, "com10.pdf"},
                      CasNom{"rapport.pdf. . .", pdf, fin_windows},
                      CasNom{"C:\\Windows\\system32\\x.dll", pdf, "C__Windows_system32_x.dll"},
                      CasNom{"..\\..\\x.pdf", pdf, pdf},
                      CasNom{"\\\\serveur\\partage", app, "__serveur_partage"},
                      CasNom{"Quittance Noël Zoé.pdf", pdf, "Quittance No_l Zo_.pdf"},
                      CasNom{"fichier.pdf:flux", pdf, "fichier.pdf_flux"}));

TEST(NomReserve, SeulsLesPeripheriquesSontPrefixes) {
    // What counts is the part before the first dot, in any case: "NUL.tar.gz" is prefixed. The
    // braces hold C strings, so the loop variable has to be a std::string for "_" + nom to
    // compile.
    for (const std::string nom :
         {"CON", "prn.txt", "Aux", "NUL.tar.gz", "COM1", "com9.pdf", "LPT1", "lpt5.csv"})
        EXPECT_EQ(sans_nom_reserve(nom), "_" + nom) << nom;
    // Near misses come back unchanged: a digit outside 1 to 9, two digits, no digit, or a device
    // name used as the extension. "_CON" is among them, so a name already prefixed does not gain a
    // second "_".
    for (const std::string nom :
         {"CONS", "COM", "LPT0", "COM10", "_CON", "x.con", "nulle.pdf", "rapport.pdf"})
        EXPECT_EQ(sans_nom_reserve(nom), nom) << nom;
}

// The Windows rule on its own, whatever the system running the tests.
TEST(NomPourWindows, CoupeLaFinPuisPrefixeLesPeripheriques) {
    // "nul ." loses its dot and its space, then gets the prefix. ". ." is cut down to an empty
    // string: no default name is put in here, so a caller has to be ready for an empty result.
    const std::pair<std::string, std::string> cas[] = {{"rapport.pdf. . .", "rapport.pdf"},
                                                       {"aux.", "_aux"},
                                                       {"nul .", "_nul"},
                                                       {"CON.txt", "_CON.txt"},
                                                       {"a b", "a b"},
                                                       {". .", ""},
                                                       {"", ""}};
    for (const auto& [nom, attendu] : cas) EXPECT_EQ(nom_pour_windows(nom), attendu) << nom;
}

// attendu holds raw bytes, not text, and may contain NUL.
struct CasBase64 {
    std::string entree;
    std::string attendu;
};

class DecodageBase64 : public ::testing::TestWithParam<CasBase64> {};

TEST_P(DecodageBase64, DecodeLeContenu) {
    auto octets = decoder_base64(GetParam().entree);
    // ASSERT rather than EXPECT: it leaves the test before the empty optional would be
    // dereferenced.
    ASSERT_TRUE(octets.has_value());
    EXPECT_EQ(*octets, GetParam().attendu);
}

// Decoding ends at the first "=", so the "***" after it is ignored although "*" is refused
// elsewhere. Padding may be missing: "QUI" carries 18 bits, which give the two bytes "AB" and drop
// two bits. Space, tab, form feed, CR and LF are skipped.
INSTANTIATE_TEST_SUITE_P(Cas, DecodageBase64,
                         ::testing::Values(CasBase64{"QUJD", "ABC"}, CasBase64{"QUJD\r\nREVG", "ABCDEF"},
                                           CasBase64{"QUJD=xyz", "ABC"}, CasBase64{"QUJD=***", "ABC"},
                                           CasBase64{"QUI=", "AB"}, CasBase64{"QUI", "AB"},
                                           CasBase64{"QQ==", "A"},
                                           CasBase64{"QUJDR", "ABC"},  // six bits left over: dropped
                                           CasBase64{" Q U\tJ\fD ", "ABC"}, CasBase64{"", ""},
                                           CasBase64{"/+/+", "\xFF\xEF\xFE"},
                                           CasBase64{"AAEC", std::string("\x00\x01\x02", 3)}));

class Base64Invalide : public ::testing::TestWithParam<std::string> {};

TEST_P(Base64Invalide, EstRefuse) { EXPECT_FALSE(decoder_base64(GetParam()).has_value()); }

// One bad character refuses the whole text, even after a valid group. Vertical tab is not among
// the skipped blanks, and the URL alphabet's "-" and "_" are not accepted. The length 4 keeps the
// NUL in the string; without it the row would shrink to "QU".
INSTANTIATE_TEST_SUITE_P(Cas, Base64Invalide,
                         ::testing::Values("QU*D", "QUJD\vREVG", "QUJD-_", "QUJDé", std::string("QU\0D", 4),
                                           "QUJD.REVG"));

// Documents does not exist when a test starts. Tests that need something in it create it first,
// and UnBase64InvalideNEcritRien takes its absence as proof that nothing was made.
class Enregistrement_ : public vantro::essai::EnvironnementTemporaire {
  protected:
    fs::path base() const { return racine / "Documents"; }

    // The variant holds the written path on success and a French message on failure. The three
    // strings are passed by position, so swapping two of them would still compile.
    std::variant<fs::path, std::string> enregistrer_(const std::string& dossier, const std::string& nom,
                                                     const std::string& base64) {
        return enregistrer({dossier, nom, base64}, base());
    }

    // Every regular file under the temporary root, so a test can see that nothing landed elsewhere.
    std::vector<fs::path> fichiers() const {
        // Sorted because directory iteration has no fixed order and tests compare the whole list.
        // Links are counted even when their target is missing; folders are not listed.
        std::vector<fs::path> tous;
        for (const auto& e : fs::recursive_directory_iterator(racine))
            if (e.is_regular_file() || e.is_symlink()) tous.push_back(e.path());
        std::sort(tous.begin(), tous.end());
        return tous;
    }
};

TEST_F(Enregistrement_, EcritLesOctetsEtRepondLeChemin) {
    auto resultat = enregistrer_("VANTRO Logivo Pro", "Reçu loyer.pdf", "QUJD\r\nREVG");
    // The message after << is evaluated only when the assertion fails, so std::get<std::string>
    // does not throw on a successful save.
    ASSERT_TRUE(std::holds_alternative<fs::path>(resultat)) << std::get<std::string>(resultat);
    const fs::path attendu = base() / "VANTRO Logivo Pro" / "Re_u loyer.pdf";
    EXPECT_EQ(std::get<fs::path>(resultat), attendu);
    EXPECT_EQ(lire_fichier(attendu), "ABCDEF");
    EXPECT_EQ(fichiers(), std::vector<fs::path>{attendu});
}

TEST_F(Enregistrement_, LesNomsHostilesRestentDansLeDossier) {
    for (const auto& [dossier, nom] : std::vector<std::pair<std::string, std::string>>{
             {"../../etc", "../../x.pdf"}, {"/tmp", "/etc/passwd"}, {"..", ".."}, {"a/../..", "~/.bashrc"}}) {
        auto resultat = enregistrer_(dossier, nom, "QUJD");
        ASSERT_TRUE(std::holds_alternative<fs::path>(resultat)) << dossier << " " << nom;
        const auto chemin = std::get<fs::path>(resultat);
        // Two levels up from the file must be base(): exactly one folder and one file name were
        // added, whatever separators the input had.
        EXPECT_EQ(chemin.parent_path().parent_path(), base()) << chemin;
    }
    // Looks at the whole temporary tree, not just at the returned paths, so a stray file beside
    // Documents would show.
    for (const auto& f : fichiers()) EXPECT_EQ(f.parent_path().parent_path(), base()) << f;
    // "../../etc" becomes ".._.._etc", then "_.._etc", which still holds "..", hence the default
    // folder. The pair of ".." ends at this same path and overwrites the file with the same bytes.
    EXPECT_EQ(lire_fichier(base() / "VANTRO" / "document-vantro.pdf"), "ABC");
    EXPECT_EQ(lire_fichier(base() / "_tmp" / "_etc_passwd"), "ABC");
}

TEST_F(Enregistrement_, RemplaceUnFichierExistantSansResteTemporaire) {
    ASSERT_TRUE(std::holds_alternative<fs::path>(enregistrer_("VANTRO", "a.csv", "QUJD")));
    auto resultat = enregistrer_("VANTRO", "a.csv", "REVG");
    ASSERT_TRUE(std::holds_alternative<fs::path>(resultat));
    EXPECT_EQ(lire_fichier(std::get<fs::path>(resultat)), "DEF");
    // A single entry shows that the second save neither left a temporary file nor chose another
    // name.
    EXPECT_EQ(fichiers(), std::vector<fs::path>{base() / "VANTRO" / "a.csv"});
}

#ifndef _WIN32
// The link itself must be replaced by a regular file; writing through it would change dehors.txt,
// which lies outside Documents. Left out on Windows, where creating a link may need a special
// right.
TEST_F(Enregistrement_, RemplaceUnLienSansEcrireAUtreBout) {
    fs::create_directories(base() / "VANTRO");
    const auto dehors = ecrire(racine / "dehors.txt", "intact");
    fs::create_symlink(racine / "dehors.txt", base() / "VANTRO" / "a.pdf");
    auto resultat = enregistrer_("VANTRO", "a.pdf", "QUJD");
    ASSERT_TRUE(std::holds_alternative<fs::path>(resultat));
    EXPECT_EQ(lire_fichier(racine / "dehors.txt"), dehors);
    EXPECT_FALSE(fs::is_symlink(base() / "VANTRO" / "a.pdf"));
    EXPECT_EQ(lire_fichier(base() / "VANTRO" / "a.pdf"), "ABC");
}

#endif

TEST_F(Enregistrement_, UnBase64InvalideNEcritRien) {
    auto resultat = enregistrer_("VANTRO", "a.pdf", "QU*D");
    ASSERT_TRUE(std::holds_alternative<std::string>(resultat));
    EXPECT_EQ(std::get<std::string>(resultat), "Caractère base64 invalide");
    // The content must be decoded before any folder is created, otherwise a refused save would
    // leave Documents behind.
    EXPECT_FALSE(fs::exists(base()));
}

TEST_F(Enregistrement_, DossierImpossibleACreer) {
    fs::create_directories(base());
    // A regular file already holds the folder's name, which makes creating the folder fail.
    ecrire(base() / "VANTRO", "un fichier, pas un dossier");
    auto resultat = enregistrer_("VANTRO", "a.pdf", "QUJD");
    ASSERT_TRUE(std::holds_alternative<std::string>(resultat));
    const auto& message = std::get<std::string>(resultat);
    EXPECT_TRUE(message.starts_with("Création dossier impossible : ")) << message;
    // The system's reason must follow the prefix; its wording varies between systems, so only its
    // presence is tested.
    EXPECT_GT(message.size(), std::string("Création dossier impossible : ").size());
}

TEST_F(Enregistrement_, EcritureImpossibleLaisseLeDossier) {
    fs::create_directories(base() / "VANTRO" / "a.pdf");  // a folder where the file should go
    auto resultat = enregistrer_("VANTRO", "a.pdf", "QUJD");
    ASSERT_TRUE(std::holds_alternative<std::string>(resultat));
    EXPECT_TRUE(std::get<std::string>(resultat).starts_with("Écriture fichier impossible : "))
        << std::get<std::string>(resultat);
    EXPECT_TRUE(fs::is_directory(base() / "VANTRO"));
    // The blocking a.pdf is a folder and is not listed, so an empty list means the failed save
    // left no temporary file.
    EXPECT_TRUE(fichiers().empty());
}

}  // namespace
