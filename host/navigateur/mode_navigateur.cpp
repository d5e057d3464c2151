/*
 * Runs the application in a browser window served from the loopback address, with one host per
 * data folder. The first start takes a lock, opens the local server, records its port and secret
 * in a file, then opens the window and keeps serving until that browser process ends. A later
 * start fails to get the lock, reads that file and opens a window on the running host. The order
 * lock, server, file, window matters: the file must describe a server that is already listening.
 */
#include "mode_navigateur.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "plateforme.h"
#include "plateforme_navigateur.h"
#include "securite.h"
#include "serveur_local.h"

namespace vantro::navigateur {
namespace {

namespace fs = std::filesystem;

// Tried first so that a user who opens the loopback address by hand keeps one origin as a rule; any free
// port does when it is taken (the fixed origin of the browser window does not depend on it).
constexpr std::uint16_t port_prefere = 47850;
constexpr const char* titre = "VANTRO Logivo Pro";

struct Instance {
    unsigned port = 0;
    std::string secret;
};

// The secret travels in the fragment, which browsers do not send in requests; the page has to read
// it and present it itself.
std::string adresse_application(const std::string& secret) {
    return std::string(origine) + "/#" + std::string(cle_fragment) + secret;
}

// For a browser the user opens by hand: it lacks the resolver rule for the fixed name, so the
// address must carry the real port.
std::string adresse_boucle_locale(unsigned port, const std::string& secret) {
    return "http://127.0.0.1:" + std::to_string(port) + "/#" + std::string(cle_fragment) + secret;
}

// The port appears only in the resolver rule. The `--app` address keeps the same origin whatever
// port was free, and what the browser stores for that origin in this profile is found again at the
// next start.
std::vector<std::string> arguments_fenetre(const fs::path& profil, unsigned port, const std::string& secret) {
    std::vector<std::string> arguments = arguments_origine(port);
    arguments.push_back("--user-data-dir=" + plateforme::texte_utf8(profil));
    arguments.push_back("--no-first-run");
    arguments.push_back("--no-default-browser-check");
    arguments.push_back("--window-size=1200,800");
    arguments.push_back("--app=" + adresse_application(secret));
    return arguments;
}

// The running host's port and secret, so that a second start opens a window on it. Readable by its owner
// only, like the browser profile beside it that holds the data anyway.
std::optional<Instance> lire_instance(const fs::path& fichier) {
    // A missing file, broken JSON and a wrong type all read as no instance; parsing does not
    // throw, and a negative port is not an unsigned number.
    std::ifstream f(fichier, std::ios::binary);
    if (!f) return std::nullopt;
    const auto texte = nlohmann::json::parse(f, nullptr, false);
    if (!texte.is_object() || !texte.contains("port") || !texte.contains("secret")) return std::nullopt;
    if (!texte["port"].is_number_unsigned() || !texte["secret"].is_string()) return std::nullopt;
    return Instance{texte["port"].get<unsigned>(), texte["secret"].get<std::string>()};
}

// Returns 0 even when no browser could be opened, since the printed address still gives access.
// For the first start this call also keeps the server alive: `executer` owns it and destroys it
// once this returns.
int ouvrir_fenetre(const fs::path& profil, unsigned port, const std::string& secret, bool attendre) {
    const auto navigateur = plateforme::trouver_navigateur();
    if (!navigateur) {
        plateforme::avertir_et_attendre(
            titre,
            "Aucun navigateur Microsoft Edge, Google Chrome ou Chromium n'a été trouvé sur cet ordinateur. "
            "Ouvrez cette adresse dans votre navigateur pour utiliser VANTRO Logivo Pro : " +
                adresse_boucle_locale(port, secret));
        return 0;
    }
    const auto lancement = plateforme::lancer_programme(*navigateur, arguments_fenetre(profil, port, secret));
    if (!lancement.processus) {
        plateforme::avertir_et_attendre(
            titre, "Le navigateur " + plateforme::texte_utf8(*navigateur) + " n'a pas pu être ouvert (" +
                       lancement.erreur +
                       "). Ouvrez cette adresse dans votre navigateur pour utiliser "
                       "VANTRO Logivo Pro : " +
                       adresse_boucle_locale(port, secret));
        return 0;
    }
    // A second start: the browser hands the window to the one already running on this profile, and ends.
    if (attendre) plateforme::attendre_fin(*lancement.processus);
    return 0;
}

}  // namespace

std::vector<std::string> arguments_origine(unsigned port) {
    return {"--host-resolver-rules=MAP " + std::string(nom_hote) + " 127.0.0.1:" + std::to_string(port),
            "--unsafely-treat-insecure-origin-as-secure=" + std::string(origine),
            // This profile shows the application only; a system proxy could not reach the reserved name.
            "--no-proxy-server"};
}

int executer(const RegistreCommandes& registre, const Options& options) {
    const fs::path donnees = plateforme::dossier_donnees_locales();
    std::error_code ec;
    // An existing folder is not an error, so only a real failure sets `ec`.
    fs::create_directories(donnees, ec);
    if (ec) {
        std::cerr << "Erreur au démarrage de l'application VANTRO : dossier de données locales "
                  << plateforme::texte_utf8(donnees) << " impossible à créer : " << ec.message() << std::endl;
        return 1;
    }
    const fs::path profil = donnees / "navigateur";
    const fs::path fichier_instance = donnees / "instance.json";

    // The lock, not the presence of `instance.json`, tells whether a host is running: the file is
    // not removed at exit and may date from an earlier run.
    if (!plateforme::prendre_verrou_instance(donnees / "instance.verrou")) {
        const auto instance = lire_instance(fichier_instance);
        // Without a browser there is no window to open on the running host, so a second start of
        // that kind can only fail.
        if (options.sans_navigateur || !instance) {
            std::cerr
                << "Erreur au démarrage de l'application VANTRO : VANTRO Logivo Pro est déjà ouvert sur cet "
                   "ordinateur."
                << std::endl;
            return 1;
        }
        // Does not wait: this process holds no server, and the window belongs to the first host.
        return ouvrir_fenetre(profil, instance->port, instance->secret, false);
    }

    // A new secret at each start, so the one left in an old instance file no longer fits and the
    // file must be rewritten.
    auto service = std::make_shared<Service>(registre, lan::nouveau_jeton());
    ServeurLocal serveur(service);
    // An empty text means success. `service->port` is read only after this call, because the port
    // obtained may differ from the preferred one.
    if (const auto erreur = serveur.demarrer(port_prefere); !erreur.empty()) {
        std::cerr << "Erreur au démarrage de l'application VANTRO : serveur local impossible à ouvrir : "
                  << erreur << std::endl;
        return 1;
    }
    const nlohmann::json instance = {{"port", service->port}, {"secret", service->secret}};
    if (const auto erreur = plateforme::ecrire_puis_remplacer(fichier_instance, instance.dump(), ".instance",
                                                              {true, false})) {
        std::cerr << "Erreur au démarrage de l'application VANTRO : "
                  << plateforme::texte_utf8(fichier_instance) << " : " << *erreur << std::endl;
        return 1;
    }

    if (options.sans_navigateur) {
        std::string arguments;
        // Each argument is put in quotes because the resolver rule contains spaces and would
        // otherwise split into several words.
        for (const auto& a : arguments_origine(service->port))
            arguments += (arguments.empty() ? "\"" : " \"") + a + "\"";
        std::cout << "VANTRO_APP " << adresse_application(service->secret) << "\nVANTRO_ARGS " << arguments
                  << std::endl;
        std::string ligne;
        // The lines are ignored; reading only blocks until standard input closes, which is how the
        // calling program ends the host.
        while (std::getline(std::cin, ligne)) {
        }
        return 0;
    }
    return ouvrir_fenetre(profil, service->port, service->secret, true);
}

}  // namespace vantro::navigateur
