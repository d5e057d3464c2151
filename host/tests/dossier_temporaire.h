// A temporary folder standing for HOME and the XDG folders, removed after each test; the environment is
// restored so tests never touch the user's files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace vantro::essai {

inline std::string lire_fichier(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class EnvironnementTemporaire : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string modele = (std::filesystem::temp_directory_path() / "vantro-essai-XXXXXX").string();
        ASSERT_NE(::mkdtemp(modele.data()), nullptr);
        racine = modele;
        definir("HOME", (racine / "maison").string());
        definir("XDG_DOCUMENTS_DIR", std::nullopt);
        definir("XDG_DATA_HOME", std::nullopt);
    }

    void TearDown() override {
        for (const auto& [nom, valeur] : sauvegarde_) {
            if (valeur)
                ::setenv(nom.c_str(), valeur->c_str(), 1);
            else
                ::unsetenv(nom.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(racine, ec);
    }

    void definir(const std::string& nom, const std::optional<std::string>& valeur) {
        if (!sauvegarde_.count(nom)) {
            const char* avant = std::getenv(nom.c_str());
            sauvegarde_[nom] = avant ? std::optional<std::string>(avant) : std::nullopt;
        }
        if (valeur)
            ::setenv(nom.c_str(), valeur->c_str(), 1);
        else
            ::unsetenv(nom.c_str());
    }

    std::filesystem::path racine;

  private:
    std::map<std::string, std::optional<std::string>> sauvegarde_;
};

}  // namespace vantro::essai
