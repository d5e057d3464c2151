// The two text helpers of the LAN server, shared by the HTTP layer and the API (ASCII rules only: header
// names, identifiers and codes are compared without regard to case).
#pragma once

#include <string>
#include <string_view>

namespace vantro::lan {

constexpr bool est_blanc(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A view of the text without its leading and trailing white space (it points into `texte`).
constexpr std::string_view rogner(std::string_view texte) {
    while (!texte.empty() && est_blanc(texte.front())) texte.remove_prefix(1);
    while (!texte.empty() && est_blanc(texte.back())) texte.remove_suffix(1);
    return texte;
}

inline std::string minuscules(std::string_view texte) {
    std::string resultat(texte);
    for (char& c : resultat) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return resultat;
}

}  // namespace vantro::lan
