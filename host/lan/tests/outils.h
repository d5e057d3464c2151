// Small fixtures shared by the LAN server's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "etat.h"
#include "http.h"

namespace vantro::lan::essais {

// A folder removed with its content at the end of the test.
class DossierTemporaire {
  public:
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    const std::filesystem::path& chemin() const { return chemin_; }
    std::string fichier(const std::string& nom) const { return (chemin_ / nom).string(); }

  private:
    std::filesystem::path chemin_;
};

inline constexpr std::int64_t instant_depart = 1760000000000;  // 2025-10-09T08:53:20.000Z

// PIN and password digests stand in for the PBKDF2 texts that browsers send.
inline const std::string pin_alice = std::string(64, 'a');
inline const std::string mdp_alice = std::string(64, 'b');

// A snapshot with one account per role, an inactive one, one at its first access and a few invitations.
json snapshot_exemple();

// A state that has applied the example snapshot, with a clock the test moves and a file in `dossier`.
struct EtatEssai {
    explicit EtatEssai(const DossierTemporaire& dossier);
    EtatServeur etat;
    std::int64_t maintenant = instant_depart;
};

json corps_json(const ReponseHttp& reponse);

// A request body as the router hands it to the handlers.
json lu(std::string_view corps);

inline const std::string client = "127.0.0.1";

// Tests that work on the example state.
class AvecEtat : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    EtatEssai essai{dossier};
    EtatServeur& etat = essai.etat;

    // A session for an existing, active account with the example secrets; answers its token.
    std::string connecter(const std::string& identifiant);
};

std::string lire_texte(const std::string& chemin);

}  // namespace vantro::lan::essais
