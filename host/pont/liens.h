// Which external links the page may open: WhatsApp's click-to-chat and the publisher's own pages, nothing
// else.
#pragma once

#include <string_view>

namespace vantro::liens {

inline constexpr std::string_view message_lien_refuse =
    "Lien refusé : seule l'ouverture volontaire de WhatsApp ou des pages officielles de l'éditeur est "
    "autorisée.";

// Exact, case-sensitive prefix match on the allowed "https://" prefixes; a link carrying white space or a
// control character is refused too, as no link the page builds has one.
bool url_autorisee(std::string_view url);

}  // namespace vantro::liens
