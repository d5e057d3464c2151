#include "pont/enregistrement_morceaux.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <vector>

#include "dossier_temporaire.h"
#include "pont/fichiers.h"

namespace fs = std::filesystem;
using namespace vantro::fichiers;

namespace {

using vantro::essai::lire_fichier;

class EnMorceaux : public vantro::essai::EnvironnementTemporaire {
  protected:
    fs::path base() const { return racine / "Documents"; }
    fs::path cible() const { return base() / "VANTRO" / "sauvegarde.json"; }

    std::string ouvrir_(const std::string& nom = "sauvegarde.json") {
        auto ouvert = enregistrements.ouvrir("VANTRO", nom, base());
        if (auto* erreur = std::get_if<std::string>(&ouvert)) ADD_FAILURE() << *erreur;
        auto* o = std::get_if<EnregistrementsEnMorceaux::Ouvert>(&ouvert);
        return o ? o->jeton : std::string();
    }

    // Every regular file under the temporary root: a temporary file left behind shows here.
    std::vector<fs::path> fichiers() const {
        std::vector<fs::path> tous;
        for (const auto& e : fs::recursive_directory_iterator(racine))
            if (e.is_regular_file()) tous.push_back(e.path());
        std::sort(tous.begin(), tous.end());
        return tous;
    }

    // An earlier save at the destination, which must stay whole until a save in pieces succeeds.
    void ancienne_sauvegarde() {
        fs::create_directories(cible().parent_path());
        std::ofstream(cible(), std::ios::binary) << "ancienne";
    }

    EnregistrementsEnMorceaux enregistrements;
};

// "QUJD" "REVG" "R0g=": the pieces land in the order sent, and only the last step replaces the old file.
TEST_F(EnMorceaux, AjouteDansLOrdrePuisRemplaceLaCibleEnUneFois) {
    ancienne_sauvegarde();
    const auto jeton = ouvrir_();
    ASSERT_EQ(jeton.size(), 32u);
    for (const char* morceau : {"QUJD", "REVG", "R0g="}) {
        EXPECT_EQ(enregistrements.ajouter(jeton, morceau), std::nullopt) << morceau;
        EXPECT_EQ(lire_fichier(cible()), "ancienne");
    }
    const auto fin = enregistrements.terminer(jeton);
    ASSERT_TRUE(std::holds_alternative<fs::path>(fin)) << std::get<std::string>(fin);
    EXPECT_EQ(std::get<fs::path>(fin), cible());
    EXPECT_EQ(lire_fichier(cible()), "ABCDEFGH");
    EXPECT_EQ(fichiers(), std::vector<fs::path>{cible()});
    // The handle ended with the save: a second finish, a late piece or a cancel are refused.
    EXPECT_EQ(std::get<std::string>(enregistrements.terminer(jeton)), message_enregistrement_inconnu);
    EXPECT_EQ(enregistrements.ajouter(jeton, "QUJD"), std::string(message_enregistrement_inconnu));
    EXPECT_EQ(enregistrements.annuler(jeton), std::string(message_enregistrement_inconnu));
    EXPECT_EQ(lire_fichier(cible()), "ABCDEFGH");
}

TEST_F(EnMorceaux, UnFichierVideSeTermineAussi) {
    const auto jeton = ouvrir_();
    ASSERT_TRUE(std::holds_alternative<fs::path>(enregistrements.terminer(jeton)));
    EXPECT_EQ(lire_fichier(cible()), "");
}

// The names follow the single save's rules: cleaned, and inside the chosen folder.
TEST_F(EnMorceaux, LesNomsHostilesRestentDansLeDossier) {
    auto ouvert = enregistrements.ouvrir("../../etc", "../../passwd", base());
    ASSERT_TRUE(std::holds_alternative<EnregistrementsEnMorceaux::Ouvert>(ouvert));
    const auto fin = enregistrements.terminer(std::get<EnregistrementsEnMorceaux::Ouvert>(ouvert).jeton);
    ASSERT_TRUE(std::holds_alternative<fs::path>(fin));
    EXPECT_EQ(std::get<fs::path>(fin), base() / "VANTRO" / nom_par_defaut);
}

TEST_F(EnMorceaux, UnJetonInconnuEstRefuseSansRienToucher) {
    ancienne_sauvegarde();
    const auto jeton = ouvrir_();
    ASSERT_EQ(enregistrements.ajouter(jeton, "QUJD"), std::nullopt);
    for (const std::string& inconnu : {std::string(), std::string(32, '0'), jeton.substr(1), jeton + "0"}) {
        EXPECT_EQ(enregistrements.ajouter(inconnu, "QUJD"), std::string(message_enregistrement_inconnu));
        EXPECT_EQ(std::get<std::string>(enregistrements.terminer(inconnu)), message_enregistrement_inconnu);
        EXPECT_EQ(enregistrements.annuler(inconnu), std::string(message_enregistrement_inconnu));
    }
    // The save that was open goes on, unharmed.
    ASSERT_EQ(enregistrements.ajouter(jeton, "REVG"), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<fs::path>(enregistrements.terminer(jeton)));
    EXPECT_EQ(lire_fichier(cible()), "ABCDEF");
}

TEST_F(EnMorceaux, AnnulerNeLaisseRienEtGardeLAncienFichier) {
    ancienne_sauvegarde();
    const auto jeton = ouvrir_();
    ASSERT_EQ(enregistrements.ajouter(jeton, "QUJD"), std::nullopt);
    EXPECT_EQ(fichiers().size(), 2u);  // the old file and the temporary one
    EXPECT_EQ(enregistrements.annuler(jeton), std::nullopt);
    EXPECT_EQ(fichiers(), std::vector<fs::path>{cible()});
    EXPECT_EQ(lire_fichier(cible()), "ancienne");
    EXPECT_EQ(std::get<std::string>(enregistrements.terminer(jeton)), message_enregistrement_inconnu);
}

// A piece that cannot be written ends the save: its temporary file goes, the old file stays, and the
// page cannot finish it afterwards.
TEST_F(EnMorceaux, UnMorceauRefuseAnnuleLEnregistrement) {
    const std::string trop_grand((taille_max_morceau / 3 + 1) * 4, 'A');
    const std::pair<std::string, std::string> cas[] = {
        {"QU*D", "Caractère base64 invalide : enregistrement annulé."},
        {trop_grand, std::string(message_morceau_trop_grand)},
    };
    ancienne_sauvegarde();
    for (const auto& [morceau, message] : cas) {
        const auto jeton = ouvrir_();
        ASSERT_EQ(enregistrements.ajouter(jeton, "QUJD"), std::nullopt);
        EXPECT_EQ(enregistrements.ajouter(jeton, morceau), message);
        EXPECT_EQ(fichiers(), std::vector<fs::path>{cible()}) << message;
        EXPECT_EQ(lire_fichier(cible()), "ancienne");
        EXPECT_EQ(std::get<std::string>(enregistrements.terminer(jeton)), message_enregistrement_inconnu);
    }
}

// The largest piece allowed is taken whole.
TEST_F(EnMorceaux, UnMorceauDeTailleMaximaleEstAccepte) {
    const auto jeton = ouvrir_();
    const std::string morceau(taille_max_morceau / 3 * 4, 'A');  // 3 zero bytes per 4 characters
    ASSERT_EQ(enregistrements.ajouter(jeton, morceau), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<fs::path>(enregistrements.terminer(jeton)));
    EXPECT_EQ(fs::file_size(cible()), taille_max_morceau / 3 * 3);
}

#ifndef _WIN32
// The system refuses a write (here: the process's file size limit, as a full disk would): the save ends
// with the system's reason, and nothing half-written is left.
TEST_F(EnMorceaux, UneEcritureImpossibleNeLaisseRienDeMoitie) {
    ancienne_sauvegarde();
    const auto jeton = ouvrir_();
    ASSERT_EQ(enregistrements.ajouter(jeton, "QUJD"), std::nullopt);
    rlimit avant{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &avant), 0);
    auto* signal_avant = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = avant;
    limite.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    const auto erreur = enregistrements.ajouter(jeton, "REVG");
    ::setrlimit(RLIMIT_FSIZE, &avant);
    std::signal(SIGXFSZ, signal_avant);
    ASSERT_TRUE(erreur.has_value());
    EXPECT_TRUE(erreur->starts_with("Écriture fichier impossible : ")) << *erreur;
    EXPECT_EQ(fichiers(), std::vector<fs::path>{cible()});
    EXPECT_EQ(lire_fichier(cible()), "ancienne");
    EXPECT_EQ(std::get<std::string>(enregistrements.terminer(jeton)), message_enregistrement_inconnu);
}
#endif

// The last step itself fails (a folder stands where the file goes): the folder stays, no temporary file.
TEST_F(EnMorceaux, UnRemplacementImpossibleNeLaisseRien) {
    fs::create_directories(cible());
    const auto jeton = ouvrir_();
    ASSERT_EQ(enregistrements.ajouter(jeton, "QUJD"), std::nullopt);
    const auto fin = enregistrements.terminer(jeton);
    ASSERT_TRUE(std::holds_alternative<std::string>(fin));
    EXPECT_TRUE(std::get<std::string>(fin).starts_with("Écriture fichier impossible : "))
        << std::get<std::string>(fin);
    EXPECT_TRUE(fs::is_directory(cible()));
    EXPECT_TRUE(fichiers().empty());
}

// Saves a reloaded page left open: one too many ends the one idle longest; the host's end ends them all.
TEST_F(EnMorceaux, LesEnregistrementsDelaissesNeRestentPas) {
    std::vector<std::string> jetons;
    {
        EnregistrementsEnMorceaux locaux;
        for (std::size_t i = 0; i < max_enregistrements_ouverts; ++i) {
            std::string nom = "f";  // built in steps: GCC 12 warns wrongly on "f" + a temporary
            nom += std::to_string(i) + ".json";
            auto ouvert = locaux.ouvrir("VANTRO", nom, base());
            jetons.push_back(std::get<EnregistrementsEnMorceaux::Ouvert>(ouvert).jeton);
        }
        ASSERT_EQ(locaux.ajouter(jetons[0], "QUJD"), std::nullopt);  // now the second is the idlest
        EXPECT_EQ(fichiers().size(), max_enregistrements_ouverts);
        auto de_plus = locaux.ouvrir("VANTRO", "de-plus.json", base());
        ASSERT_TRUE(std::holds_alternative<EnregistrementsEnMorceaux::Ouvert>(de_plus));
        EXPECT_EQ(fichiers().size(), max_enregistrements_ouverts);
        EXPECT_EQ(locaux.ajouter(jetons[1], "QUJD"), std::string(message_enregistrement_inconnu));
        EXPECT_EQ(locaux.ajouter(jetons[0], "REVG"), std::nullopt);
    }
    EXPECT_TRUE(fichiers().empty());
}

}  // namespace
