#include "persistance.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "etat.h"
#include "plateforme.h"
#include "securite.h"
#include "sessions.h"

namespace vantro::lan {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view nom_fichier_etat = "wifi_state.json";

// Sessions read from the state file; an older file holding tokens in clear is converted on the way.
json session_restauree(json session) {
    if (!session.contains("token_sha256") || !session["token_sha256"].is_string()) {
        session["token_sha256"] = sha256_hex(texte_de(session, "token"));
    }
    session.erase("token");
    return session;
}

// The invitations' statuses as the state file keeps them: a code lets one join, so only its digest is
// written.
json statuts_invitations(const json& invitations) {
    json statuts = json::array();
    for (const auto& invitation : invitations) {
        if (!invitation.is_object()) continue;
        statuts.push_back({{"code_sha256", sha256_hex(texte_de(invitation, "code"))},
                           {"statut", invitation.value("statut", json())}});
    }
    return statuts;
}

// Puts the persisted statuses back on the invitations the main device pushed at start.
void restaurer_statuts_invitations(json& invitations, const json& statuts) {
    std::map<std::string, json> par_code;
    for (const auto& statut : statuts) {
        const std::string condensat = texte_de(statut, "code_sha256");
        if (!condensat.empty() && statut.contains("statut") && statut["statut"].is_string() &&
            !par_code.contains(condensat))
            par_code[condensat] = statut["statut"];
    }
    for (auto& invitation : invitations) {
        if (!invitation.is_object()) continue;
        const auto it = par_code.find(sha256_hex(texte_de(invitation, "code")));
        if (it != par_code.end()) invitation["statut"] = it->second;
    }
}

// "{nom}.{digits}.tmp" is what ecrire_fichier_atomique leaves when it never reached its rename. Nothing
// else is ours: a file the user put beside the state file stays.
bool nom_temporaire(const std::string& nom, const std::string& prefixe) {
    if (!nom.starts_with(prefixe) || !nom.ends_with(".tmp")) return false;
    const std::string_view chiffres =
        std::string_view(nom).substr(prefixe.size(), nom.size() - prefixe.size() - 4);
    return !chiffres.empty() && chiffres.size() <= 20 &&
           chiffres.find_first_not_of("0123456789") == std::string_view::npos;
}

void retirer_temporaires(const std::string& chemin) {
    const fs::path cible = plateforme::chemin_utf8(chemin);
    const std::string prefixe = plateforme::texte_utf8(cible.filename()) + ".";
    std::error_code erreur;
    fs::directory_iterator dossier(cible.has_parent_path() ? cible.parent_path() : fs::path("."), erreur);
    if (erreur) return;
    for (const auto& entree : dossier) {
        const std::string nom = plateforme::texte_utf8(entree.path().filename());
        if (nom_temporaire(nom, prefixe) && entree.is_regular_file(erreur) && !entree.is_symlink(erreur)) {
            fs::remove(entree.path(), erreur);
        }
    }
}

// Renames the file to "….illisible-{ms}" (then "-1", "-2"… when taken), never over another file.
std::string mettre_de_cote(const std::string& chemin, std::int64_t maintenant) {
    const std::string base = chemin + ".illisible-" + std::to_string(maintenant);
    for (int n = 0; n < 100; ++n) {
        const std::string cible = n == 0 ? base : base + "-" + std::to_string(n);
        switch (plateforme::deplacer_sans_remplacer(plateforme::chemin_utf8(chemin),
                                                    plateforme::chemin_utf8(cible))) {
            case plateforme::Deplacement::fait:
                return cible;
            case plateforme::Deplacement::echec:
                return {};
            case plateforme::Deplacement::cible_existe:
                break;
        }
    }
    return {};
}

}  // namespace

std::string chemin_fichier_etat(const EtatServeur& etat) {
    if (!etat.fichier_etat.empty()) return etat.fichier_etat;
    const auto dossier = plateforme::dossier_donnees_utilisateur();
    if (!dossier) return {};
    return plateforme::texte_utf8(
        *dossier / plateforme::chemin_utf8(nettoyer_nom(etat.identifiant_paquet, "com.vantro.app")) /
        plateforme::chemin_utf8(nom_fichier_etat));
}

void restaurer_etat(EtatServeur& etat) {
    const std::string chemin = chemin_fichier_etat(etat);
    if (chemin.empty()) return;
    retirer_temporaires(chemin);
    std::error_code erreur;
    if (!fs::exists(plateforme::chemin_utf8(chemin), erreur)) return;
    std::ifstream fichier(plateforme::chemin_utf8(chemin), std::ios::binary);
    std::stringstream contenu;
    if (fichier) contenu << fichier.rdbuf();
    const bool echec_lecture = !fichier;
    fichier.close();  // Windows cannot move a file that is still open
    const json lu = echec_lecture || json_trop_imbrique(contenu.str(), profondeur_max_snapshot)
                        ? json(nullptr)
                        : json::parse(contenu.str(), nullptr, false);
    if (!lu.is_object()) {
        // The next write would replace it: keep it for whoever wants to look at it.
        const std::string ecarte = mettre_de_cote(chemin, maintenant_ms(etat));
        std::cerr << (ecarte.empty()
                          ? "Fichier d'état Wi-Fi illisible et impossible à mettre de côté : " + chemin
                          : "Fichier d'état Wi-Fi illisible, mis de côté sous " + ecarte)
                  << std::endl;
        return;
    }

    const std::int64_t maintenant = maintenant_ms(etat);
    json sessions = json::array();
    if (auto it = lu.find("sessions"); it != lu.end() && it->is_array()) {
        for (const auto& session : *it) {
            if (!session.is_object()) continue;
            const EtatSession etat_lu = etat_session(session, maintenant);
            if (etat_lu != EtatSession::revoquee && etat_lu != EtatSession::trop_vieille)
                sessions.push_back(session_restauree(session));
        }
    }
    // Each remembered op_uuid with the instant it was applied; files written before that kept the op_uuids
    // alone, which start their span now.
    MemoireOperations operations;
    if (auto it = lu.find("operations_notees"); it != lu.end() && it->is_array()) {
        for (const auto& op : *it) {
            if (op.is_array() && op.size() == 2 && op[0].is_string() && op[1].is_number_integer() &&
                op[1].get<std::int64_t>() >= maintenant - duree_memoire_operations_ms)
                operations.noter(op[0].get<std::string>(), op[1].get<std::int64_t>());
        }
    }
    if (auto it = lu.find("applied_op_uuids"); it != lu.end() && it->is_array()) {
        for (const auto& op : *it) {
            if (op.is_string()) operations.noter(op.get<std::string>(), maintenant);
        }
    }
    // Changes accepted before a stop and never pulled: put them back in front of the queue and on the tables.
    json restaurees = json::array();
    if (auto it = lu.find("mutations"); it != lu.end() && it->is_array()) {
        for (const auto& mutation : *it) {
            if (!mutation.is_object()) continue;
            const std::string op = texte_de(mutation, "op_uuid");
            bool deja = false;
            for (const auto& presente : etat.mutations) deja = deja || texte_de(presente, "op_uuid") == op;
            if (!deja) restaurees.push_back(mutation);
        }
    }
    // Accounts and invitations that collaborators changed and the main device has not pulled yet: they win
    // over the snapshot pushed at start, as they would have had the process kept running.
    json comptes_publies = json::array();
    const bool comptes_restaures = lu.contains("comptes_maj") && lu["comptes_maj"].is_array();
    if (comptes_restaures) {
        comptes_publies = std::move(etat.comptes);
        etat.comptes = lu["comptes_maj"];
        etat.comptes_modifies = true;
    }
    if (auto it = lu.find("invitations_maj"); it != lu.end() && it->is_array()) {
        restaurer_statuts_invitations(etat.invitations, *it);
        etat.invitations_modifiees = true;
    }
    etat.sessions = std::move(sessions);
    // A revocation the main device published since the file was written holds over the accounts kept there.
    if (comptes_restaures && etat.comptes_publies) reporter_revocations(etat, etat.comptes, comptes_publies);
    etat.operations_appliquees = std::move(operations);
    if (auto it = lu.find("revision"); it != lu.end() && it->is_number_unsigned()) {
        etat.revision = std::max<std::uint64_t>(etat.revision, it->get<std::uint64_t>());
    }
    for (const auto& mutation : restaurees) rejouer_mutation(etat.tables, mutation);
    etat.lectures_en_cache.clear();
    for (auto& mutation : etat.mutations) restaurees.push_back(std::move(mutation));
    etat.mutations = std::move(restaurees);
}

namespace {

std::string contenu_fichier_etat(const EtatServeur& etat) {
    json operations = json::array();
    for (const auto& op : etat.operations_appliquees.operations())
        operations.push_back(json::array({op.op_uuid, op.instant_ms}));
    // Written member by member, in name order, so that the queue and sessions are not copied at each change.
    // Account records hold salts and digests only, never a PIN or password.
    const std::string comptes = etat.comptes_modifies ? compact(etat.comptes) : "null";
    const std::string invitations =
        etat.invitations_modifiees ? compact(statuts_invitations(etat.invitations)) : "null";
    return "{\"comptes_maj\":" + comptes + ",\"invitations_maj\":" + invitations +
           ",\"mutations\":" + compact(etat.mutations) + ",\"operations_notees\":" + compact(operations) +
           ",\"revision\":" + std::to_string(etat.revision) + ",\"sessions\":" + compact(etat.sessions) + "}";
}

}  // namespace

void ecrire_fichier_etat(const EtatServeur& etat) {
    const std::string chemin = chemin_fichier_etat(etat);
    if (chemin.empty()) return;
    if (etat.ecrivain)
        etat.ecrivain->confier(chemin, contenu_fichier_etat(etat));
    else
        ecrire_fichier_atomique(chemin, contenu_fichier_etat(etat));
}

bool enregistrer_etat_maintenant(const EtatServeur& etat) {
    const std::string chemin = chemin_fichier_etat(etat);
    if (chemin.empty()) return true;
    if (!etat.ecrivain) return ecrire_fichier_atomique(chemin, contenu_fichier_etat(etat));
    return etat.ecrivain->attendre(etat.ecrivain->confier(chemin, contenu_fichier_etat(etat)));
}

bool ecrire_fichier_atomique(const std::string& chemin, const std::string& contenu) {
    std::error_code erreur;
    const fs::path cible = plateforme::chemin_utf8(chemin);
    if (cible.has_parent_path()) {
        // A folder made here holds session digests: only its owner may list it.
        if (fs::create_directories(cible.parent_path(), erreur)) {
            fs::permissions(cible.parent_path(), fs::perms::owner_all, fs::perm_options::replace, erreur);
        }
        if (erreur) return false;
    }
    // No flush to the disk: a killed process loses nothing that reached the system's cache.
    return !plateforme::ecrire_puis_remplacer(cible, contenu, plateforme::texte_utf8(cible.filename()),
                                              {.prive = true, .synchroniser = false});
}

std::uint64_t EcrivainEtat::confier(std::string chemin, std::string contenu) {
    std::lock_guard verrou(verrou_);
    chemin_ = std::move(chemin);
    contenu_ = std::move(contenu);
    return ++confie_;
}

std::uint64_t EcrivainEtat::dernier_confie() const {
    std::lock_guard verrou(verrou_);
    return confie_;
}

bool EcrivainEtat::attendre(std::uint64_t numero) {
    std::unique_lock verrou(verrou_);
    while (ecrit_ < numero) {
        if (en_cours_) {
            ecriture_finie_.wait(verrou);
            continue;
        }
        // No write in progress: this thread writes the latest content, for itself and every waiter before it.
        en_cours_ = true;
        const std::uint64_t ecrit = confie_;
        const std::string chemin = std::move(chemin_);
        const std::string contenu = std::move(contenu_);
        verrou.unlock();
        bool reussi = false;
        try {
            reussi = ecrire(chemin, contenu);
        } catch (...) {
            // counted as a failed write
        }
        verrou.lock();
        en_cours_ = false;
        ecrit_ = std::max(ecrit_, ecrit);
        reussi_ = reussi;
        ecriture_finie_.notify_all();
    }
    return reussi_;
}

}  // namespace vantro::lan
