#include "service.h"

#include "liens_constantes.h"
#include "pont/liens.h"
#include "pont/protocole.h"
#include "ressources/ressources.h"
#include "securite.h"

namespace vantro::navigateur {
namespace {

// Tells the page that its bridge is this server (app/plateforme/pontNavigateur.ts).
constexpr std::string_view marqueur = "<meta name=\"vantro-pont\" content=\"http\" />";

std::string avec_marqueur(std::string page) {
    const auto fin_tete = page.find("</head>");
    page.insert(fin_tete == std::string::npos ? 0 : fin_tete, marqueur);
    return page;
}

// The names under which the page may reach this server: the fixed origin, and the loopback address of the
// day for a user who opens it by hand. Any other name is a page of elsewhere that had its name resolved to
// this machine (DNS rebinding): it gets nothing.
bool hote_admis(const Service& service, std::string_view hote) {
    const std::string port = std::to_string(service.port);
    return hote == nom_hote || hote == std::string(nom_hote) + ":80" || hote == "127.0.0.1:" + port ||
           hote == "localhost:" + port;
}

lan::ReponseHttp refus(int statut, const std::string& message) {
    auto r = lan::reponse_json_texte(statut, reponse_en_texte(Reponse::echec(message)));
    return r;
}

std::string entetes_page() {
    return "Content-Security-Policy: " + politique_contenu() +
           "\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\nReferrer-Policy: no-referrer\r\n";
}

lan::ReponseHttp servir_fichier(const std::string& chemin) {
    const Ressource* ressource = ressource_pour_url(chemin);
    lan::ReponseHttp reponse;
    reponse.cache_controle = "no-cache";
    reponse.entetes_sup = entetes_page();
    if (ressource == nullptr) {
        reponse.statut = 404;
        reponse.type_contenu = "text/plain; charset=utf-8";
        reponse.corps =
            trouver_ressource("/index.html") == nullptr
                ? "Application web absente de cet exécutable : construisez-la (npm run build) puis l'hôte."
                : "Introuvable : " + lan::utf8_valide(chemin);
        return reponse;
    }
    auto contenu = decompresser(*ressource);
    if (!contenu) {
        reponse.statut = 500;
        reponse.type_contenu = "text/plain; charset=utf-8";
        reponse.corps = "Ressource endommagée : " + chemin;
        return reponse;
    }
    reponse.type_contenu = std::string(ressource->type_mime);
    reponse.corps =
        ressource->chemin == "/index.html" ? avec_marqueur(std::move(*contenu)) : std::move(*contenu);
    return reponse;
}

}  // namespace

std::string politique_contenu() {
    std::string connexions = "'self'";
    for (auto hote : liens::hotes_editeur) connexions += " https://" + std::string(hote);
    connexions += " http://127.0.0.1:* http://localhost:*";
    return "default-src 'self' 'unsafe-inline' data: blob:; img-src 'self' data: blob:; "
           "font-src 'self' data:; connect-src " +
           connexions + "; frame-ancestors 'none'; form-action 'self'";
}

lan::ReponseHttp repondre(Service& service, const lan::Requete& requete) {
    if (!hote_admis(service, requete.hote)) return refus(421, "Requête refusée : hôte inconnu.");
    if (requete.chemin == chemin_pont) {
        if (requete.methode != "POST") return refus(405, "Requête refusée : méthode non admise.");
        // The page's own origin only, as the browser states it: a page of any other site is refused even
        // when it knows the address.
        if (requete.origine != "http://" + requete.hote)
            return refus(403, "Requête refusée : origine étrangère.");
        if (requete.jeton.empty() || !lan::egal_temps_constant(requete.jeton, service.secret))
            return refus(401, "Requête refusée : secret absent ou faux.");
        if (requete.type_contenu.rfind("application/json", 0) != 0)
            return refus(415, "Requête refusée : le corps doit être du JSON.");
        std::lock_guard verrou(service.appels);
        return lan::reponse_json_texte(200, traiter_appel(service.registre, requete.corps));
    }
    if (requete.methode != "GET" && requete.methode != "HEAD")
        return refus(405, "Requête refusée : méthode non admise.");
    auto reponse = servir_fichier(requete.chemin);
    if (requete.methode == "HEAD") reponse.corps.clear();
    return reponse;
}

}  // namespace vantro::navigateur
