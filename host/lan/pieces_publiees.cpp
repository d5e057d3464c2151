/*
 * Holds the list of attachments published by the main device and a disk cache of their bytes,
 * filled on demand. When a phone asks for a piece whose bytes are absent, contenu_publie answers
 * 202 and notes the id; the main device collects the ids with demandes_pieces_wifi and sends the
 * bytes with fournir_piece_wifi, and a later read answers 200. The list and the requests live in
 * the state and are touched under its lock, while hashing and file access run outside it. Each new
 * publication replaces the list, then drops the requests and cached files that no longer match it.
 */
#include "pieces_publiees.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "api.h"
#include "persistance.h"
#include "pieces.h"
#include "plateforme.h"
#include "pont/fichiers.h"
#include "runtime.h"
#include "securite.h"

namespace vantro::lan {
namespace {

namespace fs = std::filesystem;

// Only lower case passes, as the hash is compared as text with the output of sha256_hex. The same
// test keeps separators and dots out of the file name built from it.
bool hex64(std::string_view t) {
    return t.size() == 64 && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Must stay in step with the values type_piece returns: a type allowed here but never found there
// could be published, yet its bytes would never be accepted.
bool type_accepte(std::string_view t) {
    return t == "image/jpeg" || t == "image/png" || t == "image/webp" || t == "application/pdf";
}

// Only the members a phone needs, each of the expected kind: anything else the page sent stays out.
std::optional<json> description_lue(const json& brute) {
    if (!brute.is_object()) return std::nullopt;
    const std::string id = texte_de(brute, "id");
    const std::string table = texte_de(brute, "table");
    const std::string fiche = texte_de(brute, "fiche_id");
    const std::string sha = texte_de(brute, "sha256");
    const std::string type = texte_de(brute, "type");
    const auto taille = brute.find("taille");
    // Any doubtful member rejects the whole entry. The size must be a non-negative integer in the
    // JSON, so -1, 12.5 and "12" fail, as does 0; 10 485 760 bytes pass and one more does not. The
    // presence of the member is tested before it is dereferenced.
    if (id.empty() || id.size() > 100 || table.empty() || table.size() > 200 || fiche.empty() ||
        fiche.size() > 200 || !hex64(sha) || !type_accepte(type) || taille == brute.end() ||
        !taille->is_number_unsigned() || taille->get<std::uint64_t>() == 0 ||
        taille->get<std::uint64_t>() > taille_max_piece)
        return std::nullopt;
    // The display texts are shortened rather than refused, since a long name does no harm to the
    // link with the record. The member cible joins table and record, as in "biens:42", the form
    // the listing compares.
    return json{{"id", id},
                {"table", table},
                {"fiche_id", fiche},
                {"cible", table + ":" + fiche},
                {"nom", premiers_caracteres(utf8_valide(texte_de(brute, "nom")), 200)},
                {"type", type},
                {"taille", taille->get<std::uint64_t>()},
                {"sha256", sha},
                {"ajoute_le", premiers_caracteres(utf8_valide(texte_de(brute, "ajoute_le")), 40)},
                {"ajoute_par", premiers_caracteres(utf8_valide(texte_de(brute, "ajoute_par")), 120)}};
}

// Named by content: two pieces with the same bytes share one file, and a piece whose content
// changes gets a new one. The hash must have passed hex64 first.
fs::path fichier_octets(const fs::path& dossier, const json& description) {
    return dossier / (texte_de(description, "sha256") + ".bin");
}

ReponseHttp refus(int statut, const std::string& message) {
    return reponse_json_texte(statut, compact(json{{"ok", false}, {"erreur", message}}));
}

}  // namespace

// A sibling of the folder for received pieces, so cached bytes do not count against the room left
// for uploads and are not listed as waiting.
fs::path dossier_pieces_publiees(const EtatServeur& etat) {
    const fs::path recues = dossier_pieces(etat);
    return recues.empty() ? fs::path() : recues.parent_path() / "pieces_publiees";
}

std::size_t publier_pieces(EtatServeur& etat, const json& brutes) {
    // A full replacement, not a merge: an empty array, or a value that is not an array, leaves
    // nothing published.
    etat.pieces_publiees.clear();
    if (brutes.is_array()) {
        for (const auto& b : brutes) {
            if (auto d = description_lue(b)) {
                // The id is copied out before the description is moved into the map. When an id
                // comes twice, the last entry wins.
                std::string id = texte_de(*d, "id");
                etat.pieces_publiees[std::move(id)] = std::move(*d);
            }
        }
    }
    // A request for a piece no longer published could not be met, because fournir_piece_wifi
    // refuses unknown ids, and it would go on using one of the max_demandes_pieces places.
    std::erase_if(etat.demandes_pieces,
                  [&](const std::string& id) { return !etat.pieces_publiees.contains(id); });
    // Counts what was kept, not what was sent: three entries of which one is invalid and two share
    // an id give 1.
    return etat.pieces_publiees.size();
}

json pieces_publiees_de(const EtatServeur& etat, const json& compte, const std::string& table,
                        const std::string& id) {
    json liste = json::array();
    // One check is enough for the whole list, since every piece kept below belongs to this same
    // record.
    if (!fiche_visible(etat, compte, table, id)) return liste;
    const std::string cible = table + ":" + id;
    for (const auto& [cle, d] : etat.pieces_publiees) {
        if (texte_de(d, "cible") == cible) liste.push_back(d);
    }
    std::sort(liste.begin(), liste.end(), [](const json& a, const json& b) {
        return texte_de(a, "ajoute_le") < texte_de(b, "ajoute_le");
    });
    return liste;
}

// Answers a copy, which the caller can use after the lock is released. An unknown piece and one on
// a hidden record both give nothing.
std::optional<json> piece_publiee_visible(const EtatServeur& etat, const json& compte,
                                          const std::string& id) {
    const auto it = etat.pieces_publiees.find(id);
    if (it == etat.pieces_publiees.end() ||
        !fiche_visible(etat, compte, texte_de(it->second, "table"), texte_de(it->second, "fiche_id")))
        return std::nullopt;
    return it->second;
}

// Answers an empty text on success, otherwise the message to show.
std::string garder_octets_publies(const fs::path& dossier, const json& description, std::string_view octets) {
    if (dossier.empty()) return "Dossier de données de l'hôte introuvable.";
    // The bytes must match the published description in kind and hash. The size is tested first,
    // so oversized input is turned away before it is hashed.
    if (octets.empty() || octets.size() > taille_max_piece ||
        type_piece(octets) != texte_de(description, "type") ||
        sha256_hex(octets) != texte_de(description, "sha256"))
        return "Octets de la pièce jointe différents de ceux publiés : non gardés.";
    std::error_code ec;
    fs::create_directories(dossier, ec);
    if (!ecrire_fichier_atomique(plateforme::texte_utf8(fichier_octets(dossier, description)),
                                 std::string(octets)))
        return "Espace insuffisant sur l'appareil maître : pièce jointe non gardée.";
    return {};
}

std::optional<std::string> octets_publies(const fs::path& dossier, const json& description) {
    // Repeated here because the hash is about to become part of a path, whatever the source of the
    // description.
    if (dossier.empty() || !hex64(texte_de(description, "sha256"))) return std::nullopt;
    std::ifstream flux(fichier_octets(dossier, description), std::ios::binary);
    if (!flux) return std::nullopt;
    std::ostringstream contenu;
    contenu << flux.rdbuf();
    std::string octets = contenu.str();
    // A file altered on the disk is never served: it is asked for again instead.
    if (sha256_hex(octets) != texte_de(description, "sha256")) return std::nullopt;
    return octets;
}

ReponseHttp contenu_publie(WifiRuntime& runtime, const json& description) {
    const fs::path dossier = avec_etat(runtime, [](auto& etat) { return dossier_pieces_publiees(etat); });
    if (auto octets = octets_publies(dossier, description)) {
        ReponseHttp reponse{200, texte_de(description, "type"), std::move(*octets), nullptr};
        reponse.entetes_sup = "X-Content-Type-Options: nosniff\r\n";
        return reponse;
    }
    // An id already asked for is accepted before the limit is looked at, so phones that retry
    // while the list is full still get 202; only new ids meet the 503.
    const bool demandee = avec_etat(runtime, [&](auto& etat) {
        const std::string id = texte_de(description, "id");
        if (etat.demandes_pieces.contains(id)) return true;
        if (etat.demandes_pieces.size() >= max_demandes_pieces) return false;
        etat.demandes_pieces.insert(id);
        return true;
    });
    if (!demandee)
        return refus(503, "Trop de pièces jointes demandées à la fois : réessayez dans un instant.");
    // Tells the phone that the bytes are on their way and that it has to ask again.
    return reponse_json_texte(202, compact(json{{"ok", true}, {"en_attente", true}}));
}

void enregistrer_commandes_pieces_publiees(vantro::RegistreCommandes& registre,
                                           std::shared_ptr<WifiRuntime> runtime) {
    registre.enregistrer("publier_pieces_wifi", [runtime](const nlohmann::json& arguments) {
        const auto pieces = arguments.find("pieces");
        fs::path dossier;
        std::set<std::string> gardees;
        const std::size_t n = avec_etat(*runtime, [&](auto& etat) {
            // A call without "pieces" passes null and so empties the publication. The hashes to
            // keep are gathered under the same lock, so they match exactly the list just set.
            const std::size_t publiees = publier_pieces(etat, pieces == arguments.end() ? json() : *pieces);
            dossier = dossier_pieces_publiees(etat);
            for (const auto& [id, d] : etat.pieces_publiees) gardees.insert(texte_de(d, "sha256"));
            return publiees;
        });
        // Bytes of files no longer published leave the disk.
        std::error_code ec;
        if (!dossier.empty() && fs::is_directory(dossier, ec)) {
            for (const auto& entree : fs::directory_iterator(dossier, ec)) {
                // The stem of a cached file is its hash, so a file stays while at least one
                // published piece uses it. Files with any other name, such as the remains of an
                // interrupted write, go too.
                if (!gardees.contains(plateforme::texte_utf8(entree.path().stem())))
                    fs::remove(entree.path(), ec);
            }
        }
        return Reponse::succes(json{{"publiees", n}});
    });
    registre.enregistrer("demandes_pieces_wifi", [runtime](const nlohmann::json&) {
        // Reading the requests does not clear them: an id is handed out at every call until its
        // bytes are supplied or it leaves the publication.
        return Reponse::succes(avec_etat(*runtime, [](auto& etat) {
            json ids = json::array();
            for (const auto& id : etat.demandes_pieces) ids.push_back(id);
            return ids;
        }));
    });
    registre.enregistrer("fournir_piece_wifi", [runtime](const nlohmann::json& arguments) {
        const auto id = arguments.find("id");
        const auto contenu = arguments.find("contenu");
        if (id == arguments.end() || !id->is_string() || contenu == arguments.end() || !contenu->is_string())
            return Reponse::echec("Pièce jointe incomplète (id/contenu).");
        // Decoded before the lock is taken, as the text can stand for several megabytes.
        const auto octets = fichiers::decoder_base64(contenu->get<std::string>());
        if (!octets) return Reponse::echec("Contenu de pièce jointe illisible (Base64).");
        fs::path dossier;
        const auto description = avec_etat(*runtime, [&](auto& etat) -> std::optional<json> {
            dossier = dossier_pieces_publiees(etat);
            const auto it = etat.pieces_publiees.find(id->get<std::string>());
            if (it == etat.pieces_publiees.end()) return std::nullopt;
            return it->second;
        });
        if (!description) return Reponse::echec("Pièce jointe non publiée : octets non gardés.");
        const std::string erreur = garder_octets_publies(dossier, *description, *octets);
        // The request is closed whether or not the bytes were kept. After a failure the cache
        // still has nothing to serve, so the next read by a phone enters the id again.
        avec_etat(*runtime, [&](auto& etat) { return etat.demandes_pieces.erase(id->get<std::string>()); });
        return erreur.empty() ? Reponse::succes() : Reponse::echec(erreur);
    });
}

}  // namespace vantro::lan
