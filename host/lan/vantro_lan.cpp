// vantro-lan: the LAN server without a window, for tests, benchmarks and headless diagnosis. It starts the
// server, prints the status text on one line, then runs one JSON command per line of standard input.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "commandes_wifi.h"
#include "console.h"
#include "etat.h"
#include "plateforme.h"

namespace {

using vantro::lan::compact;
using vantro::lan::json;

// Writes to standard error, leaving standard output to the JSON replies, and returns 2 so that a
// bad command line can be told from a failed start, which exits with 1.
int usage(const std::string& message) {
    std::cerr << message << "\n"
              << "Usage : vantro-lan [--snapshot FICHIER] [--port N] [--ecoute ADRESSE] [--ip-lan ADRESSE]"
                 " [--etat FICHIER] [--dist DOSSIER]\n";
    return 2;
}

std::string executer_ligne(const vantro::RegistreCommandes& registre, const std::string& ligne) {
    // Parsing without exceptions gives a discarded value for bad text; that is not an object, so
    // it falls into the same refusal as a wrong shape.
    const json commande = json::parse(ligne, nullptr, false);
    if (!commande.is_object() || !commande.contains("commande") || !commande["commande"].is_string()) {
        return compact(
            json{{"erreur", "Commande JSON invalide : un objet {\"commande\": nom, …} est attendu."}});
    }
    // The whole object is passed on as the arguments, so parameters sit beside `commande` on the
    // same level.
    const auto reponse = registre.appeler(commande["commande"].get<std::string>(), commande);
    return reponse.ok ? compact(json{{"ok", reponse.valeur}}) : compact(json{{"erreur", reponse.erreur}});
}

}  // namespace

// Checks every option and reads the snapshot before the runtime exists, so that a bad command line
// ends without anything to stop. Options given here replace those from the environment.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments = vantro::lan::console::arguments_utf8(argc, argv);
    auto options = vantro::lan::options_depuis_environnement();
    std::string fichier_snapshot;
    long port = 0;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Options come in pairs. This test runs before the name is looked at, so a last word on
        // its own is reported as lacking a value even if it is unknown.
        if (i + 1 >= arguments.size()) return usage("Valeur manquante après " + option);
        const std::string& valeur = arguments[++i];
        if (option == "--snapshot")
            fichier_snapshot = valeur;
        else if (option == "--ecoute")
            options.adresse_ecoute = valeur;
        else if (option == "--ip-lan")
            options.ip_lan = valeur;
        else if (option == "--etat")
            options.fichier_etat = valeur;
        else if (option == "--dist")
            options.dossier_dist = valeur;
        else if (option == "--port") {
            char* fin = nullptr;
            port = std::strtol(valeur.c_str(), &fin, 10);
            // `fin` stops at the first character not read, so `80x` is refused. An empty value
            // needs its own test, since nothing is left unread there, and a number too big for
            // `long` is clamped and fails the range.
            if (valeur.empty() || *fin != '\0' || port < 0 || port > 65535)
                return usage("Port invalide : " + valeur);
        } else {
            return usage("Option inconnue : " + option);
        }
    }
    // Without a file the server starts from an empty object.
    std::string snapshot = "{}";
    if (!fichier_snapshot.empty()) {
        std::ifstream flux(vantro::plateforme::chemin_utf8(fichier_snapshot), std::ios::binary);
        if (!flux) return usage("Snapshot illisible : " + fichier_snapshot);
        std::ostringstream contenu;
        contenu << flux.rdbuf();
        snapshot = contenu.str();
    }

    vantro::lan::console::preparer_processus();

    auto runtime = vantro::lan::creer_runtime(options);
    vantro::RegistreCommandes registre;
    vantro::lan::enregistrer_commandes_wifi(registre, runtime);

    const auto demarrage =
        registre.appeler("demarrer_serveur_wifi", json{{"port", port}, {"snapshotJson", snapshot}});
    if (!demarrage.ok) {
        // A failed start also prints its one line on standard output, so a program waiting for the
        // first line gets an answer and not silence.
        std::cout << compact(json{{"erreur", demarrage.erreur}}) << std::endl;
        return 1;
    }
    // `std::endl` flushes, which matters when the output is a pipe: the reader would otherwise
    // wait for text still in the buffer.
    std::cout << demarrage.valeur.get<std::string>() << std::endl;
    // The snapshot's text is in the server's state now: neither it nor what parsing it left behind is kept.
    std::string().swap(snapshot);
    vantro::plateforme::rendre_memoire_liberee();

    // Handed to the reading loop and called again after it, so it may run twice; its reply is
    // ignored for that reason.
    const auto arreter = [&registre] { registre.appeler("arreter_serveur_wifi", json::object()); };
    vantro::lan::console::lire_commandes(
        [&registre](const std::string& ligne) { return executer_ligne(registre, ligne); }, arreter);
    arreter();
    return 0;
}
