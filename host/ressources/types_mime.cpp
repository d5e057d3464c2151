// MIME type from a file name's extension; shared by the build-time generator and the served table.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "ressources.h"

namespace vantro {

// Looks up the lowercased text from the last dot on, so "/icones/LOGO.SVG" is searched as ".svg"
// and gives "image/svg+xml".
std::string_view type_mime_pour(std::string_view chemin) {
    // The size must follow the list: one entry too many does not compile, and a missing one leaves
    // an empty pair, which matches nothing since the searched text holds at least the dot.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> types{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".map", "application/json; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".wasm", "application/wasm"},
        {".pdf", "application/pdf"},
        {".webmanifest", "application/manifest+json"},
    }};
    // A dot before the last slash belongs to a folder: "/v1.2/notes" has its dot at 3 and its
    // slash at 5, so it has no extension.
    const auto point = chemin.rfind('.');
    const auto barre = chemin.rfind('/');
    if (point == std::string_view::npos || (barre != std::string_view::npos && point < barre))
        return "application/octet-stream";
    std::string extension(chemin.substr(point));
    // The unsigned char parameter matters, as tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [ext, type] : types)
        if (ext == extension) return type;
    return "application/octet-stream";
}

}  // namespace vantro
