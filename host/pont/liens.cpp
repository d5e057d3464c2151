/*
 * Scans the whole link for forbidden bytes first, so an allowed prefix cannot carry a bad tail.
 */
#include "liens.h"

#include "liens_constantes.h"

namespace vantro::liens {

bool url_autorisee(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    if (url.starts_with(prefixe_whatsapp)) return true;
    for (auto prefixe : prefixes_editeur)
        if (url.starts_with(prefixe)) return true;
    return false;
}

}  // namespace vantro::liens
