#include "routeur.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "api.h"
#include "lecture_conditionnelle.h"
#include "pieces.h"
#include "prise.h"
#include "ressources/ressources.h"
#include "runtime.h"

namespace vantro::lan {
namespace {

constexpr std::size_t seuil_gros_corps = 64 * 1024;

constexpr std::string_view marqueur = "<meta name=\"vantro-wifi-host\" content=\"1\" />";

bool commence_par(std::string_view texte, std::string_view prefixe) {
    return texte.substr(0, prefixe.size()) == prefixe;
}

ReponseHttp page_application(const std::string& dossier_dist) {
    // The embedded page never changes while the process runs: mark it once.
    static const std::shared_ptr<const std::string> page_integree =
        []() -> std::shared_ptr<const std::string> {
        const auto* ressource = trouver_ressource("/index.html");
        if (ressource == nullptr) return nullptr;
        auto contenu = decompresser(*ressource);
        if (!contenu) return nullptr;
        return std::make_shared<const std::string>(marquer_page(utf8_valide(*contenu)));
    }();
    if (page_integree) return {200, "text/html; charset=utf-8", "", page_integree};
    const auto fichier = lire_fichier("index.html", dossier_dist);
    if (!fichier) return reponse_texte(404, "index.html introuvable");
    return {200, "text/html; charset=utf-8", marquer_page(utf8_valide(fichier->contenu)), nullptr};
}

// The bundler names what it builds "assets/<name>-<8 characters>.<ext>", the 8 characters drawn from the
// content: under such a name a file never changes, so the browser may keep it for a year and a page loaded
// again (or reopened without network) takes it from its cache.
bool nom_avec_empreinte(std::string_view nom) {
    constexpr std::string_view dossier = "assets/";
    constexpr std::size_t longueur = 8;
    if (!commence_par(nom, dossier) || nom.find('/', dossier.size()) != std::string_view::npos) return false;
    const auto point = nom.rfind('.');
    if (point == std::string_view::npos || point < dossier.size() + longueur + 2) return false;
    if (nom[point - longueur - 1] != '-') return false;
    const auto empreinte = nom.substr(point - longueur, longueur);
    return std::all_of(empreinte.begin(), empreinte.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

ReponseHttp statique(const Requete& requete, const std::string& dossier_dist) {
    const std::string& chemin = requete.chemin;
    if (chemin == "/" || chemin == "/rejoindre-equipe" || commence_par(chemin, "/rejoindre-equipe/")) {
        return page_application(dossier_dist);
    }
    const auto barre = chemin.rfind('/');
    const std::string_view segment =
        barre == std::string::npos ? std::string_view(chemin) : std::string_view(chemin).substr(barre + 1);
    if (segment.find('.') == std::string_view::npos) return page_application(dossier_dist);

    const std::string nom = chemin.substr(std::min(chemin.find_first_not_of('/'), chemin.size()));
    // A NUL byte would cut the name at the system call: refuse it like "..".
    if (nom.find("..") != std::string::npos || nom.find('\0') != std::string::npos) {
        return reponse_texte(404, "Not Found");
    }
    auto fichier = lire_fichier(nom, dossier_dist);
    if (!fichier) return reponse_texte(404, "Not Found");
    ReponseHttp reponse{200, std::move(fichier->type), std::move(fichier->contenu), nullptr};
    if (nom_avec_empreinte(nom)) reponse.cache_controle = "public, max-age=31536000, immutable";
    return reponse;
}

ReponseHttp refus_json(int statut, const std::string& message) {
    return reponse_json_texte(statut, compact(json{{"ok", false}, {"erreur", message}}));
}

// The host part of a Host header names the machine by its address (or "localhost"), never by a domain name
// that someone else's DNS could point at it.
bool hote_par_adresse(std::string_view hote) {
    if (hote.starts_with('[')) return hote.find(']') != std::string_view::npos;
    const std::string nom(hote.substr(0, hote.find(':')));
    in_addr adresse{};
    return nom == "localhost" || ::inet_pton(AF_INET, nom.c_str(), &adresse) == 1;
}

// Pages on other origins may send blind requests here: only the server's own pages (Origin equal to the
// address the browser reached) and clients that send no Origin are answered.
bool origine_acceptee(const Requete& requete) {
    if (requete.origine.empty()) return true;
    return hote_par_adresse(requete.hote) && requete.origine == "http://" + requete.hote;
}

// A form or a no-cors fetch cannot send application/json without asking the server first.
bool corps_json_annonce(const Requete& requete) {
    std::string_view type = requete.type_contenu;
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    return minuscules(type) == "application/json";
}

}  // namespace

std::string marquer_page(const std::string& page) {
    constexpr std::string_view fin_tete = "</head>";
    if (page.find(fin_tete) == std::string::npos) return std::string(marqueur) + page;
    std::string resultat;
    resultat.reserve(page.size() + marqueur.size());
    std::size_t debut = 0;
    for (auto pos = page.find(fin_tete); pos != std::string::npos; pos = page.find(fin_tete, debut)) {
        resultat.append(page, debut, pos - debut);
        resultat += marqueur;
        resultat += fin_tete;
        debut = pos + fin_tete.size();
    }
    resultat.append(page, debut);
    return resultat;
}

std::optional<Fichier> lire_fichier(const std::string& nom, const std::string& dossier_dist) {
    if (const auto* ressource = trouver_ressource("/" + nom)) {
        if (auto contenu = decompresser(*ressource))
            return Fichier{std::move(*contenu), std::string(ressource->type_mime)};
    }
    namespace fs = std::filesystem;
    std::error_code erreur;
    // Symbolic links are followed only while they stay inside the folder.
    const fs::path dossier = fs::canonical(dossier_dist, erreur);
    if (erreur) return std::nullopt;
    const fs::path chemin = fs::canonical(dossier / nom, erreur);
    if (erreur || !fs::is_regular_file(chemin, erreur)) return std::nullopt;
    const fs::path relatif = chemin.lexically_relative(dossier);
    if (relatif.empty() || *relatif.begin() == "..") return std::nullopt;
    std::ifstream flux(chemin, std::ios::binary);
    if (!flux) return std::nullopt;
    std::ostringstream contenu;
    contenu << flux.rdbuf();
    return Fichier{contenu.str(), std::string(type_mime_pour(nom))};
}

namespace {

// Many slow readers of one account would hold every connection with large answers: an answer that names its
// account holds one of the account's places until it is written.
bool prendre_place(WifiRuntime& runtime, ReponseHttp& reponse) {
    if (reponse.compte.empty() || reponse.place) return true;
    reponse.place = prendre_place_reponse(runtime, reponse.compte);
    return reponse.place != nullptr;
}

ReponseHttp trop_de_lectures() {
    return refus_json(429, "Trop de lectures en cours pour ce compte. Réessayez dans quelques secondes.");
}

// A handler of the API, called once the cross-cutting checks passed; `demande` is the parsed body of a POST.
using Gestionnaire = ReponseHttp (*)(WifiRuntime& runtime, const Requete& requete, json& demande);

struct Route {
    std::string_view methode;
    std::string_view chemin;
    Gestionnaire gestionnaire;
    // The body is a file's bytes, handed over as they are (never parsed as JSON).
    bool corps_brut = false;
};

// The API, written once. Checks and parsing happen before the state lock, which covers the state only.
constexpr Route routes[] = {
    {"GET", "/api/wifi/info",
     [](WifiRuntime& r, const Requete&, json&) { return avec_etat(r, [](auto& e) { return api_info(e); }); }},
    {"GET", "/api/wifi/salt",
     [](WifiRuntime& r, const Requete& q, json&) {
         return avec_etat(r, [&](auto& e) { return api_salt(e, q.requete); });
     }},
    {"GET", "/api/wifi/snapshot",
     [](WifiRuntime& r, const Requete& q, json&) {
         auto reponse = avec_etat(r, [&](auto& e) { return api_snapshot_conditionnel(e, q); });
         if (!reponse.compte.empty()) {
             noter_adresse_signee(r, q.adresse_client);
             if (!prendre_place(r, reponse)) return trop_de_lectures();
         }
         // Compressed once the lock is released: the other requests need not wait for it.
         return compresser_si_accepte(std::move(reponse), q);
     }},
    {"POST", "/api/wifi/rejoindre",
     [](WifiRuntime& r, const Requete& q, json& d) {
         auto reponse = avec_etat(r, [&](auto& e) { return api_rejoindre(e, d, q.adresse_client); });
         if (reponse.statut == 200) noter_adresse_signee(r, q.adresse_client);
         return reponse;
     }},
    {"POST", "/api/wifi/login",
     [](WifiRuntime& r, const Requete& q, json& d) {
         auto reponse = avec_etat(r, [&](auto& e) { return api_login(e, d, q.adresse_client); });
         if (reponse.statut == 200) noter_adresse_signee(r, q.adresse_client);
         return reponse;
     }},
    {"POST", "/api/wifi/mutate",
     [](WifiRuntime& r, const Requete& q, json& d) {
         return avec_etat(r, [&](auto& e) { return api_mutate(e, q.jeton, std::move(d)); });
     }},
    {"POST", "/api/wifi/logout",
     [](WifiRuntime& r, const Requete& q, json&) {
         return avec_etat(r, [&](auto& e) { return api_logout(e, q.jeton); });
     }},
    {"POST", "/api/wifi/pieces",
     [](WifiRuntime& r, const Requete& q, json&) { return api_deposer_piece(r, q); }, true},
    {"GET", "/api/wifi/pieces",
     [](WifiRuntime& r, const Requete& q, json&) { return api_lister_pieces(r, q); }},
    {"GET", "/api/wifi/pieces/contenu",
     [](WifiRuntime& r, const Requete& q, json&) { return api_contenu_piece(r, q); }},
};

// A file's own type: none of these may be sent by a form or a no-cors request without asking first.
bool type_piece_annonce(const Requete& requete) {
    std::string_view type = requete.type_contenu;
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    const std::string t = minuscules(type);
    return t == "image/jpeg" || t == "image/png" || t == "image/webp" || t == "application/pdf";
}

}  // namespace

ReponseHttp router(WifiRuntime& runtime, const Requete& requete) {
    const std::string& m = requete.methode;
    if (m == "OPTIONS") return reponse_texte(204, "");
    const Route* route = nullptr;
    for (const auto& candidate : routes) {
        if (candidate.chemin == requete.chemin && candidate.methode == m) route = &candidate;
    }
    if (route == nullptr) {
        // An API path asked with another method is a page like any other for GET and HEAD.
        if (m == "GET" || m == "HEAD") return statique(requete, runtime.options.dossier_dist);
        return reponse_texte(405, "Method Not Allowed");
    }
    // A page on a domain name pointed at this machine (DNS rebinding) sends its own name as Host, with or
    // without an Origin: the API answers only requests that name the machine by its address.
    if (!hote_par_adresse(requete.hote)) {
        return refus_json(403,
                          "Requête refusée : l'appareil maître s'appelle par son adresse (en-tête Host).");
    }
    if (!origine_acceptee(requete)) return refus_json(403, "Requête d'une autre origine refusée.");
    if (requete.corps_trop_grand) {
        if (route->corps_brut)
            return refus_json(413, "Pièce jointe trop volumineuse : 10 Mo au maximum par fichier.");
        return refus_json(413, "Requête trop volumineuse pour l'appareil maître.");
    }
    json demande = json::object();
    if (route->corps_brut) {
        if (!type_piece_annonce(requete)) {
            return refus_json(415,
                              "Type de contenu refusé : une pièce jointe s'envoie en image/jpeg, image/png, "
                              "image/webp ou application/pdf.");
        }
        return route->gestionnaire(runtime, requete, demande);
    }
    if (route->methode == "POST") {
        if (!corps_json_annonce(requete)) {
            return refus_json(415,
                              "Type de contenu refusé : les requêtes de l'API sont en application/json.");
        }
        auto corps = [&] {
            // Large bodies are parsed one at a time: eight at once would take every core from the others.
            if (requete.corps.size() <= seuil_gros_corps) return lire_corps(requete.corps);
            std::lock_guard tour(runtime.verrou_gros_corps);
            return lire_corps(requete.corps);
        }();
        if (auto* refus = std::get_if<ReponseHttp>(&corps)) return std::move(*refus);
        demande = std::move(std::get<json>(corps));
    }
    auto reponse = route->gestionnaire(runtime, requete, demande);
    if (!prendre_place(runtime, reponse)) return trop_de_lectures();
    return reponse;
}

}  // namespace vantro::lan
