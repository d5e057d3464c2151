/*
 * Takes attachments sent by signed-in accounts, keeps each as a .bin/.json pair beside the state
 * file, and serves them back together with the published ones. An upload passes through
 * autoriser_piece under the state lock, which turns the request into a description, then through
 * deposer_piece outside it, which checks the bytes and writes the pair. The read routes also
 * authenticate and check visibility under the lock but touch attachment files outside it, so slow
 * disk work does not hold up the state. The registered commands are meant to run in the order
 * list, read, remove, since removal deletes the pair kept here.
 */
#include "pieces.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <variant>

#include "api.h"
#include "persistance.h"
#include "pieces_publiees.h"
#include "plateforme.h"
#include "portee.h"
#include "runtime.h"
#include "securite.h"

namespace vantro::lan {
namespace {

namespace fs = std::filesystem;

ReponseHttp refus(int statut, const std::string& message) {
    return reponse_json_texte(statut, compact(json{{"ok", false}, {"erreur", message}}));
}

// The length is tested first because substr throws when the offset lies past the end. With offset
// 8 and a four-byte signature, at least 12 bytes are needed; shorter input simply answers false.
bool commence(std::string_view octets, std::string_view signature, std::size_t decalage = 0) {
    return octets.size() >= decalage + signature.size() &&
           octets.substr(decalage, signature.size()) == signature;
}

// Names of the files kept here: 32 lower-case hexadecimal characters, so a request can never name a path.
bool id_valide(std::string_view id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The pointer leads into etat.tables, so it holds only while the state lock is kept and the tables
// are unchanged. Null stands for an unknown table, a table that is not an array, or no matching
// record; the first match wins.
const json* fiche_de(const EtatServeur& etat, const std::string& table, const std::string& id) {
    const auto t = etat.tables.find(table);
    if (t == etat.tables.end() || !t->is_array()) return nullptr;
    for (const auto& fiche : *t) {
        if (fiche.is_object() && texte_de(fiche, "id") == id) return &fiche;
    }
    return nullptr;
}

std::string base64(std::string_view octets) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string sortie;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    sortie.reserve((octets.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, which would wrap round for inputs under
    // two bytes. The casts to unsigned char keep bytes above 127 from spreading their sign over
    // the other bits of n.
    for (; i + 2 < octets.size(); i += 3) {
        const auto n = (static_cast<unsigned char>(octets[i]) << 16) |
                       (static_cast<unsigned char>(octets[i + 1]) << 8) |
                       static_cast<unsigned char>(octets[i + 2]);
        sortie += alphabet[(n >> 18) & 63];
        sortie += alphabet[(n >> 12) & 63];
        sortie += alphabet[(n >> 6) & 63];
        sortie += alphabet[n & 63];
    }
    // One or two bytes remain, and padding fills the group up to four characters. The single byte
    // "M" (77) gives indexes 19 and 16, then two signs: "TQ=="; "Ma" gives "TWE=".
    if (i < octets.size()) {
        const bool deux = i + 1 < octets.size();
        const auto n = (static_cast<unsigned char>(octets[i]) << 16) |
                       (deux ? static_cast<unsigned char>(octets[i + 1]) << 8 : 0);
        sortie += alphabet[(n >> 18) & 63];
        sortie += alphabet[(n >> 12) & 63];
        sortie += deux ? alphabet[(n >> 6) & 63] : '=';
        sortie += '=';
    }
    return sortie;
}

// Nothing is answered only when the file cannot be opened; an empty file gives an empty string.
// Binary mode keeps the bytes as they are on platforms that translate line ends.
std::optional<std::string> lire_tout(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    if (!flux) return std::nullopt;
    std::ostringstream contenu;
    contenu << flux.rdbuf();
    return contenu.str();
}

// A missing member and one that is not a string both become an empty string, which id_valide then
// rejects, so the commands need no check of their own.
std::string argument(const json& arguments, const char* nom) {
    const auto it = arguments.find(nom);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The room check and the write of an upload as one step, so two uploads at once cannot both take the last
// room.
std::mutex verrou_depots;

// A folder that does not exist yet counts as 0, and a file whose size cannot be read, for instance
// one removed during the walk, is left out of the sum.
std::uint64_t taille_du_dossier(const fs::path& dossier) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& entree : fs::directory_iterator(dossier, ec)) {
        std::error_code ec_fichier;
        if (entree.is_regular_file(ec_fichier)) {
            const auto taille = entree.file_size(ec_fichier);
            if (!ec_fichier) total += taille;
        }
    }
    return total;
}

// Holds the lock just long enough to work out the path, so the commands read and delete files
// without blocking requests.
fs::path dossier_du_runtime(WifiRuntime& runtime) {
    std::lock_guard verrou(runtime.verrou);
    return dossier_pieces(runtime.etat);
}

}  // namespace

// filtrer_fiche answers null for a record the account may not see; an unknown record gives the
// same false, so callers cannot tell the two apart. The state lock must be held, as the record is
// used in place.
bool fiche_visible(const EtatServeur& etat, const json& compte, const std::string& table,
                   const std::string& id) {
    const json* fiche = fiche_de(etat, table, id);
    return fiche != nullptr &&
           !filtrer_fiche(etat.regles_acces, vue_du_compte(compte), table, *fiche).is_null();
}

std::string_view type_piece(std::string_view o) {
    if (commence(o, "\xFF\xD8\xFF")) return "image/jpeg";
    if (commence(o, "\x89PNG\r\n\x1A\n")) return "image/png";
    // A RIFF file holds its length in bytes 4 to 7, so the WEBP mark is looked for at offset 8;
    // "RIFF" alone would also let WAV and AVI files in.
    if (commence(o, "RIFF") && commence(o, "WEBP", 8)) return "image/webp";
    if (commence(o, "%PDF-")) return "application/pdf";
    return {};
}

// An empty path means there is no state file, hence no place to keep anything: deposer_piece
// answers 503 and the reading functions act as if nothing were waiting.
fs::path dossier_pieces(const EtatServeur& etat) {
    const std::string fichier = chemin_fichier_etat(etat);
    if (fichier.empty()) return {};
    return plateforme::chemin_utf8(fichier).parent_path() / "pieces_recues";
}

std::variant<json, ReponseHttp> autoriser_piece(EtatServeur& etat, const Requete& requete) {
    auto resultat = authentifier(etat, requete.jeton);
    if (auto* r = std::get_if<ReponseHttp>(&resultat)) return std::move(*r);
    const json& session = *std::get<Authentifie>(resultat).session;
    const std::string role = texte_de(session, "role");
    // A session without any role is refused like a reader, so writing needs a role that is
    // actually stated.
    if (role.empty() || role == "lecteur")
        return refus(403, "Rôle Lecteur : accès strictement en lecture seule.");
    const std::string table = parametre_requete(requete.requete, "table");
    const std::string id = parametre_requete(requete.requete, "id");
    if (table.empty() || id.empty() || table.size() > 200 || id.size() > 200)
        return refus(400, "Paramètres de pièce jointe incomplets (table/id).");
    // A record outside what the account sees is answered as unknown; one it sees but may not change, as such.
    const Vue vue = vue_du_compte(std::get<Authentifie>(resultat).compte);
    const json* fiche = fiche_de(etat, table, id);
    if (fiche == nullptr || filtrer_fiche(etat.regles_acces, vue, table, *fiche).is_null())
        return refus(404, "Fiche introuvable sur l'appareil maître : pièce jointe non reçue.");
    if (refus_modification(etat.regles_acces, vue, table, *fiche) == RefusPortee::hors_perimetre)
        return refus(403, "Ce bien ne fait pas partie de votre périmètre : pièce jointe refusée.");

    // Every attempt counts, refused ones too: the window bounds the disk and the work one account causes.
    const std::string compte = texte_de(session, "compte_id");
    // One queue of send times per account, oldest first, which is why expired entries are dropped
    // from the front only. At 100 000 ms an entry of 40 000 leaves and one of 40 001 stays. The
    // new time is added before deposer_piece sees the bytes, so a file later refused for its size
    // or kind still uses one of the 20 places; a call answered 429 adds none.
    auto& envois = etat.envois_pieces[compte];
    const std::int64_t maintenant = maintenant_ms(etat);
    while (!envois.empty() && envois.front() <= maintenant - fenetre_pieces_ms) envois.pop_front();
    if (envois.size() >= max_pieces_par_fenetre)
        return refus(429, "Trop de pièces jointes envoyées en une minute : réessayez dans un instant.");
    envois.push_back(maintenant);

    std::string nom =
        premiers_caracteres(utf8_valide(parametre_requete(requete.requete, "nom")), taille_max_nom_piece);
    // Path separators and control characters become spaces. The test c >= 0 spares the bytes of
    // accented letters, which are negative where char is signed, so the UTF-8 text stays valid.
    std::replace_if(
        nom.begin(), nom.end(), [](char c) { return c == '/' || c == '\\' || (c >= 0 && c < 32); }, ' ');
    // Covers an absent name as well as one left with nothing but spaces after the replacement.
    if (nom.find_first_not_of(' ') == std::string::npos) nom = "photo";
    std::string utilisateur = texte_de(session, "identifiant");
    if (utilisateur.empty()) utilisateur = "collab";
    // The id becomes the file name, so it must pass id_valide: pieces_en_attente and lire_piece
    // ignore every other name. The time is the one already used for the rate window, so both
    // agree.
    return json{
        {"id", nouveau_jeton().substr(0, 32)}, {"table", table},     {"fiche_id", id},
        {"cible", table + ":" + id},           {"nom", nom},         {"ajoute_le", texte_iso(maintenant)},
        {"ajoute_par", utilisateur},           {"compte_id", compte}};
}

ReponseHttp deposer_piece(const fs::path& dossier, json description, std::string_view octets) {
    if (octets.size() > taille_max_piece)
        return refus(413, "Pièce jointe trop volumineuse : 10 Mo au maximum par fichier.");
    if (octets.empty()) return refus(400, "Pièce jointe vide : rien n'a été reçu.");
    // The kind comes from the bytes alone, never from what the request claims. This and the hash
    // below are worked out before verrou_depots is taken, so uploads wait for one another only
    // during the disk work.
    const std::string_view type = type_piece(octets);
    if (type.empty())
        return refus(415,
                     "Type de fichier refusé : seuls les images JPEG, PNG, WebP et les PDF sont acceptés.");
    if (dossier.empty())
        return refus(503, "Dossier de données de l'hôte introuvable : pièce jointe non reçue.");
    description["type"] = std::string(type);
    description["taille"] = octets.size();
    description["sha256"] = sha256_hex(octets);
    const std::string id = texte_de(description, "id");
    std::lock_guard verrou(verrou_depots);
    // The sum covers descriptions as well as bytes. Reaching the limit exactly is allowed: 495 MiB
    // waiting plus a 5 MiB file passes, one byte more is refused.
    if (taille_du_dossier(dossier) + octets.size() > taille_max_attente_pieces)
        return refus(507,
                     "Trop de pièces jointes en attente sur l'appareil maître (500 Mo au total) : ouvrez "
                     "l'application sur l'appareil maître pour les recevoir, puis réessayez.");
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, the write that
    // follows fails and gives the 507 answer.
    fs::create_directories(dossier, ec);
    // The bytes first, their description last: only a complete pair is ever listed.
    if (!ecrire_fichier_atomique(plateforme::texte_utf8(dossier / (id + ".bin")), std::string(octets)) ||
        !ecrire_fichier_atomique(plateforme::texte_utf8(dossier / (id + ".json")), compact(description))) {
        // Needed when the bytes were written but the description was not: without a description
        // they would never be listed. When the first write is the one that failed, there is
        // nothing to remove and ec absorbs it.
        fs::remove(dossier / (id + ".bin"), ec);
        return refus(507, "Espace insuffisant sur l'appareil maître : pièce jointe non reçue.");
    }
    // The account id stays in the description on disk and is taken out of the answer only after
    // the write.
    description.erase("compte_id");
    return reponse_json_texte(200, compact(json{{"ok", true}, {"piece", description}}));
}

ReponseHttp api_deposer_piece(WifiRuntime& runtime, const Requete& requete) {
    fs::path dossier;
    // The folder and the permission are taken under one lock, and the description is a value of
    // its own, so nothing in deposer_piece refers to the state once the lock is released.
    auto autorisation = avec_etat(runtime, [&](auto& etat) {
        dossier = dossier_pieces(etat);
        return autoriser_piece(etat, requete);
    });
    if (auto* r = std::get_if<ReponseHttp>(&autorisation)) return std::move(*r);
    return deposer_piece(dossier, std::move(std::get<json>(autorisation)), requete.corps);
}

json pieces_en_attente(const fs::path& dossier) {
    json liste = json::array();
    std::error_code ec;
    if (dossier.empty() || !fs::is_directory(dossier, ec)) return liste;
    for (const auto& entree : fs::directory_iterator(dossier, ec)) {
        const auto& chemin = entree.path();
        // Passes over the .bin halves and any file whose name is not an id, such as a leftover
        // from an interrupted write.
        if (chemin.extension() != ".json" || !id_valide(plateforme::texte_utf8(chemin.stem()))) continue;
        const auto texte = lire_tout(chemin);
        if (!texte) continue;
        // With exceptions off, broken JSON gives a discarded value that is not an object, so one
        // damaged description is skipped and the rest of the list survives.
        const json description = json::parse(*texte, nullptr, false);
        if (description.is_object() && fs::exists(dossier / (chemin.stem().string() + ".bin"), ec))
            liste.push_back(description);
    }
    // Compared as text, which follows time as long as all dates share one fixed-width ISO form.
    // Equal dates come out in no set order.
    std::sort(liste.begin(), liste.end(), [](const json& a, const json& b) {
        return texte_de(a, "ajoute_le") < texte_de(b, "ajoute_le");
    });
    return liste;
}

std::optional<std::string> lire_piece(const fs::path& dossier, std::string_view id) {
    if (dossier.empty() || !id_valide(id)) return std::nullopt;
    return lire_tout(dossier / (std::string(id) + ".bin"));
}

// The description goes first, so a stop between the two removals leaves bytes that are no longer
// listed. Removing an id twice, or an unknown one, does nothing.
void retirer_piece(const fs::path& dossier, std::string_view id) {
    if (dossier.empty() || !id_valide(id)) return;
    std::error_code ec;
    fs::remove(dossier / (std::string(id) + ".json"), ec);
    fs::remove(dossier / (std::string(id) + ".bin"), ec);
}

ReponseHttp api_lister_pieces(WifiRuntime& runtime, const Requete& requete) {
    fs::path dossier;
    const std::string table = parametre_requete(requete.requete, "table");
    const std::string id = parametre_requete(requete.requete, "id");
    // The main device's own files first (its published descriptions), then what still waits here.
    json liste = json::array();
    auto refuse = avec_etat(runtime, [&](auto& etat) -> std::optional<ReponseHttp> {
        dossier = dossier_pieces(etat);
        auto resultat = authentifier(etat, requete.jeton);
        if (auto* r = std::get_if<ReponseHttp>(&resultat)) return std::move(*r);
        const json& compte = std::get<Authentifie>(resultat).compte;
        if (!fiche_visible(etat, compte, table, id))
            return refus(404, "Fiche introuvable sur l'appareil maître.");
        liste = pieces_publiees_de(etat, compte, table, id);
        return std::nullopt;
    });
    if (refuse) return std::move(*refuse);
    const std::string cible = table + ":" + id;
    std::set<std::string> publiees;
    for (const auto& p : liste) publiees.insert(texte_de(p, "id"));
    // Waiting pieces are added after the published ones, each group sorted by itself, so the whole
    // list is not in date order. This reads the disk and therefore runs after the lock is
    // released.
    for (auto& p : pieces_en_attente(dossier)) {
        // Taken by the main device and published already: listed once.
        if (texte_de(p, "cible") != cible || publiees.contains(texte_de(p, "id"))) continue;
        p.erase("compte_id");
        liste.push_back(std::move(p));
    }
    return reponse_json_texte(200, compact(json{{"ok", true}, {"pieces", liste}}));
}

ReponseHttp api_contenu_piece(WifiRuntime& runtime, const Requete& requete) {
    fs::path dossier;
    json compte;
    auto refuse = avec_etat(runtime, [&](auto& etat) -> std::optional<ReponseHttp> {
        dossier = dossier_pieces(etat);
        auto resultat = authentifier(etat, requete.jeton);
        if (auto* r = std::get_if<ReponseHttp>(&resultat)) return std::move(*r);
        // Copied, because the later visibility checks take the lock again and cannot rely on a
        // reference into the state from this first pass.
        compte = std::get<Authentifie>(resultat).compte;
        return std::nullopt;
    });
    if (refuse) return std::move(*refuse);
    const std::string id = parametre_requete(requete.requete, "id");
    const auto publiee =
        avec_etat(runtime, [&](auto& etat) { return piece_publiee_visible(etat, compte, id); });
    // A published piece is answered from here even when its bytes are absent (202 or 503); the
    // waiting copy is not tried in that case.
    if (publiee) return contenu_publie(runtime, *publiee);
    const auto description = lire_tout(dossier / (id + ".json"));
    const json d = description && id_valide(id) ? json::parse(*description, nullptr, false) : json();
    // The record comes from the stored description, not from the request, so knowing an id is not
    // enough to read a file. Hidden and missing pieces then share one 404.
    const bool visible =
        d.is_object() && avec_etat(runtime, [&](auto& etat) {
            return fiche_visible(etat, compte, texte_de(d, "table"), texte_de(d, "fiche_id"));
        });
    auto octets = visible ? lire_piece(dossier, id) : std::nullopt;
    if (!octets) return refus(404, "Pièce jointe introuvable sur l'appareil maître.");
    const std::string type(type_piece(*octets));
    ReponseHttp reponse{200, type.empty() ? "application/octet-stream" : type, std::move(*octets), nullptr};
    // Tells browsers to keep to the declared type instead of guessing one from the content. The
    // text goes in as a raw header line, so it carries its own line end.
    reponse.entetes_sup = "X-Content-Type-Options: nosniff\r\n";
    // A file is as large as a snapshot: it holds one of the account's places while it is written.
    reponse.compte = texte_de(compte, "id");
    return reponse;
}

// Each command holds its own shared_ptr, so the runtime lives as long as the registry keeps them.
// The folder is worked out again at every call.
void enregistrer_commandes_pieces(vantro::RegistreCommandes& registre, std::shared_ptr<WifiRuntime> runtime) {
    enregistrer_commandes_pieces_publiees(registre, runtime);
    registre.enregistrer("tirer_pieces_wifi", [runtime](const nlohmann::json&) {
        json liste = pieces_en_attente(dossier_du_runtime(*runtime));
        for (auto& p : liste) p.erase("compte_id");
        return Reponse::succes(compact(liste));
    });
    registre.enregistrer("lire_piece_wifi", [runtime](const nlohmann::json& arguments) {
        auto octets = lire_piece(dossier_du_runtime(*runtime), argument(arguments, "id"));
        if (!octets) return Reponse::echec("Pièce jointe introuvable dans le dossier de l'hôte.");
        // The command replies with text, so the bytes travel as Base64, about a third larger than
        // the file.
        return Reponse::succes(base64(*octets));
    });
    // Answers success even when the piece was already gone or the id is malformed, so a caller
    // unsure of an earlier removal can repeat it.
    registre.enregistrer("retirer_piece_wifi", [runtime](const nlohmann::json& arguments) {
        retirer_piece(dossier_du_runtime(*runtime), argument(arguments, "id"));
        return Reponse::succes();
    });
}

}  // namespace vantro::lan
