// A temporary folder standing for HOME and the XDG folders, removed after each test; the environment is
// restored so tests never touch the user's files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace vantro::essai {

// No value removes the variable. On Windows an empty string does so as well, so the two cannot be
// told apart there.
inline void changer_variable(const std::string& nom, const std::optional<std::string>& valeur) {
#ifdef _WIN32
    ::_putenv_s(nom.c_str(), valeur ? valeur->c_str() : "");
#else
    if (valeur)
        ::setenv(nom.c_str(), valeur->c_str(), 1);
    else
        ::unsetenv(nom.c_str());
#endif
}

// A new, empty folder under the temporary folder.
inline std::filesystem::path creer_dossier_temporaire() {
    std::random_device alea;
    for (;;) {
        const auto chemin = std::filesystem::temp_directory_path() /
                            ("vantro-essai-" + std::to_string(alea()) + std::to_string(alea()));
        // False means that the name already exists, so another is drawn; any other failure throws
        // and ends the loop.
        if (std::filesystem::create_directory(chemin)) return chemin;
    }
}

// A file that cannot be opened reads as an empty string, so a test expecting "" does not prove
// that the file exists.
inline std::string lire_fichier(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class EnvironnementTemporaire : public ::testing::Test {
  protected:
    void SetUp() override {
        racine = creer_dossier_temporaire();
        definir("HOME", (racine / "maison").string());
        definir("XDG_DOCUMENTS_DIR", std::nullopt);
        definir("XDG_DATA_HOME", std::nullopt);
    }

    void TearDown() override {
        for (const auto& [nom, valeur] : sauvegarde_) changer_variable(nom, valeur);
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(racine, ec);
    }

    void definir(const std::string& nom, const std::optional<std::string>& valeur) {
        // Only the first change of a variable saves its value. HOME is set in SetUp and may be
        // changed again by a test; saving twice would restore the temporary path.
        if (!sauvegarde_.count(nom)) {
            const char* avant = std::getenv(nom.c_str());
            sauvegarde_[nom] = avant ? std::optional<std::string>(avant) : std::nullopt;
        }
        changer_variable(nom, valeur);
    }

    std::filesystem::path racine;

  private:
    std::map<std::string, std::optional<std::string>> sauvegarde_;
};

}  // namespace vantro::essai
