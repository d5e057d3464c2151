// The web application's files compiled into the executable, Brotli-compressed, keyed by URL path
// ("/index.html", "/icones/accueil.svg"). Shared by the window's custom scheme and the LAN server.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantro {

struct Ressource {
    std::string_view chemin;     // URL path, starting with "/"
    std::string_view type_mime;  // e.g. "text/html; charset=utf-8"
    const unsigned char* donnees;
    std::size_t taille_compressee;
    std::size_t taille;  // size once decoded
};

// The entry for an exact URL path, or nullptr.
const Ressource* trouver_ressource(std::string_view chemin);

// What the window serves for a decoded URL path: the exact entry; "/" and any path whose last segment has no
// extension (a screen of the single-page application) get "/index.html"; anything else nullptr.
const Ressource* ressource_pour_url(std::string_view chemin);

// Every embedded file, in path order.
const std::vector<const Ressource*>& toutes_les_ressources();

// Decodes an entry; std::nullopt if the compressed data is damaged.
std::optional<std::string> decompresser(const Ressource& ressource);

// MIME type chosen from a file name's extension (used for files read from ../dist as well).
std::string_view type_mime_pour(std::string_view chemin);

}  // namespace vantro
