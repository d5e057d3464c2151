// What the LAN server knows (last snapshot, sessions, queued changes) and the operations on it. Every
// function here expects the caller to hold the state lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vantro::lan {

using json = nlohmann::json;

inline constexpr std::size_t max_operations_appliquees = 1000;
// Snapshots come from the main device: collaborators' records (64 levels at most) plus a few levels around.
inline constexpr std::size_t profondeur_max_snapshot = 512;

// Failed sign-ins of one identifier from one client address, to slow down guessing.
struct EchecsConnexion {
    std::deque<std::int64_t> instants_ms;
    std::int64_t bloque_jusqu_a_ms = 0;
};

// Writes a whole file beside its target then renames it, readable by its owner only; false on failure.
bool ecrire_fichier_atomique(const std::string& chemin, const std::string& contenu);

// The one writer of the state file. A change hands over the new content under the state lock; the file is
// written outside it, and changes that wait together are covered by a single write of the latest content.
class EcrivainEtat {
  public:
    // Called with the state lock held; answers the number that `attendre` takes.
    std::uint64_t confier(std::string chemin, std::string contenu);
    std::uint64_t dernier_confie() const;
    // Returns once a write of content `numero` or of a later one has ended. The caller holds no state lock.
    void attendre(std::uint64_t numero);

    std::function<bool(const std::string& chemin, const std::string& contenu)> ecrire =
        ecrire_fichier_atomique;

  private:
    mutable std::mutex verrou_;
    std::condition_variable ecriture_finie_;
    std::string chemin_, contenu_;
    std::uint64_t confie_ = 0, ecrit_ = 0;
    bool en_cours_ = false;
};

struct EtatServeur {
    std::string app_nom = "VANTRO";
    std::string app_version = "1.2.0";
    std::string identifiant_paquet = "com.vantro.app";
    json structure = json::object();
    json comptes = json::array();
    json invitations = json::array();
    json tombstones = json::array();
    // Stored sessions carry `token_sha256`, never the token itself.
    json sessions = json::array();
    json mutations = json::array();  // the change queue, oldest first
    std::deque<std::string> operations_appliquees;
    json tables = json::object();
    std::string ip_lan = "127.0.0.1";
    std::uint16_t port = 47820;
    std::uint64_t revision = 0;
    bool comptes_modifies = false;
    bool invitations_modifiees = false;

    // Imposed state file; empty: the user's local data folder (none when it cannot be found).
    std::string fichier_etat;
    std::function<std::int64_t()> horloge;  // ms since 1970; the system clock when empty
    std::map<std::pair<std::string, std::string>, EchecsConnexion> echecs_connexion;  // (identifier, address)
    std::map<std::string, std::deque<std::int64_t>> echecs_invitation;                // by client address
    std::deque<std::int64_t> echecs_invitation_tous;
    // Set by the server runtime: the state file is then written outside the state lock.
    std::shared_ptr<EcrivainEtat> ecrivain;
    // `"tables":…,"tombstones":…` as the snapshot read writes them; empty after any change to either.
    std::shared_ptr<const std::string> lecture_en_cache;
};

std::int64_t maintenant_ms(const EtatServeur& etat);

// YYYY-MM-DDTHH:MM:SS.mmmZ
std::string texte_iso(std::int64_t ms);

// Compact JSON with sorted keys; invalid UTF-8 in texts is replaced rather than thrown on.
std::string compact(const json& valeur);

// True when arrays and objects nest deeper than `limite` in the text, found without parsing: copying or
// writing such a value recurses once per level and would overflow a thread's stack.
bool json_trop_imbrique(std::string_view texte, std::size_t limite);

// Member readers with the server's lenient rules.
std::string texte_de(const json& objet, std::string_view membre);
std::optional<std::int64_t> entier_non_negatif(const json& objet, std::string_view membre);
bool est_vrai(const json& objet, std::string_view membre);
std::string minuscules(std::string_view texte);
std::string rogner(std::string_view texte);

// Folder name cleaning of the host: ASCII letters, digits, space, "_", "-", "." only; no ".." left.
std::string nettoyer_nom(std::string_view nom, std::string_view defaut);

// The state file to use; empty when there is none.
std::string chemin_fichier_etat(const EtatServeur& etat);

void appliquer_snapshot(EtatServeur& etat, const json& snapshot);
// Also removes the temporary files of a write that a killed process left, and moves an unreadable state
// file aside (never over another file), saying so on standard error.
void restaurer_etat(EtatServeur& etat);
// Whole file replaced atomically, readable by its owner only; through the writer when there is one.
// Failures leave the memory state standing.
void ecrire_fichier_etat(const EtatServeur& etat);

bool session_vivante(const json& session, std::int64_t maintenant);
// Live sessions as reported to the main device (`token` holds the session's digest).
json sessions_vivantes(const EtatServeur& etat);

json statut(const EtatServeur& etat, bool actif);
json tirer_mutations(EtatServeur& etat);
void revoquer_jeton(EtatServeur& etat, std::string_view jeton);

// Applies one queued change to a table map (snapshot replay).
void rejouer_mutation(json& tables, const json& mutation);
bool operation_appliquee(const EtatServeur& etat, std::string_view op_uuid);
void noter_operation(EtatServeur& etat, std::string op_uuid);

}  // namespace vantro::lan
