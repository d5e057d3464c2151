/*
 * Checks the native commands from call to effect: a call enters through the registry, or as JSON
 * text through the bridge, and the test then looks at the answer, the files on disk and the
 * targets given to the opener. The main fixture ties the commands to a temporary home and to an
 * opener that only records. The protocol cases need neither, as they fill a small registry of
 * their own. The last group calls the real platform functions and, outside Windows, steers them
 * through environment variables that the base fixture restores.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "dossier_temporaire.h"
#include "plateforme.h"
#include "pont/commandes_natives.h"
#include "pont/liens.h"
#include "pont/protocole.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using vantro::essai::lire_fichier;

// The commands with a recording stand-in for the desktop opener.
class Commandes : public vantro::essai::EnvironnementTemporaire {
  protected:
    // The base class must run first, since it creates racine and points HOME into it. The opener
    // captures the fixture and reads its members at each call, so a test can still choose a
    // failure after this setup.
    void SetUp() override {
        EnvironnementTemporaire::SetUp();
        vantro::Systeme systeme{dossier_documents(), [this](const std::string& cible) {
                                    // Recorded before answering, so a refused opening is listed
                                    // too.
                                    ouvertures.push_back(cible);
                                    return echec_ouverture;
                                }};
        vantro::enregistrer_commandes_natives(registre, systeme);
    }

#ifdef _WIN32
    // Windows takes the documents folder from the user's profile, not from the environment: the fixture's
    // own folder stands for it.
    std::function<fs::path()> dossier_documents() {
        return [this] { return racine / "maison" / "Documents"; };
    }
#else
    // The real lookup is used here: it follows the HOME set by the base fixture and so ends in
    // racine/maison/Documents.
    std::function<fs::path()> dossier_documents() { return vantro::plateforme::dossier_documents; }
#endif

    vantro::RegistreCommandes registre;
    std::vector<std::string> ouvertures;
    // Empty means that the opener succeeds; a text is the reason it gives for failing.
    std::optional<std::string> echec_ouverture;
};

// "QUJD" is Base64 for "ABC". A folder name with spaces and a file name with dashes must both come
// through the cleaning unchanged.
TEST_F(Commandes, EnregistreDansLesDocumentsDuDossierPersonnel) {
    auto r = registre.appeler("enregistrer_fichier_local", {{"dossierApp", "VANTRO Logivo Pro"},
                                                            {"nomFichier", "module1-12-12-2026.csv"},
                                                            {"contenuBase64", "QUJD"},
                                                            {"ouvrirApres", false}});
    ASSERT_TRUE(r.ok) << r.erreur;
    const fs::path attendu = racine / "maison" / "Documents" / "VANTRO Logivo Pro" / "module1-12-12-2026.csv";
    EXPECT_EQ(r.valeur, vantro::plateforme::texte_utf8(attendu));
    EXPECT_EQ(lire_fichier(attendu), "ABC");
    EXPECT_TRUE(ouvertures.empty());
}

// Once the file is written the save counts as done: the opener's failure changes neither the
// answer nor the path. No folder is given either, so the default one is used.
TEST_F(Commandes, OuvreApresEnregistrementEtIgnoreUnEchecDuLecteur) {
    echec_ouverture = "No such file or directory";
    auto r = registre.appeler("enregistrer_fichier_local",
                              {{"nomFichier", "a.pdf"}, {"contenuBase64", "QUJD"}, {"ouvrirApres", true}});
    ASSERT_TRUE(r.ok) << r.erreur;
    // The opener must receive the very text that the page gets as its answer.
    EXPECT_EQ(ouvertures, std::vector<std::string>{r.valeur.get<std::string>()});
    EXPECT_EQ(r.valeur, vantro::plateforme::texte_utf8(racine / "maison" / "Documents" / "VANTRO" / "a.pdf"));
}

// The "*" makes decoding fail, and the missing Documents folder shows that nothing is created on
// disk for content that cannot be decoded.
TEST_F(Commandes, ErreurDEnregistrementRendueCommeTexte) {
    auto r =
        registre.appeler("enregistrer_fichier_local", {{"nomFichier", "a.pdf"}, {"contenuBase64", "QU*D"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Caractère base64 invalide");
    EXPECT_FALSE(fs::exists(racine / "maison" / "Documents"));
}

TEST_F(Commandes, ArgumentsManquantsOuMalTypesPrennentLesDefauts) {
    // No arguments, values of the wrong type, and arguments that are not an object at all. The
    // content is absent each time, which counts as an empty file and not as an error. All three
    // rounds write the same path, so the later ones also replace an existing file.
    for (const json& args :
         {json::object(), json{{"dossierApp", 12}, {"nomFichier", nullptr}}, json::array()}) {
        auto r = registre.appeler("enregistrer_fichier_local", args);
        ASSERT_TRUE(r.ok) << r.erreur;
        EXPECT_EQ(r.valeur, vantro::plateforme::texte_utf8(racine / "maison" / "Documents" / "VANTRO" /
                                                           "document-vantro.pdf"));
    }
}

// A documents folder with accents ("Zoé") comes back as UTF-8 text and the file lands under it, on Windows
// through wide-character paths.
TEST_F(Commandes, DossierAccentueRenduEnUtf8) {
    // A separate registry is needed because the fixture's commands are already tied to its own
    // documents folder.
    vantro::RegistreCommandes accentue;
    // The name goes through chemin_utf8 because on Windows a path built from a narrow string is
    // not read as UTF-8.
    const fs::path documents = racine / vantro::plateforme::chemin_utf8("Zoé Ngoma") / "Documents";
    vantro::enregistrer_commandes_natives(
        accentue,
        {[documents] { return documents; }, [](const std::string&) { return std::optional<std::string>(); }});
    auto r = accentue.appeler("enregistrer_fichier_local",
                              {{"nomFichier", "reçu.pdf"}, {"contenuBase64", "QUJD"}});
    ASSERT_TRUE(r.ok) << r.erreur;
    const std::string texte = r.valeur.get<std::string>();
    EXPECT_NE(texte.find("Zoé Ngoma"), std::string::npos) << texte;
    // The "ç" takes two bytes in UTF-8 but gives a single "_", as the cleaning counts characters.
    // The folder above keeps its accent, since only the names sent by the page are cleaned.
    EXPECT_TRUE(texte.ends_with("re_u.pdf")) << texte;
    EXPECT_EQ(lire_fichier(documents / "VANTRO" / "re_u.pdf"), "ABC");
    // The returned text must convert back to the same path, or the page could not name the file
    // again.
    EXPECT_EQ(vantro::plateforme::chemin_utf8(texte), documents / "VANTRO" / "re_u.pdf");
}

// The save in pieces, as the page's bridge calls it: same destination as the single save, opened afterwards
// on request; a finished or unknown handle is refused in French.
TEST_F(Commandes, EnregistreEnMorceauxParLePont) {
    // Sends each call as JSON text and parses the answer, so the handle and the pieces cross the
    // same conversions as calls posted by the page.
    const auto appel = [this](const std::string& nom, const json& args) {
        return json::parse(vantro::traiter_appel(registre, json{{"nom", nom}, {"args", args}}.dump()));
    };
    const json debut = appel("debuter_enregistrement_local",
                             {{"dossierApp", "VANTRO Logivo Pro"}, {"nomFichier", "sauvegarde-vantro.json"}});
    ASSERT_EQ(debut["ok"], true) << debut;
    // Kept as a JSON value and sent back untouched, as the test needs to know nothing of its form.
    const json jeton = debut["valeur"];
    // The two pieces decode to "ABC" and "DEF"; each is answered by a success with a null value.
    for (const char* morceau : {"QUJD", "REVG"})
        EXPECT_EQ(appel("ajouter_morceau_local", {{"jeton", jeton}, {"contenuBase64", morceau}}),
                  (json{{"ok", true}, {"valeur", nullptr}}));
    const json fin = appel("terminer_enregistrement_local", {{"jeton", jeton}, {"ouvrirApres", true}});
    const fs::path attendu = racine / "maison" / "Documents" / "VANTRO Logivo Pro" / "sauvegarde-vantro.json";
    EXPECT_EQ(fin, (json{{"ok", true}, {"valeur", vantro::plateforme::texte_utf8(attendu)}}));
    EXPECT_EQ(lire_fichier(attendu), "ABCDEF");
    EXPECT_EQ(ouvertures, std::vector<std::string>{vantro::plateforme::texte_utf8(attendu)});

    const std::string inconnu =
        "Enregistrement inconnu, terminé ou annulé : recommencez l'enregistrement du fichier.";
    // The first three calls reuse the handle that has just finished, and the last sends none at
    // all: a missing handle is answered like an unknown one.
    for (const auto& [nom, args] : std::vector<std::pair<std::string, json>>{
             {"terminer_enregistrement_local", {{"jeton", jeton}}},
             {"ajouter_morceau_local", {{"jeton", jeton}, {"contenuBase64", "QUJD"}}},
             {"annuler_enregistrement_local", {{"jeton", jeton}}},
             {"ajouter_morceau_local", json::object()}})
        EXPECT_EQ(appel(nom, args), (json{{"ok", false}, {"erreur", inconnu}})) << nom;
    // The late piece must not have been added to the finished file.
    EXPECT_EQ(lire_fichier(attendu), "ABCDEF");
}

TEST_F(Commandes, LienAutoriseConfieAuBureau) {
    const std::string url = "https://wa.me/242065000000?text=Bonjour";
    auto r = registre.appeler("ouvrir_url_externe", {{"url", url}});
    ASSERT_TRUE(r.ok) << r.erreur;
    // Success carries no value; the recorded link, identical to the one sent, is the only proof of
    // the opening.
    EXPECT_TRUE(r.valeur.is_null());
    EXPECT_EQ(ouvertures, std::vector<std::string>{url});
}

TEST_F(Commandes, LienRefuseNOuvreRien) {
    // In turn: the wrong scheme, a host that merely begins like an allowed one, a script link, and
    // no link. The second case is why an allowed prefix has to reach past the end of the host
    // name.
    for (const json& args : {json{{"url", "http://wa.me/242"}}, json{{"url", "https://wa.me.evil.com/"}},
                             json{{"url", "javascript:alert(1)"}}, json::object()}) {
        auto r = registre.appeler("ouvrir_url_externe", args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erreur, vantro::liens::message_lien_refuse);
    }
    EXPECT_TRUE(ouvertures.empty());
}

// Here the opening is the whole request, so its failure becomes the answer, with the opener's
// reason after a fixed French text; after a save it is ignored.
TEST_F(Commandes, EchecDuLecteurPourUnLien) {
    echec_ouverture = "Permission denied";
    auto r = registre.appeler("ouvrir_url_externe", {{"url", "https://vantro-logivo.com/"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Ouverture externe impossible : Permission denied");
}

// What the page's script receives for what it posts.
struct CasAppel {
    // Raw text as posted, so that a case can also hold something that is not JSON.
    std::string message;
    json reponse;
};
class ProtocoleDuPont : public ::testing::TestWithParam<CasAppel> {};
// The three commands cover a value handed back, a success without a value, and a refusal.
TEST_P(ProtocoleDuPont, RepondEnJson) {
    vantro::RegistreCommandes registre;
    registre.enregistrer("echo", [](const json& args) { return vantro::Reponse::succes(args); });
    registre.enregistrer("rien", [](const json&) { return vantro::Reponse::succes(); });
    // A lone 0xC3 opens a two-byte UTF-8 sequence that never ends. The answer must still be valid
    // JSON, so the byte comes out as U+FFFD, written EF BF BD in the expected case.
    registre.enregistrer("refus", [](const json&) { return vantro::Reponse::echec("Non : \xC3"); });
    // Parsed before comparing, so key order and spacing do not matter.
    EXPECT_EQ(json::parse(vantro::traiter_appel(registre, GetParam().message)), GetParam().reponse);
}
// Absent arguments and the array [1] both reach the command as an empty object. An unknown command
// is named in its error, while empty text, broken JSON, a name that is not a string and a
// top-level array share one message.
INSTANTIATE_TEST_SUITE_P(
    Cas, ProtocoleDuPont,
    ::testing::Values(
        CasAppel{R"({"nom":"echo","args":{"a":"é"}})", {{"ok", true}, {"valeur", {{"a", "é"}}}}},
        CasAppel{R"({"nom":"echo"})", {{"ok", true}, {"valeur", json::object()}}},
        CasAppel{R"({"nom":"echo","args":[1]})", {{"ok", true}, {"valeur", json::object()}}},
        CasAppel{R"({"nom":"rien","args":{}})", {{"ok", true}, {"valeur", nullptr}}},
        CasAppel{R"({"nom":"refus"})", {{"ok", false}, {"erreur", "Non : \xEF\xBF\xBD"}}},
        CasAppel{R"({"nom":"absente"})", {{"ok", false}, {"erreur", "Commande inconnue : absente"}}},
        CasAppel{"", {{"ok", false}, {"erreur", "Appel invalide."}}},
        CasAppel{"{pas du json", {{"ok", false}, {"erreur", "Appel invalide."}}},
        CasAppel{R"({"nom":12})", {{"ok", false}, {"erreur", "Appel invalide."}}},
        CasAppel{R"(["echo"])", {{"ok", false}, {"erreur", "Appel invalide."}}}));

class Plateforme : public vantro::essai::EnvironnementTemporaire {};

#ifdef _WIN32

// The known folders of the running user (the build's own wine prefix under test): absolute, distinct, and
// the local data one is VANTRO's own.
TEST_F(Plateforme, DossiersConnusDuProfil) {
    const auto documents = vantro::plateforme::dossier_documents();
    const auto donnees = vantro::plateforme::dossier_donnees_locales();
    EXPECT_TRUE(documents.is_absolute()) << documents;
    EXPECT_TRUE(donnees.is_absolute()) << donnees;
    EXPECT_EQ(donnees.filename(), "VANTRO");
    // Compared with the parent, because the last part of the data folder is the application's own.
    EXPECT_NE(documents, donnees.parent_path());
}

// The shell refuses a file that does not exist and the answer says why, instead of starting anything.
TEST_F(Plateforme, OuvreurSansCible) {
    const auto erreur =
        vantro::plateforme::ouvrir_externe(vantro::plateforme::texte_utf8(racine / "absent.pdf"));
    ASSERT_TRUE(erreur.has_value());
    EXPECT_FALSE(erreur->empty());
}

#else

// Shows the order of choice: XDG_DOCUMENTS_DIR when set, else Documents under HOME, else the
// system's temporary folder when neither variable exists.
TEST_F(Plateforme, DossierDesDocuments) {
    EXPECT_EQ(vantro::plateforme::dossier_documents(), racine / "maison" / "Documents");
    definir("XDG_DOCUMENTS_DIR", (racine / "Mes documents").string());
    EXPECT_EQ(vantro::plateforme::dossier_documents(), racine / "Mes documents");
    definir("XDG_DOCUMENTS_DIR", std::nullopt);
    definir("HOME", std::nullopt);
    EXPECT_EQ(vantro::plateforme::dossier_documents(), fs::temp_directory_path());
}

// XDG_DATA_HOME replaces only the .local/share part; the application's folder is added in both
// cases.
TEST_F(Plateforme, DossierDesDonneesLocales) {
    EXPECT_EQ(vantro::plateforme::dossier_donnees_locales(),
              racine / "maison" / ".local" / "share" / "VANTRO");
    definir("XDG_DATA_HOME", (racine / "donnees").string());
    EXPECT_EQ(vantro::plateforme::dossier_donnees_locales(), racine / "donnees" / "VANTRO");
}

// The real opener gets the link as one argument (nothing in it reaches a shell) and none of the host's
// descriptors.
TEST_F(Plateforme, LOuvreurRecoitUnSeulArgumentSansShellNiDescripteur) {
    const fs::path bin = racine / "bin";
    fs::create_directories(bin);
    const fs::path trace = racine / "trace.txt";
    // The script writes here and then renames, so once trace.txt exists its content is complete
    // and the waiting loop cannot read half of it.
    const fs::path brouillon = racine / "trace.tmp";
    {
        std::ofstream f(bin / "xdg-open");
        // The script tests whether the descriptor number given in the environment is open in its
        // own process, then records its argument count, its first argument and that result.
        f << "#!/bin/sh\nif [ -e /proc/$$/fd/$VANTRO_ESSAI_FD ]; then fd=herite; else fd=ferme; fi\n"
          << "printf '%s|%s|%s' \"$#\" \"$1\" \"$fd\" > \"" << brouillon.string() << "\"\n"
          << "mv \"" << brouillon.string() << "\" \"" << trace.string() << "\"\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The script's folder comes first so that it is found before an installed xdg-open; the others
    // are needed for mv.
    definir("PATH", bin.string() + ":/usr/bin:/bin");
    const int descripteur = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    // Numbers 0 to 2 are the standard streams, which a child normally has open, so the check would
    // mean nothing with one of them.
    ASSERT_GE(descripteur, 3);
    definir("VANTRO_ESSAI_FD", std::to_string(descripteur));

    // A shell would split this at ";" and "&", expand ${IFS} to white space and create the file
    // "pirate"; passed as a plain argument it stays one string.
    const std::string url = "https://wa.me/1?text=a;touch${IFS}" + (racine / "pirate").string() + "&b=$(id)";
    EXPECT_EQ(vantro::plateforme::ouvrir_externe(url), std::nullopt);
    // The script may still be running when the call returns, so its result is awaited for at most
    // 200 times 25 ms, about 5 seconds.
    for (int i = 0; i < 200 && !fs::exists(trace); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ::close(descripteur);
    EXPECT_EQ(lire_fichier(trace), "1|" + url + "|ferme");
    EXPECT_FALSE(fs::exists(racine / "pirate"));
}

// PATH names a folder that was never created, so no opener can be found; the caller must get a
// reason, not a silent success.
TEST_F(Plateforme, OuvreurAbsent) {
    definir("PATH", (racine / "vide").string());
    const auto erreur = vantro::plateforme::ouvrir_externe("https://wa.me/1");
    ASSERT_TRUE(erreur.has_value());
    EXPECT_FALSE(erreur->empty());
}

#endif

}  // namespace
