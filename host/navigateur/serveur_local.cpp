/*
 * Serves the browser window over loopback TCP. One accepting thread polls the listening socket and
 * hands each connection to a detached thread, which reads one request, passes it to repondre,
 * writes the response and closes. The threads share the Service and a connection count through
 * shared pointers, so both outlive the ServeurLocal object if a response is still in progress.
 */
#include "serveur_local.h"

#include <chrono>

#include "prise.h"

namespace vantro::navigateur {
namespace {

using lan::prise::Prise;
using horloge = std::chrono::steady_clock;

constexpr int max_connexions = 32;
constexpr auto duree_max_requete = std::chrono::seconds(30);

// A send may take only part of the text: if 600 of 1000 bytes go out, the loop resumes at byte
// 600. Each stall may last 5 seconds; after that, or on any other error, the rest is dropped
// without a report.
void ecrire_tout(Prise fd, const std::string& texte) {
    std::string_view reste = texte;
    while (!reste.empty()) {
        const long n = lan::prise::envoyer(fd, &reste, 1);
        if (n < 0) {
            const int code = lan::prise::derniere_erreur();
            if (lan::prise::interrompu(code)) continue;
            // A socket accepted on Windows keeps the listener's non-blocking mode: wait until it takes more.
            pollfd attente{fd, POLLOUT, 0};
            if (lan::prise::rien_a_prendre(code) && lan::prise::attendre(&attente, 1, 5000) > 0) continue;
            return;
        }
        if (n == 0) return;
        reste.remove_prefix(static_cast<std::size_t>(n));
    }
}

void servir(const std::shared_ptr<Service>& service, Prise fd, std::atomic<int>& connexions) {
    lan::prise::delais(fd, 5000);
    const auto limite = horloge::now() + duree_max_requete;
    // Each wait is capped by both 5 seconds of silence and what remains of the 30 seconds for the
    // whole request: 28 seconds in, it lasts 2 at most. A client that trickles bytes therefore
    // cannot hold its thread for long.
    const lan::LecteurOctets lire = [fd, limite](char* tampon, std::size_t taille) -> long {
        while (true) {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - horloge::now()).count();
            if (reste <= 0) return -1;
            pollfd attente{fd, POLLIN, 0};
            const int pret =
                lan::prise::attendre(&attente, 1, static_cast<int>(std::min<long long>(reste, 5000)));
            if (pret < 0 && lan::prise::interrompu(lan::prise::derniere_erreur())) continue;
            if (pret <= 0) return -1;
            const long n = lan::prise::recevoir(fd, tampon, taille);
            if (n < 0 && lan::prise::interrompu(lan::prise::derniere_erreur())) continue;
            return n;
        }
    };
    try {
        if (auto requete = lan::lire_requete(lire))
            ecrire_tout(fd, lan::serialiser_reponse(repondre(*service, *requete)));
    } catch (...) {
        // Nothing a client sends may end the host: the connection is simply dropped.
    }
    // Closing a TCP socket with unread input can reset the connection and lose the end of the
    // response, hence this order.
    lan::prise::fin_envoi(fd);
    lan::prise::vider_sans_attendre(fd);
    lan::prise::fermer(fd);
    connexions.fetch_sub(1);
}

Prise ecouter(std::uint16_t port) {
    const Prise fd = lan::prise::nouvelle(SOCK_STREAM);
    if (fd == lan::prise::invalide) return fd;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(fd, 64) != 0 ||
        !lan::prise::non_bloquante(fd)) {
        lan::prise::fermer(fd);
        return lan::prise::invalide;
    }
    return fd;
}

}  // namespace

std::string ServeurLocal::demarrer(std::uint16_t port_prefere) {
    if (!lan::prise::initialiser()) return "Winsock indisponible";
    Prise ecoute = ecouter(port_prefere);
    if (ecoute == lan::prise::invalide) ecoute = ecouter(0);
    if (ecoute == lan::prise::invalide) return lan::prise::message(lan::prise::derniere_erreur());
    sockaddr_in lie{};
    lan::prise::TailleAdresse taille = sizeof lie;
    if (::getsockname(ecoute, reinterpret_cast<sockaddr*>(&lie), &taille) != 0) {
        const int code = lan::prise::derniere_erreur();
        lan::prise::fermer(ecoute);
        return lan::prise::message(code);
    }
    // Port 0 lets the system choose, so the real port is read back from the socket. It is set
    // before the thread starts because hote_admis compares it with each request's host.
    service_->port = ntohs(lie.sin_port);
    actif_->store(true);
    accepteur_ = std::thread([service = service_, actif = actif_, ecoute] {
        auto connexions = std::make_shared<std::atomic<int>>(0);
        while (actif->load()) {
            pollfd attente{ecoute, POLLIN, 0};
            // The 100 ms limit lets the loop notice that actif_ has turned false.
            if (lan::prise::attendre(&attente, 1, 100) <= 0) continue;
            sockaddr_in pair{};
            const Prise fd = lan::prise::accepter(ecoute, &pair);
            if (fd == lan::prise::invalide) continue;
            // fetch_add gives the count before the addition: the 32nd connection reads 31 and is
            // served, the 33rd reads 32 and is closed unanswered.
            if (connexions->fetch_add(1) >= max_connexions) {
                connexions->fetch_sub(1);
                lan::prise::fermer(fd);
                continue;
            }
            try {
                std::thread([service, fd, connexions] { servir(service, fd, *connexions); }).detach();
            } catch (const std::system_error&) {
                // servir never ran, so its final steps are done here.
                connexions->fetch_sub(1);
                lan::prise::fermer(fd);
            }
        }
        lan::prise::fermer(ecoute);
    });
    return {};
}

void ServeurLocal::arreter() {
    actif_->store(false);
    if (accepteur_.joinable()) accepteur_.join();
}

}  // namespace vantro::navigateur
