// What the LAN server knows (last snapshot, sessions, queued changes) and the domain operations on it.
// Every function here expects the caller to hold the state lock. The state file is persistance.h's.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "persistance.h"
#include "valeurs.h"

namespace vantro::lan {

// A collaborator's phone keeps a change in its queue until the server acknowledges it, and may send it again
// after weeks offline if the answer was lost: an applied op_uuid is remembered for 90 days (and across
// restarts), so such a replay is answered as done instead of being applied twice. The count is bounded too,
// so that one account's flood of changes cannot grow the memory without end.
inline constexpr std::int64_t duree_memoire_operations_ms = 90LL * 24 * 60 * 60 * 1000;
inline constexpr std::size_t max_operations_appliquees = 100000;
// A change queued longer ago than that could be one already applied and since forgotten: it is refused, with
// a few days' room for a phone's clock.
inline constexpr std::int64_t age_max_changement_ms = 85LL * 24 * 60 * 60 * 1000;
// Snapshots come from the main device: collaborators' records (64 levels at most) plus a few levels around.
inline constexpr std::size_t profondeur_max_snapshot = 512;
inline constexpr std::int64_t version_max = 9007199254740991;  // 2^53 - 1: exact in the page's numbers

// Failed sign-ins of one identifier from one client address, to slow down guessing.
struct EchecsConnexion {
    std::deque<std::int64_t> instants_ms;
    std::int64_t bloque_jusqu_a_ms = 0;
};

// The op_uuids of applied changes, oldest first, each with the instant it was applied.
class MemoireOperations {
  public:
    struct Operation {
        std::string op_uuid;
        std::int64_t instant_ms = 0;
        bool operator==(const Operation&) const = default;
    };
    bool contient(std::string_view op_uuid) const { return index_.contains(std::string(op_uuid)); }
    // Notes the op_uuid (false when it was already there) and forgets what is older than the memory's span
    // or beyond its size.
    bool noter(std::string op_uuid, std::int64_t instant_ms);
    // Takes back the last note (a change whose state file could not be written).
    void retirer_derniere();
    const std::deque<Operation>& operations() const { return liste_; }
    std::size_t size() const { return liste_.size(); }
    bool empty() const { return liste_.empty(); }

  private:
    std::deque<Operation> liste_;
    std::unordered_set<std::string> index_;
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
    MemoireOperations operations_appliquees;
    json tables = json::object();
    std::string ip_lan = "127.0.0.1";
    std::uint16_t port = 47820;
    std::uint64_t revision = 0;
    bool comptes_modifies = false;
    bool invitations_modifiees = false;
    bool comptes_publies = false;  // a snapshot has given the main device's list of accounts

    // Imposed state file; empty: the user's local data folder (none when it cannot be found).
    std::string fichier_etat;
    std::function<std::int64_t()> horloge;  // ms since 1970; the system clock when empty
    std::map<std::pair<std::string, std::string>, EchecsConnexion> echecs_connexion;  // (identifier, address)
    std::map<std::string, std::deque<std::int64_t>> echecs_invitation;                // by client address
    std::deque<std::int64_t> echecs_invitation_tous;
    std::map<std::string, std::deque<std::int64_t>> echecs_compte;  // by identifier, every address together
    std::map<std::string, std::deque<std::int64_t>> envois_pieces;  // attachments received, by account
    // The main device's own attachments as it last published them (descriptions only, by id), and the
    // ones a phone asked to open whose bytes the main device has not brought yet (pieces_publiees.h).
    std::map<std::string, json> pieces_publiees;
    std::set<std::string> demandes_pieces;
    // Set by the server runtime: the state file is then written outside the state lock.
    std::shared_ptr<EcrivainEtat> ecrivain;
    // What each account may read and change (portee.h), as the main device last published it.
    json regles_acces = json::object();
    // `"tables":…,"tombstones":…` as the snapshot read writes them, per view of the tables (Vue::cle);
    // emptied by any change to either.
    std::map<std::string, std::shared_ptr<const std::string>> lectures_en_cache;
};

std::int64_t maintenant_ms(const EtatServeur& etat);

// Replaces what the main device pushes. Accounts it made inactive or removed lose their sessions at once,
// even while accounts changed by collaborators wait for the pull.
void appliquer_snapshot(EtatServeur& etat, const json& snapshot);
// Marks inactive, in `comptes`, every account that `reference` (the main device's list) holds inactive or no
// longer holds, takes each account's properties (`perimetre_biens`) from it, then revokes the sessions of
// accounts that are not active.
void reporter_revocations(EtatServeur& etat, json& comptes, const json& reference);

json statut(const EtatServeur& etat, bool actif);
json tirer_mutations(EtatServeur& etat);

// Applies one queued change to a table map (snapshot replay).
void rejouer_mutation(json& tables, const json& mutation);
bool operation_appliquee(const EtatServeur& etat, std::string_view op_uuid);
void noter_operation(EtatServeur& etat, std::string op_uuid);

// A collaborator's change, checked by the API (role, names, sizes) before it reaches the state.
struct Changement {
    std::string type;  // "upsert" or "delete"
    std::string table;
    std::string op_uuid;
    std::string utilisateur;
    std::string id;                            // delete
    json record;                               // upsert: an object whose `id` is not empty
    std::optional<std::int64_t> base_version;  // upsert: counts when present
    bool force = false;
};

enum class IssueChangement { applique, conflit, version_maximale, non_enregistre };

// A change is first written to the state file with the queue it joins; only once the file holds it is it
// applied to the tables and tombstones, queued, its op_uuid noted and the revision raised. A file that
// cannot be written leaves everything as it was (non_enregistre). A conflict answers the stored record;
// a record already at the highest version the page can count is not changed here (version_maximale).
struct ResultatChangement {
    IssueChangement issue = IssueChangement::applique;
    json valeur;  // the stored record (conflict) or the queued change
};
ResultatChangement appliquer_changement(EtatServeur& etat, Changement changement);

}  // namespace vantro::lan
