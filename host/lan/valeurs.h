// The JSON values that the LAN server receives and stores, read with its lenient rules, and how it writes
// them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "texte.h"

namespace vantro::lan {

using json = nlohmann::json;

// YYYY-MM-DDTHH:MM:SS.mmmZ
std::string texte_iso(std::int64_t ms);
// Reads that form back (the milliseconds may be left out); absent for anything else or an impossible date.
std::optional<std::int64_t> instant_iso(std::string_view texte);

// Compact JSON with sorted keys; invalid UTF-8 in texts is replaced rather than thrown on.
std::string compact(const json& valeur);

// True when arrays and objects nest deeper than `limite` in the text, found without parsing: copying or
// writing such a value recurses once per level and would overflow a thread's stack.
bool json_trop_imbrique(std::string_view texte, std::size_t limite);

// Member readers: a missing member or one of another type reads as empty, absent or false.
std::string texte_de(const json& objet, std::string_view membre);
std::optional<std::int64_t> entier_non_negatif(const json& objet, std::string_view membre);
bool est_vrai(const json& objet, std::string_view membre);

// Folder name cleaning of the host: ASCII letters, digits, space, "_", "-", "." only; no ".." left.
std::string nettoyer_nom(std::string_view nom, std::string_view defaut);

}  // namespace vantro::lan
