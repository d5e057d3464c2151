/*
 * Binds command names to the file and link code: handlers read their JSON arguments, do the work
 * and turn an error text into Reponse::echec. A save goes either in one call or as a sequence,
 * where debuter gives a handle, ajouter is called piece after piece in file order, and terminer or
 * annuler ends it. The handlers hold copies of systeme and share one table of open saves, so
 * nothing depends on the registering call's locals. Exceptions are left to
 * RegistreCommandes::appeler.
 */
#include "commandes_natives.h"

#include <memory>

#include "enregistrement_morceaux.h"
#include "fichiers.h"
#include "liens.h"
#include "plateforme.h"

namespace vantro {

namespace {

// A missing or mistyped argument reads as empty: the names then fall back to their defaults.
std::string texte(const nlohmann::json& arguments, const char* nom) {
    // The type is checked before get, which would throw on a number or null.
    auto it = arguments.find(nom);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Made absolute so that the path answered to the page is a full one. If that fails, the folder is
// used as the system gave it.
std::filesystem::path base_documents(const Systeme& systeme) {
    std::error_code ec;
    auto base = std::filesystem::absolute(systeme.dossier_documents(), ec);
    return ec ? systeme.dossier_documents() : base;
}

// Opening afterwards is a courtesy: the file is saved, so a failure to start the viewer is not one.
void ouvrir_si_demande(const Systeme& systeme, const nlohmann::json& arguments,
                       const std::filesystem::path& chemin) {
    // Only a JSON true counts; the string "true" or the number 1 does not open the file.
    const auto ouvrir = arguments.find("ouvrirApres");
    if (ouvrir != arguments.end() && ouvrir->is_boolean() && ouvrir->get<bool>())
        (void)systeme.ouvrir(plateforme::texte_utf8(chemin));
}

}  // namespace

Systeme systeme_reel() { return {plateforme::dossier_documents, plateforme::ouvrir_externe}; }

void enregistrer_commandes_natives(RegistreCommandes& registre, Systeme systeme) {
    registre.enregistrer("enregistrer_fichier_local", [systeme](const nlohmann::json& arguments) {
        const fichiers::Enregistrement demande{texte(arguments, "dossierApp"), texte(arguments, "nomFichier"),
                                               texte(arguments, "contenuBase64")};
        auto resultat = fichiers::enregistrer(demande, base_documents(systeme));
        // The variant holds either the path or an error text, so finding a string means the save
        // failed.
        if (auto* erreur = std::get_if<std::string>(&resultat)) return Reponse::echec(*erreur);
        const auto chemin = std::get<std::filesystem::path>(resultat);
        ouvrir_si_demande(systeme, arguments, chemin);
        return Reponse::succes(plateforme::texte_utf8(chemin));
    });

    // The same save in pieces, for files too large to cross the bridge in one message.
    auto morceaux = std::make_shared<fichiers::EnregistrementsEnMorceaux>();
    // Handlers that work on pieces capture the shared_ptr, which keeps the open saves alive as
    // long as the registry holds those handlers.
    registre.enregistrer(
        "debuter_enregistrement_local", [systeme, morceaux](const nlohmann::json& arguments) {
            auto ouvert = morceaux->ouvrir(texte(arguments, "dossierApp"), texte(arguments, "nomFichier"),
                                           base_documents(systeme));
            if (auto* erreur = std::get_if<std::string>(&ouvert)) return Reponse::echec(*erreur);
            // Only the handle is answered here; the page learns the path from terminer.
            return Reponse::succes(std::get<fichiers::EnregistrementsEnMorceaux::Ouvert>(ouvert).jeton);
        });
    registre.enregistrer("ajouter_morceau_local", [morceaux](const nlohmann::json& arguments) {
        if (auto erreur = morceaux->ajouter(texte(arguments, "jeton"), texte(arguments, "contenuBase64")))
            return Reponse::echec(*erreur);
        return Reponse::succes();
    });
    registre.enregistrer("terminer_enregistrement_local",
                         [systeme, morceaux](const nlohmann::json& arguments) {
                             auto resultat = morceaux->terminer(texte(arguments, "jeton"));
                             if (auto* erreur = std::get_if<std::string>(&resultat))
                                 return Reponse::echec(*erreur);
                             const auto chemin = std::get<std::filesystem::path>(resultat);
                             // ouvrirApres is read from the arguments of this last call, so giving
                             // it to debuter has no effect. The file already bears its final name
                             // and is closed by now.
                             ouvrir_si_demande(systeme, arguments, chemin);
                             return Reponse::succes(plateforme::texte_utf8(chemin));
                         });
    registre.enregistrer("annuler_enregistrement_local", [morceaux](const nlohmann::json& arguments) {
        if (auto erreur = morceaux->annuler(texte(arguments, "jeton"))) return Reponse::echec(*erreur);
        return Reponse::succes();
    });

    registre.enregistrer("ouvrir_url_externe", [systeme](const nlohmann::json& arguments) {
        const std::string url = texte(arguments, "url");
        // ouvrir starts whatever the desktop associates with its text, local files included, so
        // the page's text must pass this check first. A missing url is checked as empty text.
        if (!liens::url_autorisee(url)) return Reponse::echec(std::string(liens::message_lien_refuse));
        if (auto erreur = systeme.ouvrir(url))
            return Reponse::echec("Ouverture externe impossible : " + *erreur);
        return Reponse::succes();
    });
}

}  // namespace vantro
