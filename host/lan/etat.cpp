/*
 * Keeps the server's copy of the data in step with two sources: snapshots pushed by the main
 * device and changes sent by collaborators. A snapshot replaces what it carries, then the queued
 * changes are replayed over its tables; a collaborator's change goes to the state file first, then
 * to the tables and the queue. A pull hands the queue over and empties it. Snapshots and applied
 * changes both raise the revision and drop the cached reads.
 */
#include "etat.h"

#include <chrono>

#include "sessions.h"

namespace vantro::lan {

// A clock set in the state replaces the system one, for record stamps as for the age of remembered
// operations.
std::int64_t maintenant_ms(const EtatServeur& etat) {
    if (etat.horloge) return etat.horloge();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

bool meme_id(const json& enregistrement, const std::string& id) {
    return enregistrement.is_object() && texte_de(enregistrement, "id") == id;
}

// A session survives only if an account with its id is active, so one whose account has
// disappeared is revoked too. The mark is set and not cleared here: making an account active again
// does not revive its old sessions.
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

// Keeps every tombstone that differs in table or id. Called before a new one is added, it leaves a
// single tombstone per record, with the latest deletion date.
void retirer_tombstones(EtatServeur& etat, const std::string& table, const std::string& id) {
    json gardees = json::array();
    for (auto& tombstone : etat.tombstones) {
        if (texte_de(tombstone, "table") != table || texte_de(tombstone, "id") != id)
            gardees.push_back(std::move(tombstone));
    }
    etat.tombstones = std::move(gardees);
}

}  // namespace

// An upsert replaces the whole record in place, or appends it; a delete drops each row with that
// id. Replaying the same mutation twice therefore gives the same table as once.
void rejouer_mutation(json& tables, const json& mutation) {
    const std::string table = texte_de(mutation, "table");
    // Indexing creates an unknown table as null, which the next line turns into an array;
    // push_back and the loops below rely on that.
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

// The list and the index must hold the same op_uuids. A duplicate returns early and keeps its
// first instant. Otherwise old entries leave from the front until there is room for one more: a
// list of 100000 drops to 99999 before the new entry joins.
bool MemoireOperations::noter(std::string op_uuid, std::int64_t instant_ms) {
    if (index_.contains(op_uuid)) return false;
    const std::int64_t limite = instant_ms - duree_memoire_operations_ms;
    while (!liste_.empty() &&
           (liste_.size() >= max_operations_appliquees || liste_.front().instant_ms < limite)) {
        // Erased from the index first: pop_front destroys the string this reads.
        index_.erase(liste_.front().op_uuid);
        liste_.pop_front();
    }
    // The index takes its copy before the next line moves the string away.
    index_.insert(op_uuid);
    liste_.push_back({std::move(op_uuid), instant_ms});
    return true;
}

// Meant to follow a noter that returned true; after a false one, the last entry belongs to another
// operation.
void MemoireOperations::retirer_derniere() {
    if (liste_.empty()) return;
    index_.erase(liste_.back().op_uuid);
    liste_.pop_back();
}

bool operation_appliquee(const EtatServeur& etat, std::string_view op_uuid) {
    return etat.operations_appliquees.contient(op_uuid);
}

void noter_operation(EtatServeur& etat, std::string op_uuid) {
    etat.operations_appliquees.noter(std::move(op_uuid), maintenant_ms(etat));
}

// Members are optional: one that is missing or of the wrong type leaves the current value, so a
// partial snapshot updates only what it holds.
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
    if (auto it = snapshot.find("comptes"); it != snapshot.end() && it->is_array()) {
        etat.comptes_publies = true;
        if (!etat.comptes_modifies) {
            etat.comptes = *it;
            revoquer_sessions_sans_compte_actif(etat);
        } else {
            // Collaborators' changes to the accounts wait for the pull, but a revocation may not.
            reporter_revocations(etat, etat.comptes, *it);
        }
    }
    // While collaborators' invitation changes wait, the local list stays; tirer_mutations clears
    // the flag, and the next snapshot is then taken.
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
        // The snapshot may predate the queue. Without this replay, queued changes would vanish
        // from the tables; oldest first, so the latest change to a record wins.
        for (const auto& mutation : etat.mutations) rejouer_mutation(etat.tables, mutation);
    }
    if (auto it = snapshot.find("tombstones"); it != snapshot.end() && it->is_array()) etat.tombstones = *it;
    if (auto it = snapshot.find("regles_acces"); it != snapshot.end() && it->is_object())
        etat.regles_acces = *it;
    ++etat.revision;
    // Cached texts are keyed by view and not by revision, so leaving them would serve the previous
    // tables.
    etat.lectures_en_cache.clear();
}

// Works in one direction: an account can become inactive here, not active again. A published
// account without `perimetre_biens` loses that member. The last step reads etat.comptes, so it
// sees these edits when `comptes` is that same array, as in appliquer_snapshot.
void reporter_revocations(EtatServeur& etat, json& comptes, const json& reference) {
    for (auto& compte : comptes) {
        if (!compte.is_object()) continue;
        const std::string id = texte_de(compte, "id");
        bool actif = false;
        const json* publie = nullptr;
        for (const auto& candidat : reference) {
            if (texte_de(candidat, "id") == id) publie = &candidat;
        }
        if (publie != nullptr) actif = est_vrai(*publie, "actif");
        if (!actif) compte["actif"] = false;
        // The owner alone sets an account's properties: a narrower scope applies at once too, and the
        // accounts handed back at the pull carry it.
        if (publie != nullptr && publie->is_object() && publie->contains("perimetre_biens"))
            compte["perimetre_biens"] = publie->at("perimetre_biens");
        else
            compte.erase("perimetre_biens");
    }
    revoquer_sessions_sans_compte_actif(etat);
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
    // Worked out before the queue is moved out and the flags are reset, since both would then read
    // as no change.
    const bool changement = !etat.mutations.empty() || etat.comptes_modifies || etat.invitations_modifiees;
    json pull{{"mutations", std::move(etat.mutations)},
              {"comptes_maj", etat.comptes_modifies ? etat.comptes : json(nullptr)},
              {"invitations_maj", etat.invitations_modifiees ? etat.invitations : json(nullptr)},
              {"sessions", sessions_vivantes(etat)},
              {"revision", etat.revision}};
    // The move above left null here; the queue must be an array again for later changes. In the
    // answer, null accounts or invitations mean that they have not changed.
    etat.mutations = json::array();
    etat.comptes_modifies = false;
    etat.invitations_modifiees = false;
    // The queue and the changed accounts and invitations are kept in the state file: once delivered they must
    // leave it too.
    if (changement) ecrire_fichier_etat(etat);
    return pull;
}

// Builds the mutation without touching the state, adds it provisionally for the file write, takes
// it back whatever the outcome, then applies it for good if the write succeeded.
ResultatChangement appliquer_changement(EtatServeur& etat, Changement c) {
    const std::int64_t maintenant = maintenant_ms(etat);
    json mutation;
    // Upsert: where the record goes in its table (npos: appended).
    std::size_t position = std::string::npos;
    if (c.type == "delete") {
        mutation = json{{"op_uuid", c.op_uuid},
                        {"type", "delete"},
                        {"table", c.table},
                        {"id", c.id},
                        {"utilisateur", c.utilisateur}};
    } else {
        json& record = c.record;
        const std::string id = texte_de(record, "id");
        const auto table = etat.tables.find(c.table);
        const json* stocke = nullptr;
        if (table != etat.tables.end() && table->is_array()) {
            for (std::size_t i = 0; i < table->size(); ++i) {
                if (meme_id((*table)[i], id)) {
                    stocke = &(*table)[i];
                    position = i;
                    break;
                }
            }
        }
        std::int64_t version = 1;
        if (stocke != nullptr) {
            // The stored version as it is: capping it would let a stale base pass the check.
            const std::int64_t actuelle = entier_non_negatif(*stocke, "version_enregistrement").value_or(1);
            // With version 5 stored, a base of 4 answers a conflict along with the stored record;
            // forced, or without a base, the change goes through as version 6.
            if (c.base_version && !c.force && *c.base_version < actuelle)
                return {IssueChangement::conflit, *stocke};
            // A base ahead of the stored version counts too: stored 5 and base 7 give 8, so the
            // number does not go back for a client that has seen 7.
            const std::int64_t plus_haute = std::max(actuelle, c.base_version.value_or(0));
            // One more would not be exact in the page's numbers.
            if (plus_haute > version_max) return {IssueChangement::version_maximale, *stocke};
            version = plus_haute + 1;
        }
        // From here the server's values overwrite whatever the client sent in these fields.
        record["version_enregistrement"] = version;
        record["op_uuid"] = c.op_uuid;
        // The creation date comes from the stored record when it is text there, so an edit cannot
        // change it; a new record gets the current time.
        const auto ancien = stocke != nullptr ? stocke->find("cree_le") : json::const_iterator();
        record["cree_le"] = stocke != nullptr && ancien != stocke->end() && ancien->is_string()
                                ? ancien->get<std::string>()
                                : texte_iso(maintenant);
        record["modifie_le"] = texte_iso(maintenant);
        record["est_formation"] = false;
        mutation = json{{"op_uuid", c.op_uuid},
                        {"type", "upsert"},
                        {"table", c.table},
                        {"record", std::move(record)},
                        {"utilisateur", c.utilisateur}};
    }

    // The file first, with the change in the queue: an answer never acknowledges what a restart would lose.
    etat.mutations.push_back(mutation);
    // False when the op_uuid was already remembered; taking back the last note would then remove
    // another operation's.
    const bool notee = etat.operations_appliquees.noter(c.op_uuid, maintenant);
    // Raised so that the file holds the revision this change will have: from 41, the file says 42,
    // memory returns to 41, and the end of the function brings it to 42.
    ++etat.revision;
    const bool enregistre = enregistrer_etat_maintenant(etat);
    --etat.revision;
    if (notee) etat.operations_appliquees.retirer_derniere();
    etat.mutations.erase(etat.mutations.end() - 1);
    if (!enregistre) return {IssueChangement::non_enregistre, json()};

    if (c.type == "delete") {
        rejouer_mutation(etat.tables, mutation);
        retirer_tombstones(etat, c.table, c.id);
        etat.tombstones.push_back(json{{"table", c.table},
                                       {"id", c.id},
                                       {"deleted_at", texte_iso(maintenant)},
                                       {"deleted_by", c.utilisateur}});
    } else {
        json& lignes = etat.tables[c.table];
        if (!lignes.is_array()) lignes = json::array();
        // Uses the place found earlier instead of searching again, so the tables must not have
        // been reordered in between.
        if (position != std::string::npos)
            lignes[position] = mutation["record"];
        else
            lignes.push_back(mutation["record"]);
        // A record written again is no longer deleted: its old tombstone would contradict the
        // table.
        retirer_tombstones(etat, c.table, texte_de(mutation["record"], "id"));
    }
    noter_operation(etat, std::move(c.op_uuid));
    etat.lectures_en_cache.clear();
    etat.mutations.push_back(mutation);
    ++etat.revision;
    return {IssueChangement::applique, std::move(mutation)};
}

}  // namespace vantro::lan
