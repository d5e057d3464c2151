// vantro-lan: the LAN server without a window, for tests, benchmarks and headless diagnosis. It starts the
// server, prints the status text on one line, then runs one JSON command per line of standard input.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on its types.
#include <shellapi.h>
#else
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "commandes_wifi.h"
#include "etat.h"
#include "plateforme.h"

namespace {

using vantro::lan::compact;
using vantro::lan::json;

int usage(const std::string& message) {
    std::cerr << message << "\n"
              << "Usage : vantro-lan [--snapshot FICHIER] [--port N] [--ecoute ADRESSE] [--ip-lan ADRESSE]"
                 " [--etat FICHIER] [--dist DOSSIER]\n";
    return 2;
}

std::string executer_ligne(const vantro::RegistreCommandes& registre, const std::string& ligne) {
    const json commande = json::parse(ligne, nullptr, false);
    if (!commande.is_object() || !commande.contains("commande") || !commande["commande"].is_string()) {
        return compact(
            json{{"erreur", "Commande JSON invalide : un objet {\"commande\": nom, …} est attendu."}});
    }
    const auto reponse = registre.appeler(commande["commande"].get<std::string>(), commande);
    return reponse.ok ? compact(json{{"ok", reponse.valeur}}) : compact(json{{"erreur", reponse.erreur}});
}

#ifdef _WIN32

// The command line as UTF-8: the narrow argv of Windows is in the ANSI code page, which cannot hold every
// name.
std::vector<std::string> arguments_utf8(int, char**) {
    int nombre = 0;
    wchar_t** larges = CommandLineToArgvW(GetCommandLineW(), &nombre);
    std::vector<std::string> arguments;
    for (int i = 0; larges != nullptr && i < nombre; ++i)
        arguments.push_back(vantro::plateforme::texte_utf8(std::filesystem::path(larges[i])));
    LocalFree(larges);
    return arguments;
}

// Ctrl+C, Ctrl+Break and closing the console stop the server as SIGINT and SIGTERM do elsewhere. The handler
// runs on its own thread while the main one may be blocked reading the input.
const vantro::RegistreCommandes* registre_actif = nullptr;

BOOL WINAPI arreter_sur_signal(DWORD) {
    if (registre_actif != nullptr) registre_actif->appeler("arreter_serveur_wifi", json::object());
    ExitProcess(0);
}

void executer_entree(const vantro::RegistreCommandes& registre) {
    registre_actif = &registre;
    SetConsoleCtrlHandler(arreter_sur_signal, TRUE);
    for (std::string ligne; std::getline(std::cin, ligne);) {
        if (ligne.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << executer_ligne(registre, ligne) << std::endl;
    }
}

#else

std::vector<std::string> arguments_utf8(int argc, char** argv) { return {argv, argv + argc}; }

// Large buffers (bodies, answers) go straight back to the system once a connection ends, and threads share a
// few heaps: the resident memory then follows the load instead of its peak.
void reglages_memoire() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
}

// Signals are read from a descriptor beside standard input; every thread inherits the mask, so this runs
// before the server's threads start.
int descripteur_signaux() {
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGINT);
    sigaddset(&signaux, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return ::signalfd(-1, &signaux, SFD_CLOEXEC);
}

void executer_entree(const vantro::RegistreCommandes& registre, int fd_signaux) {
    std::string tampon;
    bool fin = false;
    while (!fin) {
        pollfd attentes[2] = {{STDIN_FILENO, POLLIN, 0}, {fd_signaux, POLLIN, 0}};
        if (::poll(attentes, fd_signaux >= 0 ? 2 : 1, -1) < 0) continue;
        if (attentes[1].revents != 0) break;
        char morceau[65536];
        const ssize_t lus = ::read(STDIN_FILENO, morceau, sizeof morceau);
        if (lus <= 0) {
            fin = true;
            tampon.push_back('\n');  // a last line without its line feed still runs
        } else {
            tampon.append(morceau, static_cast<std::size_t>(lus));
        }
        std::size_t debut = 0;
        for (auto nl = tampon.find('\n'); nl != std::string::npos; nl = tampon.find('\n', debut)) {
            const std::string ligne = tampon.substr(debut, nl - debut);
            debut = nl + 1;
            if (ligne.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::cout << executer_ligne(registre, ligne) << std::endl;
        }
        tampon.erase(0, debut);
    }
}

#endif

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = arguments_utf8(argc, argv);
    auto options = vantro::lan::options_depuis_environnement();
    std::string fichier_snapshot;
    long port = 0;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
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
            if (valeur.empty() || *fin != '\0' || port < 0 || port > 65535)
                return usage("Port invalide : " + valeur);
        } else {
            return usage("Option inconnue : " + option);
        }
    }
    std::string snapshot = "{}";
    if (!fichier_snapshot.empty()) {
        std::ifstream flux(vantro::plateforme::chemin_utf8(fichier_snapshot), std::ios::binary);
        if (!flux) return usage("Snapshot illisible : " + fichier_snapshot);
        std::ostringstream contenu;
        contenu << flux.rdbuf();
        snapshot = contenu.str();
    }

#ifndef _WIN32
    reglages_memoire();
    const int fd_signaux = descripteur_signaux();
#endif

    auto runtime = vantro::lan::creer_runtime(options);
    vantro::RegistreCommandes registre;
    vantro::lan::enregistrer_commandes_wifi(registre, runtime);

    const auto demarrage =
        registre.appeler("demarrer_serveur_wifi", json{{"port", port}, {"snapshotJson", snapshot}});
    if (!demarrage.ok) {
        std::cout << compact(json{{"erreur", demarrage.erreur}}) << std::endl;
        return 1;
    }
    std::cout << demarrage.valeur.get<std::string>() << std::endl;

#ifdef _WIN32
    executer_entree(registre);
#else
    executer_entree(registre, fd_signaux);
#endif
    registre.appeler("arreter_serveur_wifi", json::object());
    return 0;
}
