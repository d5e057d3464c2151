/*
 * Turns named commands with JSON arguments into calls on one shared WifiRuntime, and their
 * outcomes into success or failure answers. The closures each hold a shared_ptr, so the runtime
 * lives as long as the registry keeps them. Port and snapshot are checked before the state is
 * reached, under runtime->verrou or through avec_etat, so a refused argument leaves it unchanged.
 */
#include "commandes_wifi.h"

#include <cstdlib>

#include "pieces.h"
#include "sessions.h"

namespace vantro::lan {
namespace {

// A missing argument and one of another type both read as empty text, so callers cannot tell them
// from an empty string.
std::string texte_argument(const nlohmann::json& arguments, const char* nom) {
    const auto it = arguments.find(nom);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

OptionsRuntime options_depuis_environnement() {
    OptionsRuntime options;
    const auto lire = [](const char* nom, std::string& cible) {
        const char* valeur = std::getenv(nom);
        // A variable set to nothing counts as unset: the default in OptionsRuntime stays.
        if (valeur != nullptr && valeur[0] != '\0') cible = valeur;
    };
    lire("VANTRO_LAN_ETAT", options.fichier_etat);
    lire("VANTRO_LAN_IP", options.ip_lan);
    lire("VANTRO_LAN_ECOUTE", options.adresse_ecoute);
    return options;
}

std::shared_ptr<WifiRuntime> creer_runtime(OptionsRuntime options) {
    return std::make_shared<WifiRuntime>(std::move(options));
}

void enregistrer_commandes_wifi(vantro::RegistreCommandes& registre, std::shared_ptr<WifiRuntime> runtime) {
    enregistrer_commandes_pieces(registre, runtime);
    registre.enregistrer("demarrer_serveur_wifi", [runtime](const nlohmann::json& arguments) {
        int port = 0;
        // An absent or null port is passed on as 0. The type is tested before get, which would
        // throw on text, and the range before narrowing to int: 65535 passes, 70000 and 8080.5 are
        // refused.
        if (const auto it = arguments.find("port"); it != arguments.end() && !it->is_null()) {
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 65535) {
                return Reponse::echec("Port Wi-Fi local invalide : " + compact(*it));
            }
            port = static_cast<int>(it->get<std::int64_t>());
        }
        auto resultat = demarrer_serveur(runtime, port, texte_argument(arguments, "snapshotJson"));
        return resultat.ok ? Reponse::succes(resultat.texte) : Reponse::echec(resultat.texte);
    });
    registre.enregistrer("arreter_serveur_wifi", [runtime](const nlohmann::json&) {
        arreter_serveur(*runtime);
        return Reponse::succes();
    });
    registre.enregistrer("etat_serveur_wifi", [runtime](const nlohmann::json&) {
        const bool actif = runtime->actif.load();
        std::lock_guard verrou(runtime->verrou);
        return Reponse::succes(compact(statut(runtime->etat, actif)));
    });
    registre.enregistrer("maj_snapshot_wifi", [runtime](const nlohmann::json& arguments) {
        const std::string texte = texte_argument(arguments, "snapshotJson");
        // Records are copied into the state: a value nested without end would overflow the stack there.
        if (json_trop_imbrique(texte, profondeur_max_snapshot)) {
            return Reponse::echec("Snapshot JSON invalide : données imbriquées sur plus de " +
                                  std::to_string(profondeur_max_snapshot) + " niveaux.");
        }
        json snapshot;
        try {
            snapshot = json::parse(texte);
        } catch (const json::parse_error& e) {
            return Reponse::echec(std::string("Snapshot JSON invalide : ") + e.what());
        }
        // Locked only now, so parsing a large snapshot holds up no one waiting for the state.
        // Valid JSON that is not an object changes nothing, and the answer then carries the
        // current revision.
        std::lock_guard verrou(runtime->verrou);
        appliquer_snapshot(runtime->etat, snapshot);
        return Reponse::succes(compact(json{{"ok", true}, {"revision", runtime->etat.revision}}));
    });
    registre.enregistrer("tirer_mutations_wifi", [runtime](const nlohmann::json&) {
        // Pulling empties the queue, so a second call straight after delivers no mutations.
        return Reponse::succes(
            avec_etat(*runtime, [](auto& etat) { return compact(tirer_mutations(etat)); }));
    });
    registre.enregistrer("revoquer_session_wifi", [runtime](const nlohmann::json& arguments) {
        const std::string jeton = texte_argument(arguments, "token");
        avec_etat(*runtime, [&](auto& etat) {
            revoquer_jeton(etat, jeton);
            return true;
        });
        return Reponse::succes();
    });
}

}  // namespace vantro::lan
