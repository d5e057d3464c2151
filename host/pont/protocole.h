// The bridge's wire format between the page's script and the registry, kept apart from WebKit so it is
// tested alone: the page posts {"nom", "args"} as JSON text and gets {"ok", "valeur" | "erreur"} back.
#pragma once

#include <string>
#include <string_view>

#include "commandes.h"

namespace vantro {

std::string traiter_appel(const RegistreCommandes& registre, std::string_view message);

// The answer for a call refused before it reaches the registry.
std::string reponse_en_texte(const Reponse& reponse);

}  // namespace vantro
