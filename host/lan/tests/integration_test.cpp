// vantro-lan driven as a process: its standard input for the commands, real sockets on 127.0.0.1 for the API.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "etat.h"
#include "outils.h"
#include "runtime.h"
#include "securite.h"

namespace vantro::lan {
namespace {

using essais::DossierTemporaire;

constexpr const char* arret_premature = "vantro-lan s'est arrêté";

// One vantro-lan process; stopped by closing its input.
class ProcessusLan {
  public:
    explicit ProcessusLan(std::vector<std::string> arguments) {
        try {
            demarrer(arguments);
        } catch (const std::runtime_error& e) {
            // Under wine, a process started just as the previous one ends may meet wine's own server on its
            // way out and end before it starts: that start alone is tried once more.
            const char* lanceur = std::getenv("VANTRO_LAN_LANCEUR");
            if (!lanceur || !*lanceur || pid_ <= 0 || std::string(e.what()) != arret_premature) throw;
            abandonner();
            demarrer(arguments);
        }
    }
    ~ProcessusLan() {
        arreter();
        if (sortie_ >= 0) close(sortie_);
    }

  private:
    void abandonner() {
        close(entree_);
        close(sortie_);
        sortie_ = -1;
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        tampon_.clear();
    }

    void demarrer(std::vector<std::string> arguments) {
        int entree[2], sortie[2];
        if (pipe2(entree, O_CLOEXEC) != 0 || pipe2(sortie, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(entree[0], STDIN_FILENO);
            dup2(sortie[1], STDOUT_FILENO);
            // VANTRO_LAN_EXE and VANTRO_LAN_LANCEUR let the same cases drive another build of the server,
            // such as vantro-lan.exe under wine.
            const char* exe = std::getenv("VANTRO_LAN_EXE");
            std::string programme = exe && *exe ? exe : VANTRO_LAN_EXE;
            std::vector<char*> argv;
            const char* lanceur = std::getenv("VANTRO_LAN_LANCEUR");
            if (lanceur && *lanceur) argv.push_back(const_cast<char*>(lanceur));
            argv.push_back(programme.data());
            for (auto& a : arguments) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(entree[0]);
        close(sortie[1]);
        entree_ = entree[1];
        sortie_ = sortie[0];
        statut = json::parse(lire_ligne());
        port = statut.value("port", 0);
    }

  public:
    json commande(const json& c) {
        const std::string ligne = compact(c) + "\n";
        EXPECT_EQ(write(entree_, ligne.data(), ligne.size()), static_cast<ssize_t>(ligne.size()));
        return json::parse(lire_ligne());
    }
    // The command's answer when it is a JSON text (status, pull, revision).
    json commande_texte(const json& c) { return json::parse(commande(c).at("ok").get<std::string>()); }

    int arreter() {
        if (pid_ <= 0) return code_;
        close(entree_);
        int etat = 0;
        waitpid(pid_, &etat, 0);
        pid_ = 0;
        code_ = WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
        return code_;
    }
    pid_t pid() const { return pid_; }

    json statut;
    int port = 0;

  private:
    std::string lire_ligne() {
        while (tampon_.find('\n') == std::string::npos) {
            pollfd attente{sortie_, POLLIN, 0};
            if (poll(&attente, 1, 20000) <= 0) throw std::runtime_error("vantro-lan ne répond pas");
            char morceau[4096];
            const ssize_t n = read(sortie_, morceau, sizeof morceau);
            if (n <= 0) throw std::runtime_error(arret_premature);
            tampon_.append(morceau, static_cast<std::size_t>(n));
        }
        const auto fin = tampon_.find('\n');
        std::string ligne = tampon_.substr(0, fin);
        tampon_.erase(0, fin + 1);
        return ligne;
    }

    pid_t pid_ = 0;
    int entree_ = -1, sortie_ = -1, code_ = 0;
    std::string tampon_;
};

// A client socket connected to the server on 127.0.0.1; `source` binds it to another loopback address first,
// so that the server sees another client. A small `tampon_reception` makes the server wait to write a
// large answer.
int connecter_local(int port, const char* source = nullptr, int tampon_reception = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (tampon_reception > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &tampon_reception, sizeof tampon_reception);
    if (source != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source, &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    timeval delai{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
    return fd;
}

// Everything the server writes until it closes; the socket is closed then.
std::string lire_jusqu_a_la_fin(int fd) {
    std::string recu;
    char morceau[65536];
    for (ssize_t n; (n = recv(fd, morceau, sizeof morceau, 0)) > 0;)
        recu.append(morceau, static_cast<std::size_t>(n));
    close(fd);
    return recu;
}

// Sends raw bytes, half-closes, and answers everything the server wrote before closing.
std::string echanger(int port, const std::string& brut, const char* source = nullptr) {
    const int fd = connecter_local(port, source);
    if (fd < 0) return "connexion refusée";
    send(fd, brut.data(), brut.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    return lire_jusqu_a_la_fin(fd);
}

struct Reponse {
    int statut = 0;
    json corps;
};

// As the application's pages send it: JSON announced as such. `entetes` adds or overrides header lines.
Reponse http(int port, const std::string& methode, const std::string& chemin, const json& corps = nullptr,
             const std::string& jeton = "", const char* source = nullptr, const std::string& entetes = "") {
    std::string brut = methode + " " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                       "\r\nContent-Type: application/json\r\n" + entetes;
    if (!jeton.empty()) brut += "Authorization: Bearer " + jeton + "\r\n";
    const std::string texte = corps.is_null()     ? ""
                              : corps.is_string() ? corps.get<std::string>()
                                                  : compact(corps);
    brut += "Content-Length: " + std::to_string(texte.size()) + "\r\n\r\n" + texte;
    const std::string recu = echanger(port, brut, source);
    Reponse reponse;
    if (recu.rfind("HTTP/1.1 ", 0) != 0) return reponse;
    reponse.statut = std::stoi(recu.substr(9, 3));
    const auto debut = recu.find("\r\n\r\n");
    reponse.corps = json::parse(recu.substr(debut + 4), nullptr, false);
    return reponse;
}

// Gives the server a snapshot of `lignes` properties of 4 kB each.
void publier_gros_snapshot(ProcessusLan& lan, int lignes) {
    json gros = essais::snapshot_exemple();
    json biens = json::array();
    for (int i = 0; i < lignes; ++i)
        biens.push_back({{"id", "g" + std::to_string(i)}, {"notes", std::string(4000, 'n')}});
    gros["tables"]["biens_immobiliers"] = biens;
    ASSERT_TRUE(
        lan.commande({{"commande", "maj_snapshot_wifi"}, {"snapshotJson", compact(gros)}}).contains("ok"));
}

class Integration : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    std::string fichier_snapshot = dossier.fichier("snapshot.json");
    std::string fichier_etat = dossier.fichier("etat") + "/wifi_state.json";

    void SetUp() override {
        json snapshot = essais::snapshot_exemple();
        snapshot["invitations"][0]["expire_le_ms"] = 4102444800000;  // the server runs on the real clock
        std::ofstream(fichier_snapshot) << compact(snapshot);
    }

    std::unique_ptr<ProcessusLan> lancer(int port = 0) {
        return std::make_unique<ProcessusLan>(std::vector<std::string>{
            "--snapshot", fichier_snapshot, "--port", std::to_string(port == 0 ? port_libre() : port),
            "--ecoute", "127.0.0.1", "--ip-lan", "127.0.0.1", "--etat", fichier_etat});
    }

    static int port_libre() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t taille = sizeof sa;
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &taille);
        close(fd);
        return ntohs(sa.sin_port);
    }

  public:
    // Paul's first sign-in: his new secrets, and invitation 111111 used.
    static Reponse premier_acces_de_paul(int port) {
        return http(port, "POST", "/api/wifi/login",
                    {{"identifiant", "paul"},
                     {"pin_hash_hex", essais::pin_alice},
                     {"code_invite", "111111"},
                     {"nouveau_sel_hex", "ab"},
                     {"nouveau_pin_hash_hex", "p2"},
                     {"nouveau_mdp_hash_hex", "m2"}});
    }

    static std::string ouvrir_session(int port, const std::string& identifiant) {
        const auto r = http(port, "POST", "/api/wifi/login",
                            {{"identifiant", identifiant},
                             {"pin_hash_hex", essais::pin_alice},
                             {"mot_de_passe_hash_hex", essais::mdp_alice},
                             {"device_label", "Téléphone de " + identifiant}});
        EXPECT_EQ(r.statut, 200) << r.corps;
        return r.corps.value("token", "");
    }
};

TEST_F(Integration, ParcoursDUnCollaborateurEtDuPoste) {
    auto lan = lancer();
    EXPECT_EQ(lan->statut["actif"], true);
    EXPECT_EQ(lan->statut["url_base"], "http://127.0.0.1:" + std::to_string(lan->port));

    // Join and first sign-in with new secrets.
    const auto rejoint =
        http(lan->port, "POST", "/api/wifi/rejoindre", {{"code", "111111"}, {"device_label", "x"}});
    ASSERT_EQ(rejoint.statut, 200) << rejoint.corps;
    EXPECT_EQ(rejoint.corps["identifiant"], "paul");
    EXPECT_EQ(rejoint.corps["premier_acces"], true);
    EXPECT_EQ(http(lan->port, "GET", "/api/wifi/salt?identifiant=PAUL").corps["premier_acces"], true);
    const auto connexion = premier_acces_de_paul(lan->port);
    ASSERT_EQ(connexion.statut, 200) << connexion.corps;
    const std::string paul = connexion.corps["token"];
    EXPECT_EQ(connexion.corps["compte"]["premier_acces"], false);

    // Read, change, conflict then force.
    const auto lecture = http(lan->port, "GET", "/api/wifi/snapshot", nullptr, paul);
    ASSERT_EQ(lecture.statut, 200);
    EXPECT_EQ(lecture.corps["tables"]["biens_immobiliers"].size(), 2u);
    const json fiche = {{"id", "b1"}, {"designation", "Villa Paul"}};
    const auto maj = http(lan->port, "POST", "/api/wifi/mutate",
                          {{"type", "upsert"},
                           {"table", "biens_immobiliers"},
                           {"op_uuid", "p-1"},
                           {"base_version", 5},
                           {"record", fiche}},
                          paul);
    ASSERT_EQ(maj.statut, 200) << maj.corps;
    EXPECT_EQ(maj.corps["record"]["version_enregistrement"], 6);
    json conflit = {{"type", "upsert"},
                    {"table", "biens_immobiliers"},
                    {"op_uuid", "p-2"},
                    {"base_version", 5},
                    {"record", fiche}};
    const auto refus = http(lan->port, "POST", "/api/wifi/mutate", conflit, paul);
    EXPECT_EQ(refus.statut, 409);
    EXPECT_EQ(refus.corps["current"]["version_enregistrement"], 6);
    conflit["force"] = true;
    EXPECT_EQ(
        http(lan->port, "POST", "/api/wifi/mutate", conflit, paul).corps["record"]["version_enregistrement"],
        7);
    const auto repetee = http(lan->port, "POST", "/api/wifi/mutate", conflit, paul);
    // Revisions start above any earlier process's (from the clock), then rise by one per change.
    const auto depart = lan->statut["revision"].get<std::uint64_t>();
    EXPECT_EQ(repetee.corps, json({{"ok", true}, {"idempotent", true}, {"revision", depart + 2}}));

    // An operator may not delete.
    const std::string alice = ouvrir_session(lan->port, "alice");
    const auto suppression =
        http(lan->port, "POST", "/api/wifi/mutate",
             {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", "a-1"}, {"id", "b2"}}, alice);
    EXPECT_EQ(suppression.statut, 403);
    EXPECT_EQ(suppression.corps["erreur"],
              "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");

    // The main device pulls, then publishes its own state.
    const json pull = lan->commande_texte({{"commande", "tirer_mutations_wifi"}});
    ASSERT_EQ(pull["mutations"].size(), 2u);
    EXPECT_EQ(pull["mutations"][0]["op_uuid"], "p-1");
    EXPECT_EQ(pull["mutations"][1]["utilisateur"], "paul");
    EXPECT_EQ(pull["comptes_maj"][4]["pin_hash_hex"], "p2");
    EXPECT_EQ(pull["invitations_maj"][0]["statut"], "consommee");
    EXPECT_EQ(pull["sessions"].size(), 2u);
    EXPECT_TRUE(lan->commande_texte({{"commande", "tirer_mutations_wifi"}})["mutations"].empty());

    json snapshot = essais::snapshot_exemple();
    snapshot["tables"]["biens_immobiliers"][0]["designation"] = "Villa publiée";
    const json publie =
        lan->commande_texte({{"commande", "maj_snapshot_wifi"}, {"snapshotJson", compact(snapshot)}});
    EXPECT_EQ(publie, json({{"ok", true}, {"revision", depart + 3}}));
    EXPECT_EQ(http(lan->port, "GET", "/api/wifi/snapshot", nullptr, alice)
                  .corps["tables"]["biens_immobiliers"][0]["designation"],
              "Villa publiée");
    EXPECT_EQ(lan->commande({{"commande", "maj_snapshot_wifi"}, {"snapshotJson", "{oups"}})["erreur"]
                  .get<std::string>()
                  .rfind("Snapshot JSON invalide : ", 0),
              0u);

    // The owner revokes Paul's device.
    EXPECT_EQ(lan->commande({{"commande", "revoquer_session_wifi"}, {"token", paul}}),
              json({{"ok", nullptr}}));
    const auto revoquee = http(lan->port, "GET", "/api/wifi/snapshot", nullptr, paul);
    EXPECT_EQ(revoquee.statut, 401);
    EXPECT_EQ(revoquee.corps["erreur"], "Session révoquée par le Propriétaire.");
    const json etat = lan->commande_texte({{"commande", "etat_serveur_wifi"}});
    ASSERT_EQ(etat["sessions"].size(), 1u);
    EXPECT_EQ(etat["sessions"][0]["identifiant"], "Alice");
    EXPECT_EQ(essais::lire_texte(fichier_etat).find(alice), std::string::npos);

    EXPECT_EQ(lan->commande({{"commande", "arreter_serveur_wifi"}}), json({{"ok", nullptr}}));
    EXPECT_EQ(lan->commande_texte({{"commande", "etat_serveur_wifi"}})["actif"], false);
    EXPECT_EQ(echanger(lan->port, "GET / HTTP/1.1\r\n\r\n"), "connexion refusée");
    EXPECT_EQ(lan->arreter(), 0);
}

TEST_F(Integration, ChangementAccepteSurvitAuRedemarrage) {
    std::string jeton;
    {
        auto lan = lancer();
        jeton = ouvrir_session(lan->port, "gerard");
        const auto maj = http(lan->port, "POST", "/api/wifi/mutate",
                              {{"type", "upsert"},
                               {"table", "biens_immobiliers"},
                               {"op_uuid", "g-1"},
                               {"record", {{"id", "l1"}}}},
                              jeton);
        ASSERT_EQ(maj.statut, 200);
        EXPECT_EQ(lan->arreter(), 0);
    }
    auto lan = lancer();
    // Still readable by collaborators, and delivered to the main device once.
    EXPECT_EQ(http(lan->port, "GET", "/api/wifi/snapshot", nullptr, jeton)
                  .corps["tables"]["biens_immobiliers"][2]["id"],
              "l1");
    const json pull = lan->commande_texte({{"commande", "tirer_mutations_wifi"}});
    ASSERT_EQ(pull["mutations"].size(), 1u);
    EXPECT_EQ(pull["mutations"][0]["op_uuid"], "g-1");
    EXPECT_EQ(pull["mutations"][0]["utilisateur"], "gerard");
    EXPECT_EQ(http(lan->port, "POST", "/api/wifi/mutate",
                   {{"type", "upsert"},
                    {"table", "biens_immobiliers"},
                    {"op_uuid", "g-1"},
                    {"record", {{"id", "l1"}}}},
                   jeton)
                  .corps["idempotent"],
              true);
    EXPECT_EQ(lan->arreter(), 0);
    auto troisieme = lancer();
    EXPECT_TRUE(troisieme->commande_texte({{"commande", "tirer_mutations_wifi"}})["mutations"].empty());
}

TEST_F(Integration, PremierAccesSurvitAuRedemarrage) {
    {
        auto lan = lancer();
        const auto connexion = premier_acces_de_paul(lan->port);
        ASSERT_EQ(connexion.statut, 200) << connexion.corps;
        EXPECT_EQ(lan->arreter(), 0);
    }
    auto lan = lancer();
    const json pull = lan->commande_texte({{"commande", "tirer_mutations_wifi"}});
    ASSERT_TRUE(pull["comptes_maj"].is_array()) << pull;
    bool paul_trouve = false;
    for (const auto& compte : pull["comptes_maj"]) {
        if (compte.value("identifiant", "") != "paul") continue;
        paul_trouve = true;
        EXPECT_EQ(compte["pin_hash_hex"], "p2");
        EXPECT_EQ(compte["mot_de_passe_hash_hex"], "m2");
        EXPECT_EQ(compte["sel_hex"], "ab");
        EXPECT_EQ(compte["premier_acces"], false);
    }
    EXPECT_TRUE(paul_trouve);
    ASSERT_TRUE(pull["invitations_maj"].is_array()) << pull;
    EXPECT_EQ(pull["invitations_maj"][0]["code"], "111111");
    EXPECT_EQ(pull["invitations_maj"][0]["statut"], "consommee");
    EXPECT_EQ(lan->arreter(), 0);
    // Delivered once: the next start has nothing left to hand over.
    auto troisieme = lancer();
    const json suivant = troisieme->commande_texte({{"commande", "tirer_mutations_wifi"}});
    EXPECT_TRUE(suivant["comptes_maj"].is_null());
    EXPECT_TRUE(suivant["invitations_maj"].is_null());
}

TEST_F(Integration, ClientLentNeRetardePasLesAutres) {
    auto lan = lancer();
    std::atomic<bool> lent_fini{false};
    const auto goutte_a_goutte = [&](std::string brut) {
        const int fd = connecter_local(lan->port);
        for (char c : brut) {
            send(fd, &c, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        lent_fini = true;
        close(fd);
    };
    // One client drips its headers, another its sign-in body; neither holds the state lock while it waits.
    std::thread entetes(goutte_a_goutte, "GET /api");
    std::thread corps([&] {
        const int fd = connecter_local(lan->port);
        const std::string debut = "POST /api/wifi/login HTTP/1.1\r\nContent-Length: 40\r\n\r\n{";
        send(fd, debut.data(), debut.size(), MSG_NOSIGNAL);
        for (int i = 0; i < 6 && !lent_fini; ++i) {
            send(fd, " ", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(http(lan->port, "GET", "/api/wifi/info").statut, 200);
        EXPECT_EQ(http(lan->port, "POST", "/api/wifi/login", {{"identifiant", "personne"}}).statut, 401);
        EXPECT_FALSE(lent_fini) << "requête " << i << " servie après la fin du client lent";
    }
    entetes.join();
    corps.join();
}

// Requests already there when the server takes their connection, requests that come in pieces after it, and
// an answer larger than the socket takes at once, to a client that waits before reading: all answered whole.
TEST_F(Integration, RequetesEnRafaleEnMorceauxEtGrandeReponse) {
    auto lan = lancer();
    const std::string jeton = ouvrir_session(lan->port, "gerard");
    publier_gros_snapshot(*lan, 1500);

    const std::string info = "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> rafale;
    for (int i = 0; i < 20; ++i) {
        rafale.push_back(connecter_local(lan->port));
        send(rafale.back(), info.data(), info.size(), MSG_NOSIGNAL);
    }
    const int grande = connecter_local(lan->port, nullptr, 4096);
    ASSERT_GE(grande, 0);
    const std::string lecture =
        "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton + "\r\n\r\n";
    send(grande, lecture.data(), lecture.size(), MSG_NOSIGNAL);
    std::vector<int> en_morceaux;
    for (int i = 0; i < 3; ++i) en_morceaux.push_back(connecter_local(lan->port));
    for (std::size_t debut = 0; debut < info.size(); debut += 12) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::string morceau = info.substr(debut, 12);
        for (int fd : en_morceaux) send(fd, morceau.data(), morceau.size(), MSG_NOSIGNAL);
    }

    rafale.insert(rafale.end(), en_morceaux.begin(), en_morceaux.end());
    for (std::size_t i = 0; i < rafale.size(); ++i) {
        const std::string recu = lire_jusqu_a_la_fin(rafale[i]);
        EXPECT_EQ(recu.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << i << " : " << recu;
    }
    const std::string recu = lire_jusqu_a_la_fin(grande);
    ASSERT_EQ(recu.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << recu.substr(0, 200);
    const json corps = json::parse(recu.substr(recu.find("\r\n\r\n") + 4), nullptr, false);
    ASSERT_FALSE(corps.is_discarded()) << "réponse tronquée : " << recu.size() << " octets";
    EXPECT_EQ(corps["tables"]["biens_immobiliers"].size(), 1500u);
}

TEST_F(Integration, EntreesMalformeesSansPanne) {
    auto lan = lancer();
    const std::pair<std::string, std::string> cas[] = {
        {"sans fin d'en-têtes", "GET / HTTP/1.1\r\nHost: x\r\n"},
        {"ligne incomplète", "GET\r\n\r\n"},
        {"en-têtes énormes", "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a') + "\r\n\r\n"},
        {"rien", ""}};
    for (const auto& [nom, brut] : cas) EXPECT_EQ(echanger(lan->port, brut), "") << nom;

    const auto menteur =
        echanger(lan->port,
                 "POST /api/wifi/rejoindre HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Content-Length: 500\r\n\r\n"
                 "{\"code\":\"999999\"}");
    EXPECT_EQ(menteur.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << menteur;
    const std::pair<json, int> corps_invalides[] = {
        {"pas du json", 401}, {json::array({1}), 401}, {{{"identifiant", 5}}, 401}};
    for (const auto& [corps, statut] : corps_invalides) {
        EXPECT_EQ(http(lan->port, "POST", "/api/wifi/login", corps).statut, statut) << corps;
    }
    EXPECT_EQ(
        echanger(lan->port, "BREW /pot HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 405 Method Not Allowed\r\n", 0),
        0u);
    const std::string page = echanger(lan->port, "get /rejoindre-equipe?invite=123456 HTTP/1.1\r\n\r\n");
    EXPECT_NE(page.find("<meta name=\"vantro-wifi-host\" content=\"1\" />"), std::string::npos);
    EXPECT_NE(page.find("Content-Type: text/html; charset=utf-8\r\nContent-Length: "), std::string::npos);
    EXPECT_EQ(http(lan->port, "GET", "/api/wifi/info").statut, 200);
    EXPECT_EQ(lan->commande({{"commande", "inconnue"}})["erreur"], "Commande inconnue : inconnue");
    EXPECT_EQ(lan->arreter(), 0);
}

TEST_F(Integration, PortOccupeSuivantPuisSignalArrete) {
    // Hold a port so that the server must take the next one.
    const int occupe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(occupe, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    listen(occupe, 1);
    socklen_t taille = sizeof sa;
    getsockname(occupe, reinterpret_cast<sockaddr*>(&sa), &taille);
    const int port = ntohs(sa.sin_port);
    auto lan = lancer(port);
    EXPECT_NE(lan->port, port);
    EXPECT_GT(lan->port, port);
    EXPECT_LT(lan->port, port + 10);
    close(occupe);
    kill(lan->pid(), SIGTERM);
    EXPECT_EQ(lan->arreter(), 0);
}

TEST_F(Integration, ConnexionsAuDelaDuPlafondFermeesAussitot) {
    auto lan = lancer();
    // The server answers again once every place is free.
    const auto attendre_places_libres = [&] {
        int statut = 0;
        for (int essai = 0; essai < 100 && statut != 200; ++essai) {
            statut = http(lan->port, "GET", "/api/wifi/info").statut;
            if (statut != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return statut;
    };
    // Every place for requests being read: addresses with their share up to the reserve, then new
    // addresses one place each for the rest. The server drops a silent connection 5 s after taking it, so
    // the places must all be taken well within that; a slow round (wine on a busy machine, where each
    // connection waits in a thread of its own) is tried again.
    constexpr int hors_reserve = max_en_lecture - reserve_nouvelles_adresses;
    std::string recu = "x";
    for (int tour = 0; tour < 3 && !recu.empty(); ++tour) {
        std::vector<int> inactives;
        for (int i = 0; i < max_en_lecture; ++i) {
            const int adresse = i < hors_reserve ? 10 + i / max_lectures_par_adresse : 20 + i - hors_reserve;
            const std::string source = "127.0.0." + std::to_string(adresse);
            inactives.push_back(connecter_local(lan->port, source.c_str()));
        }
        const bool toutes = std::count(inactives.begin(), inactives.end(), -1) == 0;
        // Once the server has taken them all, one more connection is closed without a word.
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
        recu = "x";
        while (toutes && !recu.empty() && std::chrono::steady_clock::now() < fin) {
            recu = echanger(lan->port, "GET /api/wifi/info HTTP/1.1\r\n\r\n");
            if (!recu.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (int fd : inactives)
            if (fd >= 0) close(fd);
        EXPECT_EQ(attendre_places_libres(), 200);
    }
    EXPECT_EQ(recu, "");
}

// A stop frees the port at once while a request is still arriving; that request is still answered, and a
// start in the same process serves again, many connections in a row.
TEST_F(Integration, ArretPuisRedemarrageDansLeMemeProcessus) {
    auto lan = lancer();
    const int en_cours = connecter_local(lan->port);
    ASSERT_GE(en_cours, 0);
    const std::string debut = "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    send(en_cours, debut.data(), debut.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    EXPECT_EQ(lan->commande({{"commande", "arreter_serveur_wifi"}}), json({{"ok", nullptr}}));
    EXPECT_EQ(echanger(lan->port, "GET / HTTP/1.1\r\n\r\n"), "connexion refusée");
    send(en_cours, "\r\n", 2, MSG_NOSIGNAL);
    std::string recu;
    char morceau[4096];
    for (ssize_t n; (n = recv(en_cours, morceau, sizeof morceau, 0)) > 0;)
        recu.append(morceau, static_cast<std::size_t>(n));
    close(en_cours);
    EXPECT_EQ(recu.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << recu;

    const json statut = lan->commande_texte({{"commande", "demarrer_serveur_wifi"}, {"port", lan->port}});
    EXPECT_EQ(statut["actif"], true);
    const int port = statut["port"].get<int>();
    for (int i = 0; i < 40; ++i) ASSERT_EQ(http(port, "GET", "/api/wifi/info").statut, 200) << i;
    EXPECT_EQ(lan->arreter(), 0);
}

// The revision that tags snapshot reads never comes back after a restart: a browser holding the tag of the
// earlier process gets the new tables, never a 304 over stale ones.
TEST_F(Integration, EtiquetteDuSnapshotNouvelleApresRedemarrage) {
    const auto lire = [](int port, const std::string& jeton, const std::string& etiquette) {
        const std::string brut =
            "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton + "\r\n" +
            (etiquette.empty() ? "" : "If-None-Match: " + etiquette + "\r\n") + "\r\n";
        return echanger(port, brut);
    };
    const auto etiquette_de = [](const std::string& reponse) {
        const auto debut = reponse.find("ETag: ") + 6;
        return reponse.substr(debut, reponse.find("\r\n", debut) - debut);
    };
    std::string jeton, etiquette;
    {
        auto lan = lancer();
        jeton = ouvrir_session(lan->port, "alice");
        etiquette = etiquette_de(lire(lan->port, jeton, ""));
    }
    json snapshot = essais::snapshot_exemple();
    snapshot["invitations"][0]["expire_le_ms"] = 4102444800000;
    snapshot["tables"]["biens_immobiliers"][0]["designation"] = "Villa vendue";
    std::ofstream(fichier_snapshot) << compact(snapshot);
    auto lan = lancer();
    const std::string reponse = lire(lan->port, jeton, etiquette);
    EXPECT_EQ(reponse.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reponse.substr(0, 200);
    EXPECT_NE(reponse.find("Villa vendue"), std::string::npos);
}

// The owner gives each account its properties: a caretaker limited to one compound reads that compound's
// records only, cannot change another's, never receives the owner's money figures, and a change of his
// properties gives his reads a new tag.
TEST_F(Integration, PerimetreDesBiensEtMontantsSelonLeRole) {
    auto lan = lancer();
    json snapshot = essais::snapshot_exemple();
    snapshot["invitations"][0]["expire_le_ms"] = 4102444800000;
    snapshot["comptes"][0]["perimetre_biens"] = json::array({"KLV-001"});  // alice, operateur
    snapshot["comptes"][2]["perimetre_biens"] = json::array({"KLV-001"});  // gerard, gestionnaire
    snapshot["tables"] = json::parse(R"({
      "biens_immobiliers": [
        {"id": "b1", "code_bien": "KLV-001", "designation_bien": "Cour Mabiala", "prix_unitaire": 9000000},
        {"id": "b2", "code_bien": "KLV-002", "designation_bien": "Villa", "prix_unitaire": 5000000}],
      "locations_loyers": [
        {"id": "q1", "code_bien": "KLV-001", "locataire_nom": "Grâce", "montant_total": 50000},
        {"id": "q2", "code_bien": "KLV-002", "locataire_nom": "Luc", "montant_total": 90000}],
      "tresorerie_propriete": [
        {"id": "t1", "code_bien": "KLV-001", "categorie_flux": "Loyer encaissé", "montant_mvt": 50000,
         "encaisse_par": "alice"},
        {"id": "t2", "code_bien": "KLV-001", "categorie_flux": "Travaux & Réparations", "montant_mvt": 300000},
        {"id": "t3", "code_bien": "", "categorie_flux": "Remise d'espèces", "montant_mvt": 20000,
         "encaisse_par": "alice"}]})");
    snapshot["regles_acces"] = json::parse(R"({
      "liens_bien": {"biens_immobiliers": "code_bien", "locations_loyers": "code_bien",
                     "tresorerie_propriete": "code_bien"},
      "sans_montants": {"biens_immobiliers": {"masques": ["prix_unitaire"]}, "locations_loyers": {},
                        "tresorerie_propriete": {"lignes": {"champ": "categorie_flux",
                                                            "valeurs": ["Loyer encaissé"]}}},
      "collecteur": {"tresorerie_propriete": "encaisse_par"}})");
    const auto publier = [&] {
        return lan->commande({{"commande", "maj_snapshot_wifi"}, {"snapshotJson", compact(snapshot)}});
    };
    ASSERT_TRUE(publier().contains("ok"));
    const auto lire = [&](const std::string& jeton, const std::string& etiquette = "") {
        return echanger(lan->port,
                        "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                            jeton + "\r\n" +
                            (etiquette.empty() ? "" : "If-None-Match: " + etiquette + "\r\n") + "\r\n");
    };
    const auto etiquette_de = [](const std::string& reponse) {
        const auto debut = reponse.find("ETag: ") + 6;
        return reponse.substr(debut, reponse.find("\r\n", debut) - debut);
    };
    const auto tables_de = [](const std::string& reponse) {
        return json::parse(reponse.substr(reponse.find("\r\n\r\n") + 4))["tables"];
    };
    const auto ids = [](const json& lignes) {
        std::vector<std::string> liste;
        for (const auto& l : lignes) liste.push_back(l["id"]);
        return liste;
    };
    using Ids = std::vector<std::string>;

    // The manager of one compound: its records with their money, nothing of the other property.
    const std::string gerard = ouvrir_session(lan->port, "gerard");
    const std::string lecture_gerard = lire(gerard);
    const json vue_gerard = tables_de(lecture_gerard);
    EXPECT_EQ(ids(vue_gerard["biens_immobiliers"]), Ids{"b1"});
    EXPECT_EQ(vue_gerard["biens_immobiliers"][0]["prix_unitaire"], 9000000);
    EXPECT_EQ(ids(vue_gerard["locations_loyers"]), Ids{"q1"});
    EXPECT_EQ(ids(vue_gerard["tresorerie_propriete"]), (Ids{"t1", "t2"}));
    // An unrestricted manager sees both.
    const std::string paul = premier_acces_de_paul(lan->port).corps.value("token", "");
    EXPECT_EQ(ids(tables_de(lire(paul))["locations_loyers"]), (Ids{"q1", "q2"}));

    // Changes: inside the scope accepted; another property's record, or moving one there, refused.
    const auto changer = [&](const std::string& jeton, const std::string& op, const std::string& table,
                             const json& fiche) {
        return http(lan->port, "POST", "/api/wifi/mutate",
                    {{"type", "upsert"}, {"table", table}, {"op_uuid", op}, {"record", fiche}}, jeton);
    };
    EXPECT_EQ(
        changer(
            gerard, "g-1", "locations_loyers",
            {{"id", "q1"}, {"code_bien", "KLV-001"}, {"locataire_nom", "Grâce"}, {"montant_total", 50000}})
            .statut,
        200);
    const std::string hors_perimetre =
        "Ce bien ne fait pas partie de votre périmètre : modification refusée. Demandez l'accès au "
        "Propriétaire.";
    for (const auto& [op, fiche] : std::vector<std::pair<std::string, json>>{
             {"g-2", {{"id", "q2"}, {"code_bien", "KLV-002"}, {"locataire_nom", "Luc"}}},
             {"g-3", {{"id", "q2"}, {"code_bien", "KLV-001"}}},
             {"g-4", {{"id", "q1"}, {"code_bien", "KLV-002"}}},
             {"g-5", {{"id", "q9"}, {"code_bien", "KLV-002"}}}}) {
        const auto refus = changer(gerard, op, "locations_loyers", fiche);
        EXPECT_EQ(refus.statut, 403) << op;
        EXPECT_EQ(refus.corps["erreur"], hors_perimetre) << op;
    }
    const auto suppression =
        http(lan->port, "POST", "/api/wifi/mutate",
             {{"type", "delete"}, {"table", "locations_loyers"}, {"op_uuid", "g-6"}, {"id", "q2"}}, gerard);
    EXPECT_EQ(suppression.statut, 403);

    // The caretaker of the compound: no money figure of the owner (no price, no expense), but his
    // receipts, the payments that make them and the cash he handed over.
    const std::string alice = ouvrir_session(lan->port, "alice");
    const json vue_alice = tables_de(lire(alice));
    EXPECT_EQ(ids(vue_alice["biens_immobiliers"]), Ids{"b1"});
    EXPECT_FALSE(vue_alice["biens_immobiliers"][0].contains("prix_unitaire"));
    EXPECT_EQ(vue_alice["locations_loyers"][0]["montant_total"], 50000);
    EXPECT_EQ(ids(vue_alice["tresorerie_propriete"]), (Ids{"t1", "t3"}));
    EXPECT_EQ(compact(vue_alice).find("300000"), std::string::npos);
    EXPECT_EQ(compact(vue_alice).find("9000000"), std::string::npos);
    // His change to the property keeps the price he never received; an expense stays out of his reach.
    EXPECT_EQ(changer(alice, "a-1", "biens_immobiliers",
                      {{"id", "b1"}, {"code_bien", "KLV-001"}, {"designation_bien", "Cour Mabiala Sud"}})
                  .statut,
              200);
    const auto depense =
        changer(alice, "a-2", "tresorerie_propriete",
                {{"id", "t2"}, {"code_bien", "KLV-001"}, {"categorie_flux", "Loyer encaissé"}});
    EXPECT_EQ(depense.statut, 403);
    EXPECT_EQ(depense.corps["erreur"],
              "Votre rôle ne donne pas accès aux montants de cette fiche : modification réservée au "
              "Gestionnaire ou au Propriétaire.");

    // The owner gives gerard the second property too, while paul's new secrets still wait for the pull:
    // his tag is new, the read brings it, and the accounts handed back carry it.
    const std::string etiquette = etiquette_de(lire(gerard));
    EXPECT_NE(etiquette, etiquette_de(lire(paul)));
    EXPECT_EQ(lire(gerard, etiquette).rfind("HTTP/1.1 304", 0), 0u);
    snapshot["comptes"][2]["perimetre_biens"] = json::array({"KLV-001", "KLV-002"});
    ASSERT_TRUE(publier().contains("ok"));
    const std::string apres = lire(gerard, etiquette);
    ASSERT_EQ(apres.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << apres.substr(0, 200);
    EXPECT_NE(etiquette_de(apres), etiquette);
    EXPECT_EQ(ids(tables_de(apres)["locations_loyers"]), (Ids{"q1", "q2"}));

    const json pull = lan->commande_texte({{"commande", "tirer_mutations_wifi"}});
    ASSERT_EQ(pull["mutations"].size(), 2u);
    EXPECT_EQ(pull["mutations"][1]["record"]["prix_unitaire"], 9000000);
    EXPECT_EQ(pull["mutations"][1]["record"]["designation_bien"], "Cour Mabiala Sud");
    EXPECT_EQ(pull["comptes_maj"][2]["perimetre_biens"], json::array({"KLV-001", "KLV-002"}));
    EXPECT_EQ(pull["comptes_maj"][4]["pin_hash_hex"], "p2");
}

// A request may announce no more body than its route needs: a sign-in, or a change without a live session,
// is refused at once instead of being given megabytes of memory.
TEST_F(Integration, CorpsAnnonceAuDelaDeSaRouteRefuseSansLeLire) {
    auto lan = lancer();
    for (const std::string chemin : {"/api/wifi/login", "/api/wifi/mutate"}) {
        const std::string entetes = "POST " + chemin +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer inconnu\r\n"
                                    "Content-Type: application/json\r\nContent-Length: 4194304\r\n\r\n{";
        const std::string recu = echanger(lan->port, entetes);
        EXPECT_EQ(recu.rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u) << chemin << " : " << recu;
    }
    // A live session may send a change of a few hundred kilobytes.
    const std::string jeton = ouvrir_session(lan->port, "gerard");
    const auto grande = http(lan->port, "POST", "/api/wifi/mutate",
                             {{"type", "upsert"},
                              {"table", "biens_immobiliers"},
                              {"op_uuid", "g-200"},
                              {"record", {{"id", "b7"}, {"notes", std::string(200 * 1024, 'x')}}}},
                             jeton);
    EXPECT_EQ(grande.statut, 200) << grande.corps;
}

// --- What an attacker on the same network tries, each case on a fresh server and bounded in time
// ---------------

using Attaque = std::function<void(ProcessusLan& lan, const std::string& fichier_etat)>;

struct CasAttaque {
    const char* nom;
    Attaque jouer;
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasAttaque& cas, std::ostream* sortie) { *sortie << cas.nom; }

class Attaques : public Integration, public ::testing::WithParamInterface<CasAttaque> {};

// Every socket of the test has 20-second time-outs; a case that takes longer than this has hung somewhere.
constexpr auto duree_max_attaque = std::chrono::seconds(30);

TEST_P(Attaques, LeServeurTientEtLesAutresSontServis) {
    const auto debut = std::chrono::steady_clock::now();
    auto lan = lancer();
    GetParam().jouer(*lan, fichier_etat);
    EXPECT_EQ(http(lan->port, "GET", "/api/wifi/info").statut, 200) << "serveur hors service après l'attaque";
    EXPECT_EQ(lan->arreter(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, duree_max_attaque);
}

const std::string ip_lente = "127.0.0.2";
const std::string ip_autre = "127.0.0.3";

void imbrication_profonde(ProcessusLan& lan, const std::string&) {
    // 90,000 nested arrays in an object, 180 kB, no sign-in needed.
    const std::string corps = R"({"code":)" + std::string(90000, '[') + std::string(90000, ']') + "}";
    for (const char* chemin : {"/api/wifi/rejoindre", "/api/wifi/login"}) {
        const auto r = http(lan.port, "POST", chemin, corps);
        EXPECT_EQ(r.statut, 400) << chemin;
        EXPECT_EQ(r.corps["erreur"], "Requête refusée : données JSON imbriquées sur plus de 64 niveaux.");
    }
}

// 64 connections from one address, each with `debut` of its request line (perhaps nothing) and then nothing.
void connexions_lentes(ProcessusLan& lan, const std::string& debut) {
    std::vector<int> lentes;
    for (int i = 0; i < 64; ++i) {
        const int fd = connecter_local(lan.port, ip_lente.c_str());
        ASSERT_GE(fd, 0);
        send(fd, debut.data(), debut.size(), MSG_NOSIGNAL);
        lentes.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Another address is answered at once, long before the slow ones are dropped; the slow address has
    // used up its share.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(http(lan.port, "GET", "/api/wifi/info", nullptr, "", ip_autre.c_str()).statut, 200);
    EXPECT_EQ(http(lan.port, "GET", "/api/wifi/info", nullptr, "", ip_lente.c_str()).statut, 0);
    // The slow address itself holds only its share; the rest was closed without a word, and the share
    // is closed once the few seconds for the headers have passed.
    // All within a few seconds more than that delay, not one socket time-out after another.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int fermees = 0;
    char octet;
    for (int fd : lentes) {
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
        pollfd attente{fd, POLLIN, 0};
        poll(&attente, 1, static_cast<int>(std::max<std::int64_t>(reste.count(), 0)));
        const ssize_t n = recv(fd, &octet, 1, MSG_DONTWAIT);
        // Closed with its byte unread, a connection may end with a reset rather than an orderly end.
        fermees += n == 0 || (n < 0 && errno == ECONNRESET) ? 1 : 0;
        close(fd);
    }
    EXPECT_EQ(fermees, 64);
    // Each place is given back as its connection is dropped.
    EXPECT_EQ(http(lan.port, "GET", "/api/wifi/info", nullptr, "", ip_lente.c_str()).statut, 200);
}

void codes_devines(ProcessusLan& lan, const std::string&) {
    int refus = 0;
    for (int i = 0; i < 20; ++i) {
        const auto r = http(lan.port, "POST", "/api/wifi/rejoindre", {{"code", std::to_string(900000 + i)}},
                            "", ip_lente.c_str());
        if (r.statut == 429) {
            ++refus;
            EXPECT_EQ(r.corps["erreur"], "Trop de tentatives de code d'invitation. Réessayez dans 1 minute.");
        } else {
            EXPECT_EQ(r.statut, 404) << i;
        }
    }
    EXPECT_EQ(refus, 15);
    EXPECT_EQ(
        http(lan.port, "POST", "/api/wifi/rejoindre", {{"code", "111111"}}, "", ip_lente.c_str()).statut,
        429);
    const auto rejoint =
        http(lan.port, "POST", "/api/wifi/rejoindre", {{"code", "111111"}}, "", ip_autre.c_str());
    EXPECT_EQ(rejoint.statut, 200) << rejoint.corps;
}

void verrouillage_d_autrui(ProcessusLan& lan, const std::string&) {
    for (int i = 0; i < 10; ++i) {
        const auto r = http(lan.port, "POST", "/api/wifi/login",
                            {{"identifiant", "alice"}, {"pin_hash_hex", "0"}}, "", ip_lente.c_str());
        EXPECT_EQ(r.statut, i < 5 ? 401 : 429) << i;
    }
    const auto titulaire = http(lan.port, "POST", "/api/wifi/login",
                                {{"identifiant", "alice"},
                                 {"pin_hash_hex", essais::pin_alice},
                                 {"mot_de_passe_hash_hex", essais::mdp_alice}},
                                "", ip_autre.c_str());
    EXPECT_EQ(titulaire.statut, 200) << titulaire.corps;
}

void requetes_d_une_autre_page(ProcessusLan& lan, const std::string&) {
    const json bon = {{"identifiant", "alice"},
                      {"pin_hash_hex", essais::pin_alice},
                      {"mot_de_passe_hash_hex", essais::mdp_alice}};
    // What a blind no-cors POST from a page elsewhere can send.
    EXPECT_EQ(
        http(lan.port, "POST", "/api/wifi/login", bon, "", nullptr, "Content-Type: text/plain\r\n").statut,
        415);
    const auto etrangere =
        http(lan.port, "POST", "/api/wifi/login", bon, "", nullptr, "Origin: http://evil.example\r\n");
    EXPECT_EQ(etrangere.statut, 403);
    EXPECT_EQ(etrangere.corps["erreur"], "Requête d'une autre origine refusée.");
    // The server's own page is answered.
    const std::string propre = "Origin: http://127.0.0.1:" + std::to_string(lan.port) + "\r\n";
    EXPECT_EQ(http(lan.port, "POST", "/api/wifi/login", bon, "", nullptr, propre).statut, 200);
}

void changements_demesures(ProcessusLan& lan, const std::string&) {
    const std::string jeton = Integration::ouvrir_session(lan.port, "gerard");
    const auto changer = [&](const json& corps) {
        return http(lan.port, "POST", "/api/wifi/mutate", corps, jeton);
    };
    const json grande = {{"type", "upsert"},
                         {"table", "biens_immobiliers"},
                         {"op_uuid", "g-1"},
                         {"record", {{"id", "b9"}, {"notes", std::string(300 * 1024, 'x')}}}};
    EXPECT_EQ(changer(grande).statut, 413);
    EXPECT_EQ(
        changer({{"type", "upsert"}, {"table", "inventee"}, {"op_uuid", "g-2"}, {"record", {{"id", "x"}}}})
            .statut,
        400);
    const auto debordement = changer({{"type", "upsert"},
                                      {"table", "biens_immobiliers"},
                                      {"op_uuid", "g-3"},
                                      {"base_version", 9223372036854775807LL},
                                      {"record", {{"id", "b1"}}}});
    EXPECT_EQ(debordement.statut, 400);
    const json lecture = http(lan.port, "GET", "/api/wifi/snapshot", nullptr, jeton).corps;
    EXPECT_EQ(lecture["tables"]["biens_immobiliers"][0]["version_enregistrement"], 5);
    EXPECT_FALSE(lecture["tables"].contains("inventee"));
    EXPECT_TRUE(lan.commande_texte({{"commande", "tirer_mutations_wifi"}})["mutations"].empty());
}

void connexions_en_rafale(ProcessusLan& lan, const std::string& fichier_etat) {
    for (int i = 0; i < 50; ++i) Integration::ouvrir_session(lan.port, "alice");
    EXPECT_LE(lan.commande_texte({{"commande", "etat_serveur_wifi"}})["sessions"].size(), 10u);
    EXPECT_LE(json::parse(essais::lire_texte(fichier_etat))["sessions"].size(), 10u);
}

// 64 connections of one signed-in reader read a large snapshot 2 KB every 2 s: the account keeps a few
// answers at a time, a reader that slow loses its place, and everyone else is served all along.
void lecteurs_lents_d_un_compte(ProcessusLan& lan, const std::string&) {
    const std::string jeton = Integration::ouvrir_session(lan.port, "bob");
    publier_gros_snapshot(lan, 3000);
    std::vector<int> lents;
    for (int i = 0; i < 64; ++i) {
        const int fd = connecter_local(lan.port, ip_lente.c_str(), 4096);
        ASSERT_GE(fd, 0);
        const std::string brut =
            "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton +
            "\r\n\r\n";
        send(fd, brut.data(), brut.size(), MSG_NOSIGNAL);
        lents.push_back(fd);
    }
    std::atomic<bool> fini{false};
    std::thread goutte([&] {
        char morceau[2048];
        while (!fini) {
            for (int fd : lents) recv(fd, morceau, sizeof morceau, MSG_DONTWAIT);
            for (int i = 0; i < 20 && !fini; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (int tour = 0; tour < 4; ++tour) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(http(lan.port, "GET", "/api/wifi/info", nullptr, "", ip_autre.c_str()).statut, 200) << tour;
        const auto r = http(lan.port, "POST", "/api/wifi/login",
                            {{"identifiant", "gerard"},
                             {"pin_hash_hex", essais::pin_alice},
                             {"mot_de_passe_hash_hex", essais::mdp_alice}},
                            "", ip_autre.c_str());
        EXPECT_EQ(r.statut, 200) << tour;
    }
    fini = true;
    goutte.join();
    for (int fd : lents) close(fd);
}

// 32 connections from each of two addresses send one byte of their request and wait: each address holds only
// its share, so a third address and a signed-in reader are still served.
void entetes_lents_de_deux_adresses(ProcessusLan& lan, const std::string&) {
    const std::string jeton = Integration::ouvrir_session(lan.port, "alice");
    std::vector<int> lentes;
    for (const std::string& source : {ip_lente, ip_autre}) {
        for (int i = 0; i < 32; ++i) {
            const int fd = connecter_local(lan.port, source.c_str());
            ASSERT_GE(fd, 0);
            send(fd, "G", 1, MSG_NOSIGNAL);
            lentes.push_back(fd);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(http(lan.port, "GET", "/api/wifi/info", nullptr, "", "127.0.0.4").statut, 200) << i;
        EXPECT_EQ(http(lan.port, "GET", "/api/wifi/snapshot", nullptr, jeton, "127.0.0.5").statut, 200) << i;
    }
    for (int fd : lentes) close(fd);
}

// One slow connection from each of 64 addresses takes every common reading place. A phone signed in
// earlier from its own address still reads, through the places kept for signed-in accounts, while an
// address where nobody signed in gets none of them.
void entetes_lents_de_nombreuses_adresses(ProcessusLan& lan, const std::string&) {
    const char* telephone = "127.0.0.5";
    const auto connexion = http(lan.port, "POST", "/api/wifi/login",
                                {{"identifiant", "alice"},
                                 {"pin_hash_hex", essais::pin_alice},
                                 {"mot_de_passe_hash_hex", essais::mdp_alice}},
                                "", telephone);
    ASSERT_EQ(connexion.statut, 200) << connexion.corps;
    const std::string jeton = connexion.corps.value("token", "");
    std::vector<int> lentes;
    for (int i = 0; i < 64; ++i) {
        const std::string source = "127.0.0." + std::to_string(10 + i);
        const int fd = connecter_local(lan.port, source.c_str());
        ASSERT_GE(fd, 0);
        send(fd, "G", 1, MSG_NOSIGNAL);
        lentes.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(http(lan.port, "GET", "/api/wifi/info", nullptr, "", "127.0.0.6").statut, 0)
        << "an unknown address took a place kept for signed-in accounts";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(http(lan.port, "GET", "/api/wifi/snapshot", nullptr, jeton, telephone).statut, 200) << i;
    for (int fd : lentes) close(fd);
    // The server frees those places as it sees each connection end, not at the instant the test closes it.
    for (int i = 0; i < 50 && http(lan.port, "GET", "/api/wifi/info").statut != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Attaques,
    ::testing::Values(CasAttaque{"imbrication_profonde", imbrication_profonde},
                      CasAttaque{"connexions_lentes_d_une_adresse",
                                 [](ProcessusLan& lan, const std::string&) { connexions_lentes(lan, "G"); }},
                      CasAttaque{"connexions_muettes_d_une_adresse",
                                 [](ProcessusLan& lan, const std::string&) { connexions_lentes(lan, ""); }},
                      CasAttaque{"codes_d_invitation_devines", codes_devines},
                      CasAttaque{"verrouillage_d_autrui", verrouillage_d_autrui},
                      CasAttaque{"requetes_d_une_autre_page", requetes_d_une_autre_page},
                      CasAttaque{"changements_demesures", changements_demesures},
                      CasAttaque{"connexions_en_rafale", connexions_en_rafale},
                      CasAttaque{"lecteurs_lents_d_un_compte", lecteurs_lents_d_un_compte},
                      CasAttaque{"entetes_lents_de_deux_adresses", entetes_lents_de_deux_adresses},
                      CasAttaque{"entetes_lents_de_nombreuses_adresses",
                                 entetes_lents_de_nombreuses_adresses}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Integration, FichierDEtatIllisibleMisDeCoteAuDemarrage) {
    std::filesystem::create_directories(std::filesystem::path(fichier_etat).parent_path());
    std::ofstream(fichier_etat) << "{\"sessions\":[tronqué";
    auto lan = lancer();
    EXPECT_EQ(http(lan->port, "GET", "/api/wifi/info").statut, 200);
    std::string ecarte;
    for (const auto& entree :
         std::filesystem::directory_iterator(std::filesystem::path(fichier_etat).parent_path())) {
        if (entree.path().filename().string().starts_with("wifi_state.json.illisible-"))
            ecarte = entree.path();
    }
    ASSERT_FALSE(ecarte.empty());
    EXPECT_EQ(essais::lire_texte(ecarte), "{\"sessions\":[tronqué");
    Integration::ouvrir_session(lan->port, "alice");
    EXPECT_EQ(essais::lire_texte(ecarte), "{\"sessions\":[tronqué");
}

}  // namespace
}  // namespace vantro::lan
