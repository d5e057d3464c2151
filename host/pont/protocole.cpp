#include "protocole.h"

namespace vantro {

std::string reponse_en_texte(const Reponse& r) {
    const auto resultat = r.ok ? nlohmann::json{{"ok", true}, {"valeur", r.valeur}}
                               : nlohmann::json{{"ok", false}, {"erreur", r.erreur}};
    // A command's text is not always valid UTF-8 (a file name, a system message): replaced, never thrown.
    return resultat.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string traiter_appel(const RegistreCommandes& registre, std::string_view message) {
    const auto appel = nlohmann::json::parse(message, nullptr, false);
    if (!appel.is_object() || !appel.contains("nom") || !appel["nom"].is_string())
        return reponse_en_texte(Reponse::echec("Appel invalide."));
    const auto args = appel.find("args");
    return reponse_en_texte(registre.appeler(appel["nom"].get<std::string>(),
                                             args != appel.end() ? *args : nlohmann::json::object()));
}

}  // namespace vantro
