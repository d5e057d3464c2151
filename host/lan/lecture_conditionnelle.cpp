#include "lecture_conditionnelle.h"

#include <zlib.h>

#include <cctype>

#include "api.h"
#include "securite.h"

namespace vantro::lan {
namespace {

// Smaller bodies gain too little from compression to pay for it.
constexpr std::size_t taille_min_compression = 1024;

// The comma-separated items of a header value, trimmed.
template <typename Fonction>
void pour_chaque_element(std::string_view valeur, Fonction fonction) {
    while (!valeur.empty()) {
        const auto virgule = valeur.find(',');
        const std::string element(rogner(valeur.substr(0, virgule)));
        fonction(std::string_view(element));
        if (virgule == std::string_view::npos) break;
        valeur.remove_prefix(virgule + 1);
    }
}

std::string_view sans_faible(std::string_view etag) {
    if (etag.size() >= 2 && (etag[0] == 'W' || etag[0] == 'w') && etag[1] == '/') etag.remove_prefix(2);
    return etag;
}

}  // namespace

bool accepte_gzip(std::string_view accept_encoding) {
    bool accepte = false;
    pour_chaque_element(accept_encoding, [&](std::string_view element) {
        const auto point_virgule = element.find(';');
        const std::string codage = minuscules(rogner(element.substr(0, point_virgule)));
        if (codage != "gzip" && codage != "*") return;
        bool refuse = false;
        if (point_virgule != std::string_view::npos) {
            const std::string parametres = minuscules(element.substr(point_virgule + 1));
            const auto q = parametres.find("q=");
            if (q != std::string::npos) {
                const std::string valeur(rogner(std::string_view(parametres).substr(q + 2)));
                refuse = valeur.find_first_not_of("0.") == std::string::npos || valeur.empty();
            }
        }
        if (!refuse) accepte = true;
    });
    return accepte;
}

bool etag_correspond(std::string_view if_none_match, std::string_view etag) {
    bool correspond = false;
    pour_chaque_element(if_none_match, [&](std::string_view element) {
        if (element == "*" || (!element.empty() && sans_faible(element) == sans_faible(etag)))
            correspond = true;
    });
    return correspond;
}

std::string gzip(std::string_view octets) {
    z_stream flux{};
    // 15 + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&flux, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string sortie(deflateBound(&flux, static_cast<uLong>(octets.size())), '\0');
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
    flux.avail_in = static_cast<uInt>(octets.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = static_cast<uInt>(sortie.size());
    const int resultat = deflate(&flux, Z_FINISH);
    sortie.resize(flux.total_out);
    deflateEnd(&flux);
    return resultat == Z_STREAM_END ? sortie : std::string();
}

ReponseHttp api_snapshot_conditionnel(EtatServeur& etat, const Requete& requete) {
    auto reponse = api_snapshot(etat, requete.jeton);
    if (reponse.statut != 200) return reponse;
    // The head of the answer holds the account, the revision and the profile; the tables change only with
    // the revision and the account's view of them. Two accounts therefore never share a tag, a change of
    // scope gives a new one, and so does every change.
    const std::string etag = "W/\"" + std::to_string(etat.revision) + "-" +
                             sha256_hex(reponse.corps + '\n' + reponse.vue).substr(0, 16) + "\"";
    // The browser keeps the answer and asks again with its tag each time; nothing else of the API is kept.
    reponse.cache_controle = "private, no-cache";
    reponse.entetes_sup = "ETag: " + etag + "\r\nVary: Accept-Encoding\r\n";
    if (!requete.si_aucune_correspondance.empty() &&
        etag_correspond(requete.si_aucune_correspondance, etag)) {
        reponse.statut = 304;
        reponse.corps.clear();
        reponse.suite.reset();
    }
    return reponse;
}

ReponseHttp compresser_si_accepte(ReponseHttp reponse, const Requete& requete) {
    if (reponse.statut != 200 || !accepte_gzip(requete.accept_encoding)) return reponse;
    const std::size_t taille = reponse.corps.size() + (reponse.suite ? reponse.suite->size() : 0);
    if (taille < taille_min_compression) return reponse;
    std::string compresse = gzip(reponse.corps_complet());
    if (compresse.empty()) return reponse;
    reponse.corps = std::move(compresse);
    reponse.suite.reset();
    reponse.entetes_sup += "Content-Encoding: gzip\r\n";
    return reponse;
}

}  // namespace vantro::lan
