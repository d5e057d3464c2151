// The shared object through which the commands, the accept thread and the connection threads meet.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "etat.h"
#include "options.h"
#include "prise.h"

namespace vantro::lan {

inline constexpr int max_connexions = 64;
// One client address may have only half of them still sending their request: a slow client cannot lock the
// others out, while a quick one that opens many at once (a browser, a load tool) is never refused.
inline constexpr int max_connexions_par_adresse = max_connexions / 2;

struct WifiRuntime {
    explicit WifiRuntime(OptionsRuntime o = options_depuis_environnement()) : options(std::move(o)) {
        etat.fichier_etat = options.fichier_etat;
        etat.ecrivain = std::make_shared<EcrivainEtat>();
    }

    std::atomic<bool> actif{false};
    std::mutex verrou;  // guards `etat`
    EtatServeur etat;
    OptionsRuntime options;

    std::mutex verrou_demarrage;   // start and stop, never taken by a connection
    std::mutex verrou_gros_corps;  // large request bodies are parsed one at a time
    std::thread accepteur;
    std::atomic<int> connexions{0};  // being served or waiting for a thread; at most max_connexions

    // A connection thread stays a little after its connection ends and takes the next one: on this kind of
    // machine creating a thread costs more than serving the page.
    std::mutex verrou_ouvriers;
    std::condition_variable connexion_arrivee;
    std::deque<std::pair<prise::Prise, std::string>> connexions_en_attente;  // socket and client address
    int ouvriers_libres = 0;
    std::map<std::string, int>
        connexions_par_adresse;  // requests still being read; guarded by verrou_ouvriers

    // The last reference may be dropped on the accept thread itself, which then cannot be joined.
    ~WifiRuntime() {
        actif.store(false);
        if (accepteur.joinable()) accepteur.detach();
    }
};

// Runs `travail` on the state under its lock; a state file write it asked for is then awaited with the lock
// released, so that an answer leaves only once the file holds its change and nobody waits behind the disk.
template <typename Travail>
auto avec_etat(WifiRuntime& runtime, Travail travail) {
    std::unique_lock verrou(runtime.verrou);
    const auto ecrivain = runtime.etat.ecrivain;
    const std::uint64_t avant = ecrivain ? ecrivain->dernier_confie() : 0;
    auto resultat = travail(runtime.etat);
    const std::uint64_t apres = ecrivain ? ecrivain->dernier_confie() : 0;
    verrou.unlock();
    if (apres != avant) ecrivain->attendre(apres);
    return resultat;
}

// Answers the status text or an error text (first = success).
struct ResultatDemarrage {
    bool ok;
    std::string texte;
};
ResultatDemarrage demarrer_serveur(const std::shared_ptr<WifiRuntime>& runtime, int port,
                                   const std::string& snapshot_json);
// Clears the running flag and waits for the accept thread (one polling pause at most).
void arreter_serveur(WifiRuntime& runtime);

// First non-loopback, non-link-local IPv4 address that a route would use; "127.0.0.1" when none.
std::string decouvrir_ip_lan();

}  // namespace vantro::lan
