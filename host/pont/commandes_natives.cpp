#include "commandes_natives.h"

#include "fichiers.h"
#include "liens.h"
#include "plateforme.h"

namespace vantro {

namespace {

// A missing or mistyped argument reads as empty: the names then fall back to their defaults.
std::string texte(const nlohmann::json& arguments, const char* nom) {
    auto it = arguments.find(nom);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Systeme systeme_reel() { return {plateforme::dossier_documents, plateforme::ouvrir_externe}; }

void enregistrer_commandes_natives(RegistreCommandes& registre, Systeme systeme) {
    registre.enregistrer("enregistrer_fichier_local", [systeme](const nlohmann::json& arguments) {
        const fichiers::Enregistrement demande{texte(arguments, "dossierApp"), texte(arguments, "nomFichier"),
                                               texte(arguments, "contenuBase64")};
        std::error_code ec;
        auto base = std::filesystem::absolute(systeme.dossier_documents(), ec);
        if (ec) base = systeme.dossier_documents();
        auto resultat = fichiers::enregistrer(demande, base);
        if (auto* erreur = std::get_if<std::string>(&resultat)) return Reponse::echec(*erreur);
        const auto chemin = std::get<std::filesystem::path>(resultat);
        const auto ouvrir = arguments.find("ouvrirApres");
        // Opening afterwards is a courtesy: the file is saved, so a failure to start the viewer is not one.
        if (ouvrir != arguments.end() && ouvrir->is_boolean() && ouvrir->get<bool>())
            (void)systeme.ouvrir(plateforme::texte_utf8(chemin));
        return Reponse::succes(plateforme::texte_utf8(chemin));
    });

    registre.enregistrer("ouvrir_url_externe", [systeme](const nlohmann::json& arguments) {
        const std::string url = texte(arguments, "url");
        if (!liens::url_autorisee(url)) return Reponse::echec(std::string(liens::message_lien_refuse));
        if (auto erreur = systeme.ouvrir(url))
            return Reponse::echec("Ouverture externe impossible : " + *erreur);
        return Reponse::succes();
    });
}

}  // namespace vantro
