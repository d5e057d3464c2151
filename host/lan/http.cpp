/*
 * Turns a stream of bytes into one parsed request, and a response value back into HTTP/1.1 text.
 * lire_requete pulls bytes through the caller's callback until the blank line, has
 * analyser_entetes parse the header block, then reads the body up to the announced length. The
 * path is decoded at once but the query stays raw, so that parametre_requete can split it before
 * decoding. The functions share no state and keep nothing between requests.
 */
#include "http.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "texte.h"

namespace vantro::lan {
namespace {

// Gives -1 for anything but a hex digit; decoder_pourcent tests for it before combining two
// digits.
int valeur_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The lead byte sets the length of the sequence and the range of its second byte. Each pass moves
// i forward by at least one, so the loop ends on any input. The result can outgrow the reserve, as
// one bad byte becomes three.
std::string utf8_valide(std::string_view o) {
    static constexpr std::string_view remplacement = "\xEF\xBF\xBD";
    std::string sortie;
    sortie.reserve(o.size());
    std::size_t i = 0;
    while (i < o.size()) {
        const auto c = static_cast<unsigned char>(o[i]);
        std::size_t longueur = 0;
        // Bounds of the second byte only. E0 and F0 raise the lower one to refuse overlong forms,
        // and F4 lowers the upper one to stay within U+10FFFF.
        unsigned char min2 = 0x80, max2 = 0xBF;
        if (c < 0x80) {
            sortie.push_back(static_cast<char>(c));
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            longueur = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            longueur = 3;
            if (c == 0xE0) min2 = 0xA0;
            if (c == 0xED) max2 = 0x9F;  // no UTF-16 surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            longueur = 4;
            if (c == 0xF0) min2 = 0x90;
            if (c == 0xF4) max2 = 0x8F;
        } else {
            // Lands here: a continuation byte with no lead, C0 and C1 (always overlong), and F5 to
            // FF.
            sortie += remplacement;
            ++i;
            continue;
        }
        std::size_t j = 1;
        // Stops at the first unfit byte or at the end of the text. For E2 82 41, j stops at 2: E2
        // 82 becomes one U+FFFD and 41 is read again as "A".
        for (; j < longueur && i + j < o.size(); ++j) {
            const auto suite = static_cast<unsigned char>(o[i + j]);
            const unsigned char bas = j == 1 ? min2 : 0x80;
            const unsigned char haut = j == 1 ? max2 : 0xBF;
            if (suite < bas || suite > haut) break;
        }
        if (j == longueur) {
            sortie.append(o.substr(i, longueur));
            i += longueur;
        } else {
            sortie += remplacement;
            i += j;  // the valid prefix of a broken sequence is replaced once
        }
    }
    return sortie;
}

std::string decoder_pourcent(std::string_view texte) {
    std::string octets;
    octets.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        // Both digits must be present: "%41" gives "A", while a final "%4" stays as written. After
        // a bad pair only the "%" is copied, and the next two characters are read normally.
        if (c == '%' && i + 2 < texte.size()) {
            const int haut = valeur_hex(texte[i + 1]);
            const int bas = valeur_hex(texte[i + 2]);
            if (haut >= 0 && bas >= 0) {
                octets.push_back(static_cast<char>(haut * 16 + bas));
                i += 2;
                continue;
            }
            octets.push_back(c);
        } else if (c == '+') {
            octets.push_back(' ');
        } else {
            octets.push_back(c);
        }
    }
    // Checked once all bytes are decoded, because one character may span several escapes, as in
    // "%C3%A9".
    return utf8_valide(octets);
}

std::string parametre_requete(std::string_view requete, std::string_view cle) {
    while (true) {
        const auto fin = requete.find('&');
        const std::string_view morceau = requete.substr(0, fin);
        const auto egal = morceau.find('=');
        const std::string_view nom = morceau.substr(0, egal);
        // The name is compared undecoded, so "%61=1" does not match "a". A piece without "=" gives
        // an empty string, just like an absent key.
        if (nom == cle) {
            return egal == std::string_view::npos ? std::string()
                                                  : decoder_pourcent(morceau.substr(egal + 1));
        }
        if (fin == std::string_view::npos) return {};
        requete.remove_prefix(fin + 1);
    }
}

// "+12" gives 12 and "12a" gives 0. With 0, lire_requete reads no body.
std::uint64_t lire_longueur_contenu(std::string_view valeur) {
    if (!valeur.empty() && valeur.front() == '+') valeur.remove_prefix(1);
    if (valeur.empty()) return 0;
    std::uint64_t nombre = 0;
    for (char c : valeur) {
        if (c < '0' || c > '9') return 0;
        const auto chiffre = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so nombre cannot wrap. At 1844674407370955161 a further 5
        // still fits in 64 bits, and a 6 gives 0.
        if (nombre > (std::numeric_limits<std::uint64_t>::max() - chiffre) / 10) return 0;
        nombre = nombre * 10 + chiffre;
    }
    // A larger number becomes taille_max_corps instead of failing, so a limit must lie below that
    // value to refuse it.
    return std::min(nombre, taille_max_corps);
}

std::optional<Requete> analyser_entetes(std::string_view bloc) {
    const auto fin_ligne = bloc.find('\n');
    std::string_view ligne = bloc.substr(0, fin_ligne);
    // Lines are cut at "\n", so the "\r" of a CRLF ending is still attached.
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);

    // The first two white-space separated words; what follows is ignored.
    std::string_view mots[2];
    std::size_t trouves = 0, pos = 0;
    while (trouves < 2) {
        while (pos < ligne.size() && est_blanc(ligne[pos])) ++pos;
        if (pos >= ligne.size()) break;
        const std::size_t debut = pos;
        while (pos < ligne.size() && !est_blanc(ligne[pos])) ++pos;
        mots[trouves++] = ligne.substr(debut, pos - debut);
    }
    if (trouves < 2) return std::nullopt;

    Requete requete;
    requete.methode = std::string(mots[0]);
    for (char& c : requete.methode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto question = mots[1].find('?');
    // Cut at the "?" before decoding, so an escaped one stays in the path: "/a%3Fb?x=1" gives
    // chemin "/a?b" and requete "x=1".
    requete.chemin = decoder_pourcent(mots[1].substr(0, question));
    if (question != std::string_view::npos) requete.requete = std::string(mots[1].substr(question + 1));

    std::string_view reste =
        fin_ligne == std::string_view::npos ? std::string_view() : bloc.substr(fin_ligne + 1);
    while (!reste.empty()) {
        const auto fin = reste.find('\n');
        const std::string_view entete = reste.substr(0, fin);
        reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
        const auto deux_points = entete.find(':');
        if (deux_points == std::string_view::npos) continue;
        const std::string nom = minuscules(rogner(entete.substr(0, deux_points)));
        const std::string_view valeur = rogner(entete.substr(deux_points + 1));
        if (nom == "authorization") {
            // valeur is already trimmed, so a bare "Bearer" has six characters and is passed over.
            // A later Authorization line of another scheme leaves an earlier token in place.
            if (valeur.size() > 6 && (valeur.substr(0, 7) == "Bearer " || valeur.substr(0, 7) == "bearer ")) {
                requete.jeton = std::string(rogner(valeur.substr(7)));
            }
        } else if (nom == "if-none-match") {
            requete.si_aucune_correspondance = std::string(valeur);
        } else if (nom == "accept-encoding") {
            requete.accept_encoding = std::string(valeur);
        } else if (nom == "content-length") {
            requete.longueur_contenu = lire_longueur_contenu(valeur);
        } else if (nom == "content-type") {
            requete.type_contenu = std::string(valeur);
        } else if (nom == "origin") {
            requete.origine = std::string(valeur);
        } else if (nom == "host") {
            requete.hote = std::string(valeur);
        }
    }
    return requete;
}

std::optional<Requete> lire_requete(const LecteurOctets& lire, const std::function<void()>& entetes_lus,
                                    const LimiteCorps& limite_corps) {
    std::string tampon;
    std::size_t fin_entetes = std::string::npos;
    char morceau[taille_lecture];
    while (fin_entetes == std::string::npos) {
        // Tested before each read, so the buffer may pass the limit by one read, up to 65535 +
        // 4096 bytes.
        if (tampon.size() > taille_max_entetes) return std::nullopt;
        const long lus = lire(morceau, sizeof morceau);
        if (lus <= 0) return std::nullopt;
        // Only the new bytes (and the three before them) can complete the blank line.
        const std::size_t depart = tampon.size() >= 3 ? tampon.size() - 3 : 0;
        tampon.append(morceau, static_cast<std::size_t>(lus));
        const auto trouve = tampon.find("\r\n\r\n", depart);
        if (trouve != std::string::npos) fin_entetes = trouve + 4;
    }
    auto requete = analyser_entetes(std::string_view(tampon).substr(0, fin_entetes));
    if (!requete) return std::nullopt;
    if (entetes_lus) entetes_lus();

    // Without a limite_corps nothing is refused here, and the cap in lire_longueur_contenu alone
    // bounds the body.
    if (limite_corps && requete->longueur_contenu > limite_corps(*requete)) {
        requete->corps_trop_grand = true;
        return requete;
    }
    const std::uint64_t attendu = requete->longueur_contenu;
    // The last header read may already hold the start of the body. Bytes beyond the announced
    // length are dropped.
    requete->corps = tampon.substr(fin_entetes, static_cast<std::size_t>(attendu));
    tampon.clear();
    tampon.shrink_to_fit();
    while (requete->corps.size() < attendu) {
        // Asks for no more than is missing, so the read does not wait for bytes the client never
        // announced.
        const std::size_t manque = static_cast<std::size_t>(attendu - requete->corps.size());
        const long lus = lire(morceau, std::min(manque, sizeof morceau));
        if (lus <= 0) break;  // a shorter body than announced is processed as received
        requete->corps.append(morceau, static_cast<std::size_t>(lus));
    }
    return requete;
}

std::string_view raison_pour(int statut) {
    switch (statut) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        // Also taken by any status not listed above, whose number is still sent as given.
        default:
            return "Internal Server Error";
    }
}

std::string serialiser_entetes(const ReponseHttp& reponse) {
    std::string texte;
    texte.reserve(160);
    texte += "HTTP/1.1 ";
    texte += std::to_string(reponse.statut);
    texte += ' ';
    texte += raison_pour(reponse.statut);
    texte += "\r\nContent-Type: ";
    texte += reponse.type_contenu;
    texte += "\r\nContent-Length: ";
    // Must count the same bytes as corps_complet, shared tail included, or the client would cut
    // the body short or wait for more.
    texte += std::to_string(reponse.corps.size() + (reponse.suite ? reponse.suite->size() : 0));
    texte += "\r\nCache-Control: ";
    texte += reponse.cache_controle;
    texte += "\r\n";
    texte += reponse.entetes_sup;
    texte += "Connection: close\r\n\r\n";
    return texte;
}

std::string serialiser_reponse(const ReponseHttp& reponse) {
    // Joins the shared tail into a new string, so a large one is copied here.
    return serialiser_entetes(reponse) + reponse.corps_complet();
}

ReponseHttp reponse_texte(int statut, std::string corps) {
    // Filled by position: the order must follow the fields of ReponseHttp. Those after suite keep
    // their defaults, "no-store" among them.
    return {statut, "text/plain", std::move(corps), nullptr};
}

ReponseHttp reponse_json_texte(int statut, std::string json_compact) {
    return {statut, "application/json; charset=utf-8", std::move(json_compact), nullptr};
}

}  // namespace vantro::lan
