// The main device's own attachments as phones read them. The main device publishes their descriptions
// apart from the snapshot (never their bytes); a phone opening one for the first time asks for its bytes,
// which the main device brings at its next exchange; they are then kept in the host's data folder, named
// by their SHA-256, until the main device no longer publishes that file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commandes.h"
#include "etat.h"
#include "http.h"

namespace vantro::lan {

struct WifiRuntime;

// At most this many files asked for and not yet brought: a phone cannot make the main device read more.
inline constexpr std::size_t max_demandes_pieces = 32;

// "pieces_publiees" beside the state file; empty when there is none.
std::filesystem::path dossier_pieces_publiees(const EtatServeur& etat);

// Under the lock: replaces the published descriptions with the well-formed ones of `brutes` (others are
// dropped) and forgets the requests for files no longer published. Answers how many were kept.
std::size_t publier_pieces(EtatServeur& etat, const json& brutes);

// Under the lock: the published attachments of one record, as the account may see them (none when it may
// not see the record).
json pieces_publiees_de(const EtatServeur& etat, const json& compte, const std::string& table,
                        const std::string& id);

// Under the lock: the description of a published attachment the account may see, or nothing.
std::optional<json> piece_publiee_visible(const EtatServeur& etat, const json& compte, const std::string& id);

// Outside the lock: checks the bytes the main device brings against the published SHA-256 and kind, then
// keeps them. Answers the refusal's French text, empty when kept.
std::string garder_octets_publies(const std::filesystem::path& dossier, const json& description,
                                  std::string_view octets);

// Outside the lock: the kept bytes of a published attachment, if they are here.
std::optional<std::string> octets_publies(const std::filesystem::path& dossier, const json& description);

// The phone's download of a published attachment: its bytes when kept, else asked of the main device and
// answered 202 {"ok":true,"en_attente":true} (the phone asks again shortly).
ReponseHttp contenu_publie(WifiRuntime& runtime, const json& description);

// The main device's commands: "publier_pieces_wifi" {pieces}, "demandes_pieces_wifi",
// "fournir_piece_wifi" {id, contenu (Base64)}.
void enregistrer_commandes_pieces_publiees(vantro::RegistreCommandes& registre,
                                           std::shared_ptr<WifiRuntime> runtime);

}  // namespace vantro::lan
