// The HTTP/1.1 layer of the LAN server: one request per connection, read with hard limits, and the
// response as a value so that handlers never touch a socket.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantro::lan {

inline constexpr std::size_t taille_lecture = 4096;
inline constexpr std::size_t taille_max_entetes = 65535;
// Above an attachment's 10 MiB, so that a larger one is told apart and refused unread.
inline constexpr std::uint64_t taille_max_corps = 16777216;

struct Requete {
    std::string methode;                   // upper-cased
    std::string chemin;                    // percent-decoded
    std::string requete;                   // raw text after the first "?"
    std::string jeton;                     // bearer token, empty when absent
    std::string si_aucune_correspondance;  // If-None-Match
    std::string accept_encoding;
    std::uint64_t longueur_contenu = 0;
    std::string corps;
    // Headers that the API checks before anything else (last occurrence wins), and the peer's address.
    std::string type_contenu;
    std::string origine;
    std::string hote;
    std::string adresse_client;
    // The announced body was larger than this request may send: it was left unread.
    bool corps_trop_grand = false;
};

struct ReponseHttp {
    int statut = 200;
    std::string type_contenu = "text/plain";
    std::string corps;
    // A large tail shared by many answers (cached tables, the page), written after `corps` without a copy.
    std::shared_ptr<const std::string> suite;
    std::string cache_controle = "no-store";
    // Further header lines, each ended by CRLF.
    std::string entetes_sup;
    // Held until the answer is written (a place among the account's answers being written).
    std::shared_ptr<void> place;
    // The account a signed-in answer is for; empty otherwise.
    std::string compte;
    // The view of the tables it carries (Vue::cle): two views never share a tag.
    std::string vue;

    std::string corps_complet() const { return suite ? corps + *suite : corps; }
};

// Reads at most `taille` bytes into `tampon`; answers the count, 0 at end of stream, negative on failure
// or time-out.
using LecteurOctets = std::function<long(char* tampon, std::size_t taille)>;

// The most body bytes a request may send, chosen from its headers.
using LimiteCorps = std::function<std::uint64_t(const Requete& requete)>;

// Reads one request. std::nullopt means: close without answering (stream ended, failed or timed out before
// the header block ended, header block too large, request line incomplete). `entetes_lus` is called once the
// header block is complete, before the body is read. A body announced beyond `limite_corps` is not read
// (the request is marked `corps_trop_grand`), so memory follows what the request may send.
std::optional<Requete> lire_requete(const LecteurOctets& lire, const std::function<void()>& entetes_lus = {},
                                    const LimiteCorps& limite_corps = {});

// Parses a complete header block (request line included, up to and including the blank line).
std::optional<Requete> analyser_entetes(std::string_view bloc);

// "%XX" becomes that byte, "+" a space, any other "%" stays; invalid UTF-8 is replaced by U+FFFD.
std::string decoder_pourcent(std::string_view texte);

// Replaces every invalid UTF-8 sequence by U+FFFD.
std::string utf8_valide(std::string_view octets);

// Value of the first `cle=` piece of a query, percent-decoded; empty when absent.
std::string parametre_requete(std::string_view requete, std::string_view cle);

// Decimal number with an optional leading "+"; anything else, or more than 64 bits, gives 0. Capped at 4 MiB.
std::uint64_t lire_longueur_contenu(std::string_view valeur);

std::string_view raison_pour(int statut);

// Status line and the fixed headers, up to the blank line.
std::string serialiser_entetes(const ReponseHttp& reponse);
// Headers and the whole body.
std::string serialiser_reponse(const ReponseHttp& reponse);

ReponseHttp reponse_texte(int statut, std::string corps);
ReponseHttp reponse_json_texte(int statut, std::string json_compact);

}  // namespace vantro::lan
