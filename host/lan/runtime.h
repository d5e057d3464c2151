// The shared object through which the commands, the accept thread and the connection threads meet.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "etat.h"
#include "options.h"
#include "prise.h"

namespace vantro::lan {

// Connections being served in all. At most `max_en_lecture` of them may still be sending their request, a
// quarter of those per client address, and the last `reserve_nouvelles_adresses` of those only to an
// address that has none pending: slow clients, from one address or a few, cannot take every place, and the
// places beyond the reading ones stay for answers being written. An account may have at most
// `max_reponses_par_compte` large answers (a snapshot, a file) being written at once.
// Beyond them, `reserve_comptes` reading places are kept for addresses where an account signed in lately
// (a few each): slow clients from many addresses fill the common places, never a phone's.
inline constexpr int max_connexions = 96;
inline constexpr int max_en_lecture = 64;
inline constexpr int max_lectures_par_adresse = max_en_lecture / 2;
inline constexpr int reserve_nouvelles_adresses = 16;
inline constexpr int reserve_comptes = 16;
inline constexpr int max_reserve_par_adresse = 4;
// An address stays known that long after its last signed-in request; at most that many are remembered.
inline constexpr auto duree_adresse_signee = std::chrono::hours(12);
inline constexpr std::size_t max_adresses_signees = 256;
inline constexpr int max_reponses_par_compte = 8;
// Beyond them a few more wait a little for a place (a browser or a load tool opening many at once is served);
// the rest are refused at once.
inline constexpr int max_attentes_par_compte = 16;
inline constexpr auto attente_max_place = std::chrono::seconds(5);
// Bodies: a change from a live session may carry a 256 KiB record; any other request gets a quarter of
// that at most, so 64 unauthenticated requests hold 16 MiB, not 4 MiB each.
inline constexpr std::uint64_t taille_max_corps_changement = 1024 * 1024;
inline constexpr std::uint64_t taille_max_corps_courant = 256 * 1024;

struct Ecoute;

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
    // The listening socket and the threads waiting on it, while the server runs; guarded by
    // verrou_demarrage.
    std::shared_ptr<Ecoute> ecoute;
    std::atomic<int> connexions{0};  // being served; at most max_connexions

    std::mutex verrou_ouvriers;
    std::map<std::string, int>
        connexions_par_adresse;  // requests still being read; guarded by verrou_ouvriers
    int en_lecture = 0;          // their sum in the common places; guarded by verrou_ouvriers
    // Places taken in the signed-in reserve, in all and by address; guarded by verrou_ouvriers.
    int en_reserve = 0;
    std::map<std::string, int> reserve_par_adresse;
    // Addresses where an account signed in or read lately, with when; guarded by verrou_ouvriers.
    std::map<std::string, std::chrono::steady_clock::time_point> adresses_signees;
    // Snapshot answers being written, and requests waiting for a place, by account; guarded by
    // verrou_ouvriers.
    std::map<std::string, std::pair<int, int>> reponses_par_compte;
    std::condition_variable place_liberee;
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

// A place among the account's snapshot answers being written, released with the pointer; waits a little
// when they are all taken; empty when none came free or too many already wait.
std::shared_ptr<void> prendre_place_reponse(WifiRuntime& runtime, const std::string& compte);

// Remembers that an account is signed in from `adresse`, so that its connections may use the reserve.
void noter_adresse_signee(WifiRuntime& runtime, const std::string& adresse);

// Answers the status text or an error text (first = success).
struct ResultatDemarrage {
    bool ok;
    std::string texte;
};
ResultatDemarrage demarrer_serveur(const std::shared_ptr<WifiRuntime>& runtime, int port,
                                   const std::string& snapshot_json);
// Clears the running flag and closes the listening socket once no thread waits on it any more.
void arreter_serveur(WifiRuntime& runtime);

// First non-loopback, non-link-local IPv4 address that a route would use; "127.0.0.1" when none.
std::string decouvrir_ip_lan();

}  // namespace vantro::lan
