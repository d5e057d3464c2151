/*
 * Turns times into text and back, and reads members out of JSON whose shape is not known in
 * advance. Failures come back as an empty value, false or a given default, so callers need no
 * exception handling for bad input. The nesting check works on raw text and belongs before
 * parsing; the member readers work on the parsed value. The functions share no state.
 */
#include "valeurs.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace vantro::lan {

// Years 0 to 9999 give 24 characters that `instant_iso` reads back; a longer or negative year is
// written but not readable there.
std::string texte_iso(std::int64_t ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds{ms}};
    // Rounds down, not towards zero, so times before 1970 keep a positive time of day: -1 gives
    // 1969-12-31T23:59:59.999Z.
    const auto jour = floor<days>(instant);
    const year_month_day date{jour};
    const hh_mm_ss heure{instant - jour};
    char texte[64];
    std::snprintf(texte, sizeof texte, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(heure.hours().count()), static_cast<int>(heure.minutes().count()),
                  static_cast<int>(heure.seconds().count()), static_cast<int>(heure.subseconds().count()));
    return texte;
}

std::optional<std::int64_t> instant_iso(std::string_view texte) {
    using namespace std::chrono;
    // Reads exactly `n` digits from a fixed position; the length is checked first, so a short text
    // gives nothing instead of reading past its end.
    const auto nombre = [&](std::size_t debut, std::size_t n) -> std::optional<int> {
        if (debut + n > texte.size()) return std::nullopt;
        int valeur = 0;
        for (std::size_t i = debut; i < debut + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(texte[i]))) return std::nullopt;
            valeur = valeur * 10 + (texte[i] - '0');
        }
        return valeur;
    };
    const auto a = nombre(0, 4), mo = nombre(5, 2), j = nombre(8, 2), h = nombre(11, 2), mi = nombre(14, 2),
               s = nombre(17, 2);
    // The fields are tested before the separators: a value in `s` proves at least 19 characters,
    // which makes the indexes up to 16 and the later `substr(19)` valid.
    if (!a || !mo || !j || !h || !mi || !s || texte[4] != '-' || texte[7] != '-' || texte[10] != 'T' ||
        texte[13] != ':' || texte[16] != ':' || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    std::optional<int> milli = 0;
    std::string_view reste = texte.substr(19);
    if (!reste.empty() && reste.front() == '.') {
        // Exactly three digits after the point: `.5Z` fails here, and `.1234Z` leaves `4Z`, which
        // the next test refuses.
        milli = nombre(20, 3);
        if (!milli) return std::nullopt;
        reste = texte.substr(23);
    }
    if (reste != "Z") return std::nullopt;
    const year_month_day date{year{*a}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*j)}};
    // Catches what the digits alone allow, such as month 13 or 30 February.
    if (!date.ok()) return std::nullopt;
    const auto instant = sys_days{date} + hours{*h} + minutes{*mi} + seconds{*s} + milliseconds{*milli};
    return instant.time_since_epoch().count();
}

// Stays on one line, as line breaks inside texts are escaped; the one-reply-per-line output of
// vantro-lan depends on it.
std::string compact(const json& valeur) {
    return valeur.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The limit itself is allowed: `[[1]]` passes with 2 and is too deep with 1. Brackets inside
// strings do not count, and the kinds of brackets are not matched against each other.
bool json_trop_imbrique(std::string_view texte, std::size_t limite) {
    std::size_t profondeur = 0;
    bool dans_texte = false;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (dans_texte) {
            // Skips the escaped character, so that `\"` does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                dans_texte = false;
        } else if (c == '"') {
            dans_texte = true;
        } else if (c == '[' || c == '{') {
            if (++profondeur > limite) return true;
        } else if ((c == ']' || c == '}') && profondeur > 0) {
            // Reached only above zero: a stray closing bracket would otherwise wrap the unsigned
            // count round to a huge depth.
            --profondeur;
        }
    }
    return false;
}

std::string texte_de(const json& objet, std::string_view membre) {
    if (!objet.is_object()) return {};
    const auto it = objet.find(membre);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The parser stores non-negative integers as unsigned, while values built in code may be signed,
// hence two branches. Numbers above INT64_MAX and fractions, even 3.0, read as absent.
std::optional<std::int64_t> entier_non_negatif(const json& objet, std::string_view membre) {
    if (!objet.is_object()) return std::nullopt;
    const auto it = objet.find(membre);
    if (it == objet.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto n = it->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return it->get<std::int64_t>();
    return std::nullopt;
}

bool est_vrai(const json& objet, std::string_view membre) {
    if (!objet.is_object()) return false;
    const auto it = objet.find(membre);
    return it != objet.end() && it->is_boolean() && it->get<bool>();
}

// For example ` .été. ` becomes ` ._t_. `, then `_t_` without its outer spaces and dots. A name of
// dots only, or with `..` inside, gives `defaut` exactly as passed.
std::string nettoyer_nom(std::string_view nom, std::string_view defaut) {
    std::string propre;
    for (char c : nom) {
        const auto octet = static_cast<unsigned char>(c);
        if ((octet & 0xC0) == 0x80) continue;  // one "_" per non-ASCII character, not per byte
        const bool permis = std::isalnum(octet) != 0 && octet < 0x80;
        propre.push_back(permis || c == ' ' || c == '_' || c == '-' || c == '.' ? c : '_');
    }
    const std::string_view rogne = rogner(propre);
    const auto debut = rogne.find_first_not_of('.');
    if (debut == std::string_view::npos) return std::string(defaut);
    const std::string resultat(rogne.substr(debut, rogne.find_last_not_of('.') - debut + 1));
    if (resultat.empty() || resultat.find("..") != std::string::npos) return std::string(defaut);
    return resultat;
}

}  // namespace vantro::lan
