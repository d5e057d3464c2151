// libFuzzer target: arbitrary bytes through the request reader, then as JSON bodies, queries and tokens
// through every API handler and the snapshot. Built and run by scripts/fuzz.sh.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "api.h"
#include "etat.h"
#include "http.h"

using vantro::lan::json;

namespace {

// Parsed once and shared by each run as a const reference. The invitation expires at 9000000000000
// ms, well after the clock of 1760000000000 ms set below.
const json& snapshot_fixe() {
    static const json snapshot = json::parse(R"({
      "structure": {"nomOrganisme": "SCI"},
      "comptes": [
        {"id": "c1", "identifiant": "Gerard", "role": "gestionnaire", "actif": true, "sel_hex": "00",
         "pin_hash_hex": "pp", "mot_de_passe_hash_hex": "mm", "premier_acces": false},
        {"id": "c2", "identifiant": "paul", "role": "operateur", "actif": true, "pin_hash_hex": "pp",
         "premier_acces": true}],
      "invitations": [{"code": "123456", "statut": "active", "expire_le_ms": 9000000000000,
                       "collaborateur_id": "c2"}],
      "tables": {"biens": [{"id": "b1", "version_enregistrement": 3}, {"id": "b2"}]},
      "tombstones": [{"table": "biens", "id": "b9"}]})");
    return snapshot;
}

}  // namespace

// libFuzzer calls this once before the first input, in time for chemin_fichier_etat, which turns
// to the user's data folder when fichier_etat is empty.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No state file: nothing is written outside the run.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    // Without this, donnees[0] would be read out of bounds and taille - 1 would wrap around.
    if (taille == 0) return 0;
    // The first byte sets the read size, from 1 to 97: 200 gives 1 + 200 % 97 = 7. Small reads
    // split the blank line across calls.
    const std::size_t morceau = 1 + donnees[0] % 97;
    const std::string flux(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
    std::size_t position = 0;
    const vantro::lan::LecteurOctets lire = [&](char* tampon, std::size_t max) -> long {
        // Once flux is used up n is 0, which lire_requete takes as the end of the stream.
        const std::size_t n = std::min({max, morceau, flux.size() - position});
        std::memcpy(tampon, flux.data() + position, n);
        position += n;
        return static_cast<long>(n);
    };
    const auto requete = vantro::lan::lire_requete(lire);
    // Input that does not parse as a request still serves whole as body, token and query.
    const std::string corps = requete ? requete->corps : flux;
    const std::string jeton = requete ? requete->jeton : flux;

    // A new state and a fixed clock for each input keep a failure reproducible from its bytes
    // alone.
    vantro::lan::EtatServeur etat;
    etat.horloge = [] { return std::int64_t{1760000000000}; };
    vantro::lan::appliquer_snapshot(etat, snapshot_fixe());
    const auto connexion = vantro::lan::api_login(
        etat, {{"identifiant", "gerard"}, {"pin_hash_hex", "pp"}, {"mot_de_passe_hash_hex", "mm"}},
        "127.0.0.1");
    // A login answer that is not JSON throws here and ends the run; one without a token gives an
    // empty session.
    const std::string session = json::parse(connexion.corps).value("token", "");

    std::string sortie;
    const auto garder = [&](const vantro::lan::ReponseHttp& r) {
        sortie += vantro::lan::serialiser_reponse(r);
    };
    garder(vantro::lan::api_salt(etat, requete ? requete->requete : flux));
    // As the router does: a body nested too deep is answered without reaching any handler.
    auto lu = vantro::lan::lire_corps(corps);
    if (auto* refus = std::get_if<vantro::lan::ReponseHttp>(&lu)) {
        garder(*refus);
        return 0;
    }
    const json& demande = std::get<json>(lu);
    const std::string adresse = requete ? requete->hote : "127.0.0.1";
    garder(vantro::lan::api_rejoindre(etat, demande, adresse));
    garder(vantro::lan::api_login(etat, demande, adresse));
    // Once with the token from the login, once with the one taken from the input.
    garder(vantro::lan::api_mutate(etat, session, demande));
    garder(vantro::lan::api_mutate(etat, jeton, demande));
    garder(vantro::lan::api_snapshot(etat, jeton));
    garder(vantro::lan::api_snapshot(etat, session));
    garder(vantro::lan::api_logout(etat, jeton));
    // Comes after the handlers so that they start from the fixed snapshot; the pull and the status
    // then run on whatever this arbitrary JSON left.
    vantro::lan::appliquer_snapshot(etat, demande);
    sortie += vantro::lan::compact(vantro::lan::tirer_mutations(etat));
    sortie += vantro::lan::compact(vantro::lan::statut(etat, true));
    if (requete) sortie += vantro::lan::parametre_requete(requete->requete, "identifiant");
    // Each serialised answer starts with a status line, so sortie is not empty here and the result
    // is 0.
    return sortie.empty() ? 1 : 0;
}
