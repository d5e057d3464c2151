// Photos and documents that collaborators attach to a record. The server checks them (signed-in writer,
// record known, at most 10 MiB, one of four kinds by their first bytes, a few a minute per account) and
// keeps each one in the host's data folder until the main device has taken it; it never reads them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commandes.h"
#include "etat.h"
#include "http.h"

namespace vantro::lan {

struct WifiRuntime;

inline constexpr std::uint64_t taille_max_piece = 10 * 1024 * 1024;
inline constexpr std::size_t max_pieces_par_fenetre = 20;
inline constexpr std::int64_t fenetre_pieces_ms = 60 * 1000;
inline constexpr std::size_t taille_max_nom_piece = 120;
// Everything waiting for the main device at once: beyond this an upload is refused until the main device
// takes what waits, so phones cannot fill the host's disk while it is away.
inline constexpr std::uint64_t taille_max_attente_pieces = 500ull * 1024 * 1024;

// "image/jpeg", "image/png", "image/webp" or "application/pdf" read from the bytes; empty for anything else.
std::string_view type_piece(std::string_view octets);

// Whether the account sees the record in the last snapshot (its scope and role rules). Under the lock.
bool fiche_visible(const EtatServeur& etat, const json& compte, const std::string& table,
                   const std::string& id);

// Where received attachments wait: "pieces_recues" beside the state file; empty when there is none.
std::filesystem::path dossier_pieces(const EtatServeur& etat);

// Under the state lock: the signed-in writer, the record it names, its rate. Answers the description of
// the attachment to keep, or the refusal to send.
std::variant<json, ReponseHttp> autoriser_piece(EtatServeur& etat, const Requete& requete);

// Outside the lock: size and kind of the bytes, the room left in `dossier` (taille_max_attente_pieces for
// all its files), then the file and its description written there.
ReponseHttp deposer_piece(const std::filesystem::path& dossier, json description, std::string_view octets);

// The whole upload (POST "/api/wifi/pieces?table=…&id=…&nom=…", the bytes as body).
ReponseHttp api_deposer_piece(WifiRuntime& runtime, const Requete& requete);
// A signed-in reader: the attachments of one record still waiting here (GET "/api/wifi/pieces?table&id").
ReponseHttp api_lister_pieces(WifiRuntime& runtime, const Requete& requete);
// A signed-in reader: the bytes of one of them (GET "/api/wifi/pieces/contenu?id=…").
ReponseHttp api_contenu_piece(WifiRuntime& runtime, const Requete& requete);

// What waits in `dossier`, oldest first (descriptions only).
json pieces_en_attente(const std::filesystem::path& dossier);
std::optional<std::string> lire_piece(const std::filesystem::path& dossier, std::string_view id);
void retirer_piece(const std::filesystem::path& dossier, std::string_view id);

// The main device's commands: "tirer_pieces_wifi", "lire_piece_wifi" {id}, "retirer_piece_wifi" {id}.
void enregistrer_commandes_pieces(vantro::RegistreCommandes& registre, std::shared_ptr<WifiRuntime> runtime);

}  // namespace vantro::lan
