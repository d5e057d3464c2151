// Sockets and threads of the LAN server: start, stop, and the connection threads.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http.h"
#include "pieces.h"
#include "plateforme.h"
#include "prise.h"
#include "routeur.h"
#include "runtime.h"
#include "securite.h"
#include "sessions.h"

namespace vantro::lan {
namespace {

using prise::Prise;
using horloge = std::chrono::steady_clock;

// The request line and headers must arrive within a few seconds, and the whole request within a longer
// time, however slowly its bytes come, so that slow clients cannot keep connection slots busy.
constexpr auto duree_max_entetes = std::chrono::seconds(5);
constexpr auto duree_max_requete = std::chrono::seconds(30);
constexpr int delai_lecture_ms = 5000;

std::string message_systeme(int code) { return prise::message(code); }

void ceder_la_veille();

// Writing an answer must move at least this much in every such window, however slowly a client reads:
// a client reading a few bytes at a time cannot hold its place for hours.
constexpr auto fenetre_ecriture = std::chrono::seconds(5);
constexpr std::size_t octets_min_par_fenetre = 16 * 1024;

// Headers, body and shared tail go out together: no copy of the tail, and no small segment left waiting.
// The socket is non-blocking: when the client's window is full, the write waits for room until the end of
// the current window at most.
void ecrire_reponse(Prise fd, const ReponseHttp& reponse) {
    auto debut_fenetre = horloge::now();
    std::size_t dans_la_fenetre = 0;
    const std::string entetes = serialiser_entetes(reponse);
    std::string_view parties[3] = {entetes, reponse.corps,
                                   reponse.suite ? std::string_view(*reponse.suite) : std::string_view()};
    std::size_t premiere = 0;
    while (premiere < 3) {
        const long n = prise::envoyer(fd, parties + premiere, static_cast<int>(3 - premiere));
        if (n < 0) {
            const int code = prise::derniere_erreur();
            if (prise::interrompu(code)) continue;
            // Write errors are ignored: the socket is closed anyway.
            if (!prise::rien_a_prendre(code)) return;
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   debut_fenetre + fenetre_ecriture - horloge::now())
                                   .count();
            if (reste > 0) {
                ceder_la_veille();
                pollfd attente{fd, POLLOUT, 0};
                const int pret = prise::attendre(&attente, 1, static_cast<int>(reste));
                if (pret > 0 || (pret < 0 && prise::interrompu(prise::derniere_erreur()))) continue;
                if (pret < 0) return;
            }
        } else {
            auto reste = static_cast<std::size_t>(n);
            dans_la_fenetre += reste;
            while (premiere < 3 && reste >= parties[premiere].size()) reste -= parties[premiere++].size();
            if (premiere < 3) parties[premiere].remove_prefix(reste);
            if (n == 0 && premiere < 3) return;
        }
        if (premiere < 3 && horloge::now() - debut_fenetre >= fenetre_ecriture) {
            if (dans_la_fenetre < octets_min_par_fenetre) return;  // too slow a reader: the place is freed
            debut_fenetre = horloge::now();
            dans_la_fenetre = 0;
        }
    }
}

// Closes without lingering; what the client may still send is dropped first, since unread bytes at close
// would reset the connection and could destroy the answer in flight.
void fermer_proprement(Prise fd) {
    prise::vider_sans_attendre(fd);
    prise::fermer(fd);
}

void liberer_place(WifiRuntime& runtime, const std::string& adresse) {
    std::lock_guard verrou(runtime.verrou_ouvriers);
    // Places of one address are alike: the reserve is given back first, so it is free again soonest.
    if (auto it = runtime.reserve_par_adresse.find(adresse); it != runtime.reserve_par_adresse.end()) {
        if (--it->second <= 0) runtime.reserve_par_adresse.erase(it);
        --runtime.en_reserve;
    } else {
        --runtime.en_lecture;
    }
    if (--runtime.connexions_par_adresse[adresse] <= 0) runtime.connexions_par_adresse.erase(adresse);
}

// A change may carry a record, but only from a live session: anyone else's body stays a few kilobytes.
std::uint64_t limite_corps(WifiRuntime& runtime, const Requete& requete) {
    const bool piece = requete.chemin == "/api/wifi/pieces";
    if (requete.methode != "POST" || (requete.chemin != "/api/wifi/mutate" && !piece) ||
        requete.jeton.empty())
        return taille_max_corps_courant;
    const std::string condensat = sha256_hex(requete.jeton);
    std::lock_guard verrou(runtime.verrou);
    const std::int64_t maintenant = maintenant_ms(runtime.etat);
    for (const auto& session : runtime.etat.sessions) {
        if (egal_temps_constant(texte_de(session, "token_sha256"), condensat) &&
            session_vivante(session, maintenant))
            return piece ? taille_max_piece : taille_max_corps_changement;
    }
    return taille_max_corps_courant;
}

// The connection's time limits run from `debut`, when it was accepted.
void servir_connexion(WifiRuntime& runtime, Prise fd, const std::string& adresse, horloge::time_point debut) {
    auto limite = debut + duree_max_entetes;
    // The socket is non-blocking: what already came is read at once, and only then does the thread wait
    // (having first left the watch to another thread).
    const LecteurOctets lire = [fd, &limite](char* tampon, std::size_t taille) -> long {
        while (true) {
            const long n = prise::recevoir(fd, tampon, taille);
            if (n >= 0) return n;
            const int code = prise::derniere_erreur();
            if (prise::interrompu(code)) continue;
            if (!prise::rien_a_prendre(code)) return -1;
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - horloge::now()).count();
            if (reste <= 0) return -1;
            ceder_la_veille();
            pollfd attente{fd, POLLIN, 0};
            const int pret =
                prise::attendre(&attente, 1, static_cast<int>(std::min<long long>(reste, delai_lecture_ms)));
            if (pret < 0 && prise::interrompu(prise::derniere_erreur())) continue;
            if (pret <= 0) return -1;
        }
    };
    // The address's share counts connections until their request is read: that is what a slow client
    // holds, while a quick one leaves its place at once, however many it opens.
    bool place_tenue = true;
    try {
        auto requete = lire_requete(
            lire, [&] { limite = debut + duree_max_requete; },
            [&runtime](const Requete& r) { return limite_corps(runtime, r); });
        liberer_place(runtime, adresse);
        place_tenue = false;
        if (requete) {
            requete->adresse_client = adresse;
            // The answer is complete (and any state lock released) before a byte goes to the client.
            ecrire_reponse(fd, router(runtime, *requete));
        }
    } catch (...) {
        // Nothing a client sends may end the process; the connection is simply dropped.
    }
    if (place_tenue) liberer_place(runtime, adresse);
    fermer_proprement(fd);
    runtime.connexions.fetch_sub(1);
}

bool adresse_signee(WifiRuntime& runtime, const std::string& adresse) {
    const auto it = runtime.adresses_signees.find(adresse);
    return it != runtime.adresses_signees.end() && horloge::now() - it->second < duree_adresse_signee;
}

// Counts the connection against its address; a connection beyond the address's share is closed at once.
bool prendre_place_lecture(WifiRuntime& runtime, Prise fd, const std::string& adresse) {
    std::lock_guard verrou(runtime.verrou_ouvriers);
    int& de_l_adresse = runtime.connexions_par_adresse[adresse];
    const bool commune =
        de_l_adresse < max_lectures_par_adresse && runtime.en_lecture < max_en_lecture &&
        (de_l_adresse == 0 || runtime.en_lecture < max_en_lecture - reserve_nouvelles_adresses);
    const bool reservee = !commune && runtime.en_reserve < reserve_comptes &&
                          adresse_signee(runtime, adresse) &&
                          runtime.reserve_par_adresse[adresse] < max_reserve_par_adresse;
    if (!commune && !reservee) {
        if (de_l_adresse == 0) runtime.connexions_par_adresse.erase(adresse);
        if (auto it = runtime.reserve_par_adresse.find(adresse);
            it != runtime.reserve_par_adresse.end() && it->second == 0)
            runtime.reserve_par_adresse.erase(it);
        runtime.connexions.fetch_sub(1);
        prise::fermer(fd);
        return false;
    }
    ++de_l_adresse;
    if (reservee) {
        ++runtime.reserve_par_adresse[adresse];
        ++runtime.en_reserve;
    } else {
        ++runtime.en_lecture;
    }
    return true;
}

}  // namespace

// The connection threads keep the watch over the listening socket and the connections that have sent nothing
// yet (counted in their address's share all the same), and serve a connection as soon as its first bytes
// come, in the thread that sees them: no hand-over between threads, which on this kind of machine cost more
// than serving the page, and no thread asleep on a client that has not written. A request that is all there
// and an answer that the socket takes at once are served without leaving the watch. Before any wait that a
// client can make long (more of its request, room to write, a place among its account's answers), the thread
// leaves the watch, and starts another when too few remain, so a slow client never leaves the sockets
// unwatched. A thread idle for a while ends, while enough others stay on watch.
struct Ecoute {
    struct Connexion {
        Prise fd = prise::invalide;
        std::string adresse;
        horloge::time_point debut;  // when it was accepted: its time limits run from there
    };

    Prise fd = prise::invalide;
    prise::Attentes attentes;
    std::weak_ptr<WifiRuntime> runtime;
    std::atomic<int> en_attente{0};  // threads on watch: waiting on the sockets, or serving without a wait
    std::atomic<bool> fermee{false};
    // Connections were served since the freed memory was last given back, and when that was.
    std::atomic<bool> memoire_a_rendre{true};
    std::atomic<std::int64_t> memoire_rendue_ms{0};
    // Accepted connections that have sent nothing yet, by their key among the watched sockets; the thread
    // that takes one out owns it. Those silent past the headers' delay are closed at the next sweep.
    std::mutex verrou;
    std::unordered_map<std::uint64_t, Connexion> silencieuses;
    std::uint64_t derniere_cle = 0;
    std::atomic<std::int64_t> prochain_balayage_ms{0};
};

namespace {

constexpr int attente_acceptation_ms = 250;
constexpr auto repos_ouvrier = std::chrono::seconds(10);

// One thread on watch per core, up to what the platform's watch can use: one serves while the others watch.
int veilleurs_voulus() {
    static const int nombre =
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, prise::max_veilleurs));
    return nombre;
}

using Connexion = Ecoute::Connexion;

void ouvrier(std::shared_ptr<WifiRuntime> runtime, std::shared_ptr<Ecoute> ecoute);

std::int64_t maintenant_ms_monotone() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(horloge::now().time_since_epoch()).count();
}

// A burst (a snapshot cache built, large bodies read) leaves freed pages in the allocator's heaps: the first
// quiet moment after it gives them back, at most once a second.
void rendre_memoire_si_calme(Ecoute& ecoute) {
    const std::int64_t maintenant = maintenant_ms_monotone();
    std::int64_t derniere = ecoute.memoire_rendue_ms.load();
    if (maintenant - derniere < 1000 || !ecoute.memoire_a_rendre.load()) return;
    if (!ecoute.memoire_rendue_ms.compare_exchange_strong(derniere, maintenant)) return;
    ecoute.memoire_a_rendre.store(false);
    plateforme::rendre_memoire_liberee();
}

// The new thread is counted among the waiting ones before it exists, so that a stop waits for it.
void lancer_ouvrier(const std::shared_ptr<WifiRuntime>& runtime, const std::shared_ptr<Ecoute>& ecoute) {
    ecoute->en_attente.fetch_add(1);
    try {
        std::thread(ouvrier, runtime, ecoute).detach();
    } catch (const std::system_error&) {
        ecoute->en_attente.fetch_sub(1);
    }
}

// What a connection thread needs to leave the watch from wherever a wait begins.
struct Veille {
    std::shared_ptr<WifiRuntime> runtime;
    std::shared_ptr<Ecoute> ecoute;
    bool de_garde = true;
};
thread_local Veille* veille_du_fil = nullptr;

void ceder_la_veille() {
    Veille* veille = veille_du_fil;
    if (veille == nullptr || !veille->de_garde) return;
    veille->de_garde = false;
    if (veille->ecoute->en_attente.fetch_sub(1) <= veilleurs_voulus())
        lancer_ouvrier(veille->runtime, veille->ecoute);
}

// Leaves only while enough other threads stay on watch.
bool quitter_si_assez_de_veilleurs(Ecoute& ecoute) {
    int attendent = ecoute.en_attente.load();
    while (attendent > veilleurs_voulus()) {
        if (ecoute.en_attente.compare_exchange_weak(attendent, attendent - 1)) return true;
    }
    return false;
}

// A connection that never sent its request leaves like one whose request came too slowly.
void fermer_silencieuse(WifiRuntime& runtime, const Connexion& connexion) {
    liberer_place(runtime, connexion.adresse);
    prise::fermer(connexion.fd);
    runtime.connexions.fetch_sub(1);
}

// Closes the connections still silent past the headers' delay, as a thread reading one would; at most a
// few times a second, by whichever thread passes.
void fermer_silencieuses_echues(WifiRuntime& runtime, Ecoute& ecoute) {
    const std::int64_t maintenant = maintenant_ms_monotone();
    std::int64_t prevu = ecoute.prochain_balayage_ms.load(std::memory_order_relaxed);
    if (maintenant < prevu ||
        !ecoute.prochain_balayage_ms.compare_exchange_strong(prevu, maintenant + attente_acceptation_ms))
        return;
    std::vector<Connexion> echues;
    {
        std::lock_guard verrou(ecoute.verrou);
        const auto limite = horloge::now() - duree_max_entetes;
        for (auto it = ecoute.silencieuses.begin(); it != ecoute.silencieuses.end();) {
            if (it->second.debut > limite) {
                ++it;
                continue;
            }
            echues.push_back(std::move(it->second));
            it = ecoute.silencieuses.erase(it);
        }
    }
    for (const Connexion& connexion : echues) fermer_silencieuse(runtime, connexion);
}

// Takes the waiting connections from the listening socket and counts each against its address. Answers true
// with one to serve now where the platform cannot watch it; the others wait among the watched sockets.
bool accepter_connexions(WifiRuntime& runtime, Ecoute& ecoute, Connexion& a_servir) {
    for (int i = 0; i < 16; ++i) {
        sockaddr_in pair{};
        const Prise fd = prise::accepter(ecoute.fd, &pair);
        if (fd == prise::invalide) return false;  // none left, or taken by another thread
        if (runtime.connexions.fetch_add(1) >= max_connexions) {
            runtime.connexions.fetch_sub(1);
            prise::fermer(fd);
            continue;
        }
        char adresse[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &pair.sin_addr, adresse, sizeof adresse);
        if (!prendre_place_lecture(runtime, fd, adresse)) continue;
        std::uint64_t cle = 0;
        {
            // Listed before it is watched: its bytes may wake another thread at once.
            std::lock_guard verrou(ecoute.verrou);
            cle = ++ecoute.derniere_cle;
            ecoute.silencieuses.emplace(cle, Connexion{fd, adresse, horloge::now()});
        }
        if (prise::surveiller(ecoute.attentes, fd, cle)) continue;
        std::lock_guard verrou(ecoute.verrou);
        a_servir = std::move(ecoute.silencieuses.at(cle));
        ecoute.silencieuses.erase(cle);
        return true;
    }
    return false;
}

bool reprendre_connexion(Ecoute& ecoute, std::uint64_t cle, Connexion& a_servir) {
    std::lock_guard verrou(ecoute.verrou);
    const auto it = ecoute.silencieuses.find(cle);
    if (it == ecoute.silencieuses.end()) return false;  // already closed as silent too long
    a_servir = std::move(it->second);
    ecoute.silencieuses.erase(it);
    return true;
}

void ouvrier(std::shared_ptr<WifiRuntime> runtime, std::shared_ptr<Ecoute> ecoute) {
    Veille veille{runtime, ecoute};
    veille_du_fil = &veille;
    auto derniere_connexion = horloge::now();
    while (!ecoute->fermee.load()) {
        std::uint64_t cle = 0;
        const int pret = prise::attendre_une(ecoute->attentes, cle, attente_acceptation_ms);
        if (ecoute->fermee.load()) break;
        fermer_silencieuses_echues(*runtime, *ecoute);
        if (pret <= 0) {
            if (pret == 0 || prise::interrompu(prise::derniere_erreur())) {
                rendre_memoire_si_calme(*ecoute);
                if (horloge::now() - derniere_connexion >= repos_ouvrier &&
                    quitter_si_assez_de_veilleurs(*ecoute))
                    return;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
            continue;
        }
        derniere_connexion = horloge::now();
        Connexion connexion;
        if (cle == 0 ? !accepter_connexions(*runtime, *ecoute, connexion)
                     : !reprendre_connexion(*ecoute, cle, connexion))
            continue;
        servir_connexion(*runtime, connexion.fd, connexion.adresse, connexion.debut);
        if (!ecoute->memoire_a_rendre.load(std::memory_order_relaxed)) ecoute->memoire_a_rendre.store(true);
        // Counted again before the socket's state is read: a stop either sees this thread or is seen by it.
        if (!veille.de_garde) {
            ecoute->en_attente.fetch_add(1);
            veille.de_garde = true;
        }
    }
    ecoute->en_attente.fetch_sub(1);
}

// The last error met while opening a listening socket (errno is not where Winsock leaves it).
thread_local int derniere_erreur_ecoute = 0;

Prise ouvrir_ecoute(const in_addr& adresse, std::uint16_t port) {
    const Prise fd = prise::nouvelle(SOCK_STREAM);
    if (fd == prise::invalide) return prise::invalide;
    prise::port_ecoute_exclusif(fd);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = adresse;
    sa.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 128) != 0) {
        const int code = prise::derniere_erreur();
        prise::fermer(fd);
        derniere_erreur_ecoute = code;
        return prise::invalide;
    }
    return fd;
}

}  // namespace

std::shared_ptr<void> prendre_place_reponse(WifiRuntime& runtime, const std::string& compte) {
    {
        std::unique_lock verrou(runtime.verrou_ouvriers);
        auto& [ecrites, en_attente] = runtime.reponses_par_compte[compte];
        if (ecrites >= max_reponses_par_compte) {
            if (en_attente >= max_attentes_par_compte) return nullptr;
            ++en_attente;
            ceder_la_veille();
            const bool libre = runtime.place_liberee.wait_for(verrou, attente_max_place, [&] {
                return runtime.reponses_par_compte[compte].first < max_reponses_par_compte;
            });
            auto& entree = runtime.reponses_par_compte[compte];
            --entree.second;
            if (!libre) {
                if (entree.first == 0 && entree.second == 0) runtime.reponses_par_compte.erase(compte);
                return nullptr;
            }
        }
        ++runtime.reponses_par_compte[compte].first;
    }
    return std::shared_ptr<void>(new char(0), [&runtime, compte](void* p) {
        delete static_cast<char*>(p);
        std::lock_guard verrou(runtime.verrou_ouvriers);
        auto& entree = runtime.reponses_par_compte[compte];
        --entree.first;
        if (entree.first <= 0 && entree.second <= 0) runtime.reponses_par_compte.erase(compte);
        runtime.place_liberee.notify_all();
    });
}

void noter_adresse_signee(WifiRuntime& runtime, const std::string& adresse) {
    if (adresse.empty()) return;
    std::lock_guard verrou(runtime.verrou_ouvriers);
    auto& connues = runtime.adresses_signees;
    const auto maintenant = horloge::now();
    if (connues.size() >= max_adresses_signees && connues.find(adresse) == connues.end()) {
        std::erase_if(connues, [&](const auto& e) { return maintenant - e.second >= duree_adresse_signee; });
        if (connues.size() >= max_adresses_signees) {
            connues.erase(std::min_element(connues.begin(), connues.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; }));
        }
    }
    connues[adresse] = maintenant;
}

std::string decouvrir_ip_lan() {
    static constexpr const char* cibles[] = {"192.168.1.1", "192.168.0.1", "192.168.137.1", "192.168.43.1",
                                             "10.0.0.1",    "172.16.0.1",  "8.8.8.8"};
    for (const char* cible : cibles) {
        const Prise fd = prise::nouvelle(SOCK_DGRAM);
        if (fd == prise::invalide) continue;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        sockaddr_in distant{};
        distant.sin_family = AF_INET;
        distant.sin_port = htons(80);
        ::inet_pton(AF_INET, cible, &distant.sin_addr);
        prise::TailleAdresse taille = sizeof local;
        // A UDP connect only picks a route: no packet leaves the machine.
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                        ::connect(fd, reinterpret_cast<sockaddr*>(&distant), sizeof distant) == 0 &&
                        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &taille) == 0;
        prise::fermer(fd);
        if (!ok || local.sin_family != AF_INET) continue;
        const std::uint32_t ip = ntohl(local.sin_addr.s_addr);
        if ((ip >> 24) == 127 || ip == 0 || (ip >> 16) == ((169u << 8) | 254u)) continue;
        char texte[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &local.sin_addr, texte, sizeof texte);
        return texte;
    }
    return "127.0.0.1";
}

ResultatDemarrage demarrer_serveur(const std::shared_ptr<WifiRuntime>& runtime, int port,
                                   const std::string& snapshot_json) {
    std::lock_guard demarrage(runtime->verrou_demarrage);
    // A snapshot the server cannot take is said to the page, never skipped in silence: collaborators would
    // see stale data and a revocation it carries would not hold. No snapshot at all starts an empty server.
    if (json_trop_imbrique(snapshot_json, profondeur_max_snapshot)) {
        return {false, "Snapshot JSON invalide : données imbriquées sur plus de " +
                           std::to_string(profondeur_max_snapshot) + " niveaux."};
    }
    const json snapshot = json::parse(snapshot_json, nullptr, false);
    if (snapshot.is_discarded() && !rogner(snapshot_json).empty())
        return {false, "Snapshot JSON invalide : le texte n'est pas du JSON."};
    {
        std::lock_guard verrou(runtime->verrou);
        if (!snapshot.is_discarded()) {
            appliquer_snapshot(runtime->etat, snapshot);
            restaurer_etat(runtime->etat);
        }
        // A revision is never given twice, even across restarts (snapshot reads are tagged with it): a new
        // process starts above any earlier one, from the clock.
        runtime->etat.revision = std::max<std::uint64_t>(
            runtime->etat.revision, static_cast<std::uint64_t>(maintenant_ms(runtime->etat)));
    }
    if (runtime->actif.load()) {
        std::lock_guard verrou(runtime->verrou);
        return {true, compact(statut(runtime->etat, true))};
    }

    in_addr adresse{};
    if (::inet_pton(AF_INET, runtime->options.adresse_ecoute.c_str(), &adresse) != 1) {
        return {false, "Impossible d'ouvrir le port Wi-Fi local : adresse d'écoute invalide (" +
                           runtime->options.adresse_ecoute + ")"};
    }
    if (!prise::initialiser())
        return {false, "Impossible d'ouvrir le port Wi-Fi local : Winsock indisponible"};
    const int premier = port == 0 ? 47820 : port;
    Prise ecoute = prise::invalide;
    for (int essai = premier; essai < std::min(premier + 10, 65535) && ecoute == prise::invalide; ++essai) {
        ecoute = ouvrir_ecoute(adresse, static_cast<std::uint16_t>(essai));
    }
    if (ecoute == prise::invalide) ecoute = ouvrir_ecoute(adresse, 0);
    if (ecoute == prise::invalide)
        return {false,
                "Impossible d'ouvrir le port Wi-Fi local : " + message_systeme(derniere_erreur_ecoute)};

    sockaddr_in lie{};
    prise::TailleAdresse taille = sizeof lie;
    if (::getsockname(ecoute, reinterpret_cast<sockaddr*>(&lie), &taille) != 0) {
        const int code = prise::derniere_erreur();
        prise::fermer(ecoute);
        return {false, "Adresse locale indisponible : " + message_systeme(code)};
    }
    auto surveillance = std::make_shared<Ecoute>();
    if (!prise::ouvrir_attentes(surveillance->attentes, ecoute)) {
        const int code = prise::derniere_erreur();
        prise::fermer(ecoute);
        return {false, "Configuration socket impossible : " + message_systeme(code)};
    }
    const std::string ip = runtime->options.ip_lan.empty() ? decouvrir_ip_lan() : runtime->options.ip_lan;
    {
        std::lock_guard verrou(runtime->verrou);
        runtime->etat.ip_lan = ip;
        runtime->etat.port = ntohs(lie.sin_port);
    }
    surveillance->fd = ecoute;
    surveillance->runtime = runtime;
    runtime->ecoute = std::move(surveillance);
    runtime->actif.store(true);
    for (int i = 0; i < veilleurs_voulus(); ++i) lancer_ouvrier(runtime, runtime->ecoute);
    std::lock_guard verrou(runtime->verrou);
    return {true, compact(statut(runtime->etat, true))};
}

void arreter_serveur(WifiRuntime& runtime) {
    std::lock_guard demarrage(runtime.verrou_demarrage);
    runtime.actif.store(false);
    const auto ecoute = std::move(runtime.ecoute);
    if (!ecoute) return;
    // Threads serving a connection finish it; the others leave at once (or within their wait), and the
    // port is free again when this returns.
    ecoute->fermee.store(true);
    prise::reveiller_ecoute(ecoute->fd);
    while (ecoute->en_attente.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // No thread watches the sockets any more: a connection taken before the stop is still served, as one
    // being read would be, each in a thread of its own.
    const auto proprietaire = ecoute->runtime.lock();
    for (const auto& [cle, connexion] : ecoute->silencieuses) {
        bool confiee = false;
        try {
            if (proprietaire) {
                std::thread([proprietaire, connexion] {
                    servir_connexion(*proprietaire, connexion.fd, connexion.adresse, connexion.debut);
                }).detach();
                confiee = true;
            }
        } catch (const std::system_error&) {
            // no thread left for it: closed like a silent connection
        }
        if (!confiee) fermer_silencieuse(runtime, connexion);
    }
    ecoute->silencieuses.clear();
    prise::fermer_attentes(ecoute->attentes);
    prise::fermer(ecoute->fd);
}

}  // namespace vantro::lan
