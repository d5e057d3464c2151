#include "etat.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "plateforme.h"
#include "securite.h"

namespace vantro::lan {
namespace fs = std::filesystem;

std::int64_t maintenant_ms(const EtatServeur& etat) {
    if (etat.horloge) return etat.horloge();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string texte_iso(std::int64_t ms) {
    std::int64_t secondes = ms / 1000;
    std::int64_t reste = ms % 1000;
    if (reste < 0) {
        reste += 1000;
        --secondes;
    }
    const auto t = static_cast<std::time_t>(secondes);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &t);
#else
    gmtime_r(&t, &utc);
#endif
    char texte[64];
    std::snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(reste));
    return texte;
}

std::string compact(const json& valeur) {
    return valeur.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool json_trop_imbrique(std::string_view texte, std::size_t limite) {
    std::size_t profondeur = 0;
    bool dans_texte = false;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (dans_texte) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                dans_texte = false;
        } else if (c == '"') {
            dans_texte = true;
        } else if (c == '[' || c == '{') {
            if (++profondeur > limite) return true;
        } else if ((c == ']' || c == '}') && profondeur > 0) {
            --profondeur;
        }
    }
    return false;
}

std::string texte_de(const json& objet, std::string_view membre) {
    if (!objet.is_object()) return {};
    const auto it = objet.find(membre);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::int64_t> entier_non_negatif(const json& objet, std::string_view membre) {
    if (!objet.is_object()) return std::nullopt;
    const auto it = objet.find(membre);
    if (it == objet.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto n = it->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return it->get<std::int64_t>();
    return std::nullopt;
}

bool est_vrai(const json& objet, std::string_view membre) {
    if (!objet.is_object()) return false;
    const auto it = objet.find(membre);
    return it != objet.end() && it->is_boolean() && it->get<bool>();
}

std::string minuscules(std::string_view texte) {
    std::string resultat(texte);
    for (char& c : resultat) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return resultat;
}

std::string rogner(std::string_view texte) {
    const auto blanc = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
    while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
    return std::string(texte);
}

std::string nettoyer_nom(std::string_view nom, std::string_view defaut) {
    std::string propre;
    for (char c : nom) {
        const auto octet = static_cast<unsigned char>(c);
        if ((octet & 0xC0) == 0x80) continue;  // one "_" per non-ASCII character, not per byte
        const bool permis = std::isalnum(octet) != 0 && octet < 0x80;
        propre.push_back(permis || c == ' ' || c == '_' || c == '-' || c == '.' ? c : '_');
    }
    propre = rogner(propre);
    const auto debut = propre.find_first_not_of('.');
    if (debut == std::string::npos) return std::string(defaut);
    propre = propre.substr(debut, propre.find_last_not_of('.') - debut + 1);
    if (propre.empty() || propre.find("..") != std::string::npos) return std::string(defaut);
    return propre;
}

std::string chemin_fichier_etat(const EtatServeur& etat) {
    if (!etat.fichier_etat.empty()) return etat.fichier_etat;
#ifdef _WIN32
    return plateforme::texte_utf8(
        plateforme::dossier_donnees_locales() /
        plateforme::chemin_utf8(nettoyer_nom(etat.identifiant_paquet, "com.vantro.app")) / "wifi_state.json");
#else
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (home != nullptr && home[0] != '\0') {
        base = fs::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return (base / "VANTRO" / nettoyer_nom(etat.identifiant_paquet, "com.vantro.app") / "wifi_state.json")
        .string();
#endif
}

namespace {

bool meme_id(const json& enregistrement, const std::string& id) {
    return enregistrement.is_object() && texte_de(enregistrement, "id") == id;
}

void revoquer_sessions_sans_compte_actif(EtatServeur& etat) {
    for (auto& session : etat.sessions) {
        const std::string compte_id = texte_de(session, "compte_id");
        bool actif = false;
        for (const auto& compte : etat.comptes) {
            if (texte_de(compte, "id") == compte_id && est_vrai(compte, "actif")) actif = true;
        }
        if (!actif) session["revoquee"] = true;
    }
}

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

// "wifi_state.json.XXXXXX" files (on Windows "wifi_state.json.{n}.tmp") are the writes of
// ecrire_fichier_atomique that never reached their rename; both shapes are ours wherever they are found.
bool nom_temporaire(const std::string& nom, const std::string& prefixe) {
    if (nom.compare(0, prefixe.size(), prefixe) != 0) return false;
    const std::string milieu = nom.substr(prefixe.size());
    return milieu.size() == 6 || (milieu.size() > 4 && milieu.ends_with(".tmp") &&
                                  milieu.find_first_not_of("0123456789") == milieu.size() - 4);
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

// Renames the file to "….illisible-{ms}" (then "-1", "-2"… when taken); link() never replaces a file.
std::string mettre_de_cote(const std::string& chemin, std::int64_t maintenant) {
    const std::string base = chemin + ".illisible-" + std::to_string(maintenant);
    for (int n = 0; n < 100; ++n) {
        const std::string cible = n == 0 ? base : base + "-" + std::to_string(n);
#ifdef _WIN32
        // Without MOVEFILE_REPLACE_EXISTING the move fails rather than replace a file.
        if (MoveFileExW(plateforme::chemin_utf8(chemin).c_str(), plateforme::chemin_utf8(cible).c_str(), 0))
            return cible;
        std::error_code erreur;
        if (!fs::exists(plateforme::chemin_utf8(cible), erreur)) return {};
#else
        if (::link(chemin.c_str(), cible.c_str()) == 0) {
            ::unlink(chemin.c_str());
            return cible;
        }
        if (errno != EEXIST) return {};
#endif
    }
    return {};
}

}  // namespace

void rejouer_mutation(json& tables, const json& mutation) {
    const std::string table = texte_de(mutation, "table");
    json& lignes = tables[table];
    if (!lignes.is_array()) lignes = json::array();
    const std::string type = texte_de(mutation, "type");
    if (type == "upsert" && mutation.contains("record")) {
        const json& record = mutation["record"];
        const std::string id = texte_de(record, "id");
        for (auto& ligne : lignes) {
            if (meme_id(ligne, id)) {
                ligne = record;
                return;
            }
        }
        lignes.push_back(record);
    } else if (type == "delete") {
        const std::string id = texte_de(mutation, "id");
        json gardees = json::array();
        for (auto& ligne : lignes) {
            if (!meme_id(ligne, id)) gardees.push_back(std::move(ligne));
        }
        lignes = std::move(gardees);
    }
}

bool operation_appliquee(const EtatServeur& etat, std::string_view op_uuid) {
    for (const auto& op : etat.operations_appliquees) {
        if (op == op_uuid) return true;
    }
    return false;
}

void noter_operation(EtatServeur& etat, std::string op_uuid) {
    etat.operations_appliquees.push_back(std::move(op_uuid));
    while (etat.operations_appliquees.size() > max_operations_appliquees)
        etat.operations_appliquees.pop_front();
}

void appliquer_snapshot(EtatServeur& etat, const json& snapshot) {
    if (!snapshot.is_object()) return;
    const auto lire_texte = [&](const char* membre, std::string& cible) {
        const auto it = snapshot.find(membre);
        if (it != snapshot.end() && it->is_string()) cible = it->get<std::string>();
    };
    lire_texte("app_nom", etat.app_nom);
    lire_texte("app_version", etat.app_version);
    lire_texte("identifiant_paquet", etat.identifiant_paquet);
    if (auto it = snapshot.find("structure"); it != snapshot.end() && it->is_object()) etat.structure = *it;
    if (auto it = snapshot.find("comptes");
        !etat.comptes_modifies && it != snapshot.end() && it->is_array()) {
        etat.comptes = *it;
        revoquer_sessions_sans_compte_actif(etat);
    }
    if (auto it = snapshot.find("invitations");
        !etat.invitations_modifiees && it != snapshot.end() && it->is_array()) {
        etat.invitations = *it;
    }
    if (auto it = snapshot.find("tables"); it != snapshot.end() && it->is_object()) {
        // Only arrays of records are tables; anything else under a name is dropped.
        etat.tables = json::object();
        for (const auto& [nom, lignes] : it->items()) {
            if (lignes.is_array()) etat.tables[nom] = lignes;
        }
        for (const auto& mutation : etat.mutations) rejouer_mutation(etat.tables, mutation);
    }
    if (auto it = snapshot.find("tombstones"); it != snapshot.end() && it->is_array()) etat.tombstones = *it;
    ++etat.revision;
    etat.lecture_en_cache.reset();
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
            if (!session.is_object() || est_vrai(session, "revoquee")) continue;
            const auto expire = entier_non_negatif(session, "expire_le_ms");
            if (expire && *expire > maintenant) sessions.push_back(session_restauree(session));
        }
    }
    std::deque<std::string> operations;
    if (auto it = lu.find("applied_op_uuids"); it != lu.end() && it->is_array()) {
        for (const auto& op : *it) {
            if (op.is_string()) operations.push_back(op.get<std::string>());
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
    if (auto it = lu.find("comptes_maj"); it != lu.end() && it->is_array()) {
        etat.comptes = *it;
        etat.comptes_modifies = true;
    }
    if (auto it = lu.find("invitations_maj"); it != lu.end() && it->is_array()) {
        restaurer_statuts_invitations(etat.invitations, *it);
        etat.invitations_modifiees = true;
    }
    etat.sessions = std::move(sessions);
    etat.operations_appliquees = std::move(operations);
    while (etat.operations_appliquees.size() > max_operations_appliquees)
        etat.operations_appliquees.pop_front();
    if (auto it = lu.find("revision"); it != lu.end() && it->is_number_unsigned()) {
        etat.revision = std::max<std::uint64_t>(etat.revision, it->get<std::uint64_t>());
    }
    for (const auto& mutation : restaurees) rejouer_mutation(etat.tables, mutation);
    etat.lecture_en_cache.reset();
    for (auto& mutation : etat.mutations) restaurees.push_back(std::move(mutation));
    etat.mutations = std::move(restaurees);
}

void ecrire_fichier_etat(const EtatServeur& etat) {
    const std::string chemin = chemin_fichier_etat(etat);
    if (chemin.empty()) return;
    json operations = json::array();
    for (const auto& op : etat.operations_appliquees) operations.push_back(op);
    // Written member by member, in name order, so that the queue and sessions are not copied at each change.
    // Account records hold salts and digests only, never a PIN or password.
    const std::string comptes = etat.comptes_modifies ? compact(etat.comptes) : "null";
    const std::string invitations =
        etat.invitations_modifiees ? compact(statuts_invitations(etat.invitations)) : "null";
    std::string contenu =
        "{\"applied_op_uuids\":" + compact(operations) + ",\"comptes_maj\":" + comptes +
        ",\"invitations_maj\":" + invitations + ",\"mutations\":" + compact(etat.mutations) +
        ",\"revision\":" + std::to_string(etat.revision) + ",\"sessions\":" + compact(etat.sessions) + "}";
    if (etat.ecrivain)
        etat.ecrivain->confier(chemin, std::move(contenu));
    else
        ecrire_fichier_atomique(chemin, contenu);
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
#ifdef _WIN32
    // The local data folder's ACL admits its owner only. No flush: a killed process loses nothing that
    // reached the system's cache.
    return !plateforme::ecrire_puis_remplacer(cible, contenu, plateforme::texte_utf8(cible.filename()),
                                              {.prive = true, .synchroniser = false});
#else
    // Write beside the target then rename: a stopped process never leaves half a file, and mkstemp makes it
    // 0600. No fsync: a killed process loses nothing that reached the page cache.
    std::string modele = chemin + ".XXXXXX";
    const int fd = mkstemp(modele.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t ecrit = 0;
    while (ok && ecrit < contenu.size()) {
        const ssize_t n = ::write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
        if (n <= 0)
            ok = false;
        else
            ecrit += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(modele.c_str(), chemin.c_str()) != 0) {
        ::unlink(modele.c_str());
        return false;
    }
    return true;
#endif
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

void EcrivainEtat::attendre(std::uint64_t numero) {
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
        try {
            ecrire(chemin, contenu);
        } catch (...) {
            // a failed write is ignored like any other: the state in memory stands
        }
        verrou.lock();
        en_cours_ = false;
        ecrit_ = std::max(ecrit_, ecrit);
        ecriture_finie_.notify_all();
    }
}

bool session_vivante(const json& session, std::int64_t maintenant) {
    if (est_vrai(session, "revoquee")) return false;
    const auto expire = entier_non_negatif(session, "expire_le_ms");
    if (!expire || *expire <= maintenant) return false;
    std::int64_t inactivite = maintenant;
    if (auto it = session.find("derniere_activite_ms"); it != session.end() && it->is_number_integer()) {
        inactivite = std::max<std::int64_t>(0, maintenant - it->get<std::int64_t>());
    }
    return inactivite <= 300000;
}

json sessions_vivantes(const EtatServeur& etat) {
    const std::int64_t maintenant = maintenant_ms(etat);
    json vivantes = json::array();
    for (const auto& session : etat.sessions) {
        if (!session_vivante(session, maintenant)) continue;
        // The main device names a session by this value (to revoke it); the token itself is never kept.
        json copie = session;
        copie["token"] = texte_de(session, "token_sha256");
        copie.erase("token_sha256");
        vivantes.push_back(std::move(copie));
    }
    return vivantes;
}

json statut(const EtatServeur& etat, bool actif) {
    return json{
        {"actif", actif},
        {"ip", etat.ip_lan},
        {"port", etat.port},
        {"url_base", actif ? "http://" + etat.ip_lan + ":" + std::to_string(etat.port) : std::string()},
        {"sessions", sessions_vivantes(etat)},
        {"revision", etat.revision}};
}

json tirer_mutations(EtatServeur& etat) {
    const bool changement = !etat.mutations.empty() || etat.comptes_modifies || etat.invitations_modifiees;
    json pull{{"mutations", std::move(etat.mutations)},
              {"comptes_maj", etat.comptes_modifies ? etat.comptes : json(nullptr)},
              {"invitations_maj", etat.invitations_modifiees ? etat.invitations : json(nullptr)},
              {"sessions", sessions_vivantes(etat)},
              {"revision", etat.revision}};
    etat.mutations = json::array();
    etat.comptes_modifies = false;
    etat.invitations_modifiees = false;
    // The queue and the changed accounts and invitations are kept in the state file: once delivered they must
    // leave it too.
    if (changement) ecrire_fichier_etat(etat);
    return pull;
}

void revoquer_jeton(EtatServeur& etat, std::string_view jeton) {
    if (!jeton.empty()) {
        const std::string condensat = sha256_hex(jeton);
        for (auto& session : etat.sessions) {
            const std::string stocke = texte_de(session, "token_sha256");
            // The main device may give the token or the value the status reported for the session.
            if (egal_temps_constant(stocke, condensat) || egal_temps_constant(stocke, jeton)) {
                session["revoquee"] = true;
            }
        }
    }
    ecrire_fichier_etat(etat);
}

}  // namespace vantro::lan
