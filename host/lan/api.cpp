/*
 * Answers the requests of collaborators' devices: joining by invitation, signing in, reading the
 * tables and sending changes. Handlers work on one shared `EtatServeur` and return a finished HTTP
 * answer; helpers that may refuse return that answer in a variant or an optional, and the handler
 * passes it on. A device obtains its salt, sends hashed secrets to `api_login`, then shows the
 * token it received to `api_snapshot` and `api_mutate`, which both start with `authentifier`.
 * Nothing here takes a lock, and pointers into the shared lists hold only while those lists stay
 * unchanged.
 */
#include "api.h"

#include <variant>

#include "portee.h"
#include "securite.h"
#include "sessions.h"
#include "tentatives.h"

namespace vantro::lan {
namespace {

ReponseHttp repondre(int statut, const json& valeur) { return reponse_json_texte(statut, compact(valeur)); }

// Refusals share this shape, so a device can test `ok` and show `erreur` as it is.
ReponseHttp erreur(int statut, const std::string& message) {
    return repondre(statut, json{{"ok", false}, {"erreur", message}});
}

// Only the stored side is lowered here: the caller must pass lower case, or "Marie" would never
// match. The first match wins. The pointer leads into `etat.comptes` and is writable, which
// `api_login` uses to replace the secrets.
json* compte_par_identifiant(EtatServeur& etat, const std::string& identifiant_minuscule) {
    for (auto& compte : etat.comptes) {
        if (minuscules(texte_de(compte, "identifiant")) == identifiant_minuscule) return &compte;
    }
    return nullptr;
}

// An empty hash means that no password is set; `api_login` then decides on the PIN alone.
bool a_mot_de_passe(const json& compte) { return !texte_de(compte, "mot_de_passe_hash_hex").empty(); }

// The fallback depends on the caller: sign-in and invitation answers use "operateur", while
// `api_mutate` uses "lecteur", which may change nothing.
std::string role_ou(const json& objet, const char* defaut) {
    const std::string role = texte_de(objet, "role");
    return role.empty() ? defaut : role;
}

// `base_version` counts when it is a whole number from 0 to 2^53 - 1; absent or null, it does not count.
// Anything else is refused: a larger number would wrap around and disable the conflict check.
std::variant<std::optional<std::int64_t>, ReponseHttp> lire_version_base(const json& demande) {
    const auto it = demande.find("base_version");
    // The empty optional means "no version given", which is distinct from version 0.
    if (it == demande.end() || it->is_null()) return std::optional<std::int64_t>();
    // The parser stores non-negative integers as unsigned, so this is the usual branch. The limit
    // is tested before the conversion to signed, which is then exact.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= static_cast<std::uint64_t>(version_max))
        return std::optional<std::int64_t>(static_cast<std::int64_t>(it->get<std::uint64_t>()));
    // An unsigned number over the limit also reaches this test and fails it: 2^53 is above the
    // maximum, and 2^64 - 1 reads as -1. A decimal such as 3.0 is not an integer for the parser
    // and is refused too.
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= version_max)
        return std::optional<std::int64_t>(it->get<std::int64_t>());
    return erreur(400, "Version de base invalide : un nombre entier de 0 à 9007199254740991 est attendu.");
}

// Names and ids are kept in the queue, the state file and every snapshot: a few hundred bytes are plenty.
std::optional<ReponseHttp> nom_trop_long(const json& demande) {
    // Sizes are in bytes, so an accented letter counts for two. The `id` here is the one a
    // deletion sends; the id inside a record is checked by `fiche_invalide`.
    for (const char* membre : {"table", "op_uuid", "id"}) {
        if (texte_de(demande, membre).size() > taille_max_nom) {
            return erreur(400, std::string("Paramètre « ") + membre +
                                   " » trop long : " + std::to_string(taille_max_nom) + " octets au plus.");
        }
    }
    return std::nullopt;
}

// A record of the catalogue is flat: each field holds a text, a number, a boolean or nothing. Anything else
// (an object such as {"toString":0}, a list) would reach the main device's screens, so it is refused here.
std::optional<ReponseHttp> fiche_invalide(const json& record) {
    if (record.size() > max_champs_fiche) {
        return erreur(400, "Fiche refusée : " + std::to_string(max_champs_fiche) + " champs au plus.");
    }
    if (texte_de(record, "id").size() > taille_max_nom) {
        return erreur(400, "Identifiant d'enregistrement trop long : " + std::to_string(taille_max_nom) +
                               " octets au plus.");
    }
    for (const auto& [cle, valeur] : record.items()) {
        // The length is tested before the value, so the field name quoted in the next message is
        // already bounded.
        if (cle.empty() || cle.size() > taille_max_nom) {
            return erreur(400, "Fiche refusée : nom de champ vide ou de plus de " +
                                   std::to_string(taille_max_nom) + " octets.");
        }
        if (valeur.is_object() || valeur.is_array() || valeur.is_binary()) {
            // Cut by characters rather than bytes, because half an accented letter would make the
            // answer invalid UTF-8.
            return erreur(400, "Valeur refusée pour le champ « " + premiers_caracteres(cle, 60) +
                                   " » : un texte, un nombre, un booléen ou une valeur vide est attendu.");
        }
    }
    return std::nullopt;
}

// Digests and salts are short hexadecimal texts; a longer value would only swell the accounts and the file.
bool secret_trop_long(const json& demande) {
    // Covers the texts that `api_login` reads, except the device label, which is shortened instead
    // of refused. A new secret in that request belongs in this list.
    for (const char* membre :
         {"pin_hash_hex", "mot_de_passe_hash_hex", "nouveau_sel_hex", "nouveau_pin_hash_hex",
          "nouveau_mdp_hash_hex", "identifiant", "code_invite"}) {
        if (texte_de(demande, membre).size() > taille_max_secret) return true;
    }
    return false;
}

}  // namespace

// Checks the token, then the session's state, then the account, and stops at the first refusal.
// The session comes back as a pointer into `etat.sessions`, so it must not be used once that list
// grows or shrinks.
std::variant<Authentifie, ReponseHttp> authentifier(EtatServeur& etat, const std::string& jeton) {
    if (jeton.empty()) return erreur(401, "Jeton de session manquant.");
    // The state keeps only a digest of each token, so the one received is hashed before the
    // search.
    const std::string condensat = sha256_hex(jeton);
    json* session = nullptr;
    for (auto& candidate : etat.sessions) {
        if (egal_temps_constant(texte_de(candidate, "token_sha256"), condensat)) {
            session = &candidate;
            break;
        }
    }
    if (session == nullptr) return erreur(401, "Session inconnue ou expirée.");
    const std::int64_t maintenant = maintenant_ms(etat);
    switch (etat_session(*session, maintenant)) {
        case EtatSession::revoquee:
            return erreur(401, "Session révoquée par le Propriétaire.");
        // Both time limits also set `revoquee` on the stored session, the same mark that signing
        // out leaves.
        case EtatSession::trop_vieille:
            (*session)["revoquee"] = true;
            return erreur(401, "Session expirée (durée maximale de 24 heures atteinte).");
        case EtatSession::inactive:
            (*session)["revoquee"] = true;
            return erreur(401, "Session expirée après 5 minutes d'inactivité.");
        case EtatSession::vivante:
            break;
    }
    // The account is looked up again at each request, so deleting or deactivating it takes effect
    // at once rather than at the next sign-in.
    const std::string compte_id = texte_de(*session, "compte_id");
    const json* compte = nullptr;
    for (const auto& candidat : etat.comptes) {
        if (texte_de(candidat, "id") == compte_id) {
            compte = &candidat;
            break;
        }
    }
    if (compte == nullptr) return erreur(401, "Compte collaborateur introuvable.");
    // The session is marked as well, and the mark stays even if the account is activated again
    // later.
    if (!est_vrai(*compte, "actif")) {
        (*session)["revoquee"] = true;
        return erreur(401, "Ce compte a été révoqué par le Propriétaire.");
    }
    (*session)["derniere_activite_ms"] = maintenant;
    // The activity time was updated only after every check passed: refused requests do not prolong
    // a session.
    return Authentifie{session, *compte};
}

namespace {

// Null covers an empty id, an unknown table, a table that is not a list and an id that is not
// found. The result points into `etat.tables`, so it must be used before a change is applied.
const json* fiche_stockee(const EtatServeur& etat, const std::string& table, const std::string& id) {
    const auto lignes = etat.tables.find(table);
    if (id.empty() || lignes == etat.tables.end() || !lignes->is_array()) return nullptr;
    for (const auto& fiche : *lignes) {
        if (fiche.is_object() && texte_de(fiche, "id") == id) return &fiche;
    }
    return nullptr;
}

// `nullopt` means "go on". A new `RefusPortee` value needs its own case here, because without one
// the function would end at `nullopt`, which callers read as permission.
std::optional<ReponseHttp> refus_portee(RefusPortee refus) {
    switch (refus) {
        case RefusPortee::hors_perimetre:
            return erreur(403,
                          "Ce bien ne fait pas partie de votre périmètre : modification refusée. Demandez "
                          "l'accès au Propriétaire.");
        case RefusPortee::role:
            return erreur(403,
                          "Votre rôle ne donne pas accès aux montants de cette fiche : modification "
                          "réservée au Gestionnaire ou au Propriétaire.");
        case RefusPortee::aucun:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::variant<json, ReponseHttp> lire_corps(std::string_view corps) {
    // The depth is measured on the raw text, before any tree is built from it.
    if (json_trop_imbrique(corps, profondeur_max_corps)) {
        return erreur(400, "Requête refusée : données JSON imbriquées sur plus de 64 niveaux.");
    }
    // With exceptions turned off, invalid JSON gives a discarded value, which is not an object. It
    // becomes `{}` just like an empty body or `[1,2]`, and the handlers then answer with their own
    // messages about missing fields.
    json valeur = json::parse(corps, nullptr, false);
    if (!valeur.is_object()) return json::object();
    return valeur;
}

// Works on its own copy, so the stored account keeps its secrets. Accounts leave through here at
// sign-in and in every snapshot: a new secret field must be erased here too.
json vue_publique(json compte) {
    if (compte.is_object()) {
        compte.erase("sel_hex");
        compte.erase("pin_hash_hex");
        compte.erase("mot_de_passe_hash_hex");
    }
    return compte;
}

// Counts UTF-8 characters, not bytes, by skipping the continuation bytes `10xxxxxx`. For "été" and
// `n` = 2, `i` goes from 0 to 2, then to 3, and the result is "ét". A shorter text comes back
// whole.
std::string premiers_caracteres(const std::string& texte, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t compte = 0; i < texte.size() && compte < n; ++compte) {
        ++i;
        while (i < texte.size() && (static_cast<unsigned char>(texte[i]) & 0xC0) == 0x80) ++i;
    }
    return texte.substr(0, i);
}

// Needs no token, so a device can identify the server before signing in. A name that is missing or
// not a text is replaced by a default.
ReponseHttp api_info(EtatServeur& etat) {
    const auto nom = etat.structure.find("nomOrganisme");
    return repondre(200, json{{"mode_principal", true},
                              {"app_nom", etat.app_nom},
                              {"app_version", etat.app_version},
                              {"structure_nom", nom != etat.structure.end() && nom->is_string()
                                                    ? nom->get<std::string>()
                                                    : std::string("Mon Entreprise")},
                              {"revision", etat.revision}});
}

// Called before sign-in, hence without a token: the device needs the salt to compute the hashes
// that `api_login` compares. The two flags tell it which secrets to ask the user for.
ReponseHttp api_salt(EtatServeur& etat, const std::string& requete) {
    // Trimmed and lowered to meet what `compte_par_identifiant` expects.
    const std::string identifiant = minuscules(rogner(parametre_requete(requete, "identifiant")));
    const json* compte = compte_par_identifiant(etat, identifiant);
    if (compte == nullptr) return erreur(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
    if (!est_vrai(*compte, "actif")) return erreur(403, "Ce compte a été révoqué par le Propriétaire.");
    return repondre(200, json{{"ok", true},
                              {"sel_hex", texte_de(*compte, "sel_hex")},
                              {"a_mot_de_passe", a_mot_de_passe(*compte)},
                              {"premier_acces", est_vrai(*compte, "premier_acces")}});
}

// Reserves an invitation and describes its account, but opens no session: the device must still
// sign in with its secrets. An invitation already "reservee" is accepted again until it expires,
// so a device that lost the answer can repeat the request.
ReponseHttp api_rejoindre(EtatServeur& etat, const json& demande, const std::string& adresse_client) {
    const std::int64_t maintenant = maintenant_ms(etat);
    // A blocked address is turned away before its code is looked at, and this refusal is not
    // counted as another failure.
    if (invitations_bloquees(etat, adresse_client, maintenant)) {
        return erreur(429, "Trop de tentatives de code d'invitation. Réessayez dans 1 minute.");
    }
    // Every refused code counts, whatever the reason.
    const auto refus = [&](int statut, const std::string& message) {
        noter_echec_invitation(etat, adresse_client, maintenant);
        return erreur(statut, message);
    };
    const std::string code(rogner(texte_de(demande, "code")));
    // An oversized code gets the same answer as an unknown one and counts as a failure too.
    if (code.size() > taille_max_secret)
        return refus(404, "Code d'invitation introuvable sur l'appareil maître.");
    json* invitation = nullptr;
    for (auto& candidate : etat.invitations) {
        // The member's presence is tested first because `[]` on a non-const object would add a
        // null `code` to an invitation that has none.
        if (candidate.is_object() && candidate.contains("code") && candidate["code"] == code) {
            invitation = &candidate;
            break;
        }
    }
    if (invitation == nullptr) return refus(404, "Code d'invitation introuvable sur l'appareil maître.");
    const std::string statut_invitation = texte_de(*invitation, "statut");
    if (statut_invitation == "consommee") return refus(400, "Cette invitation a déjà été utilisée.");
    if (statut_invitation == "annulee") return refus(400, "Cette invitation a été annulée.");
    const auto expire = entier_non_negatif(*invitation, "expire_le_ms");
    // An absent limit or a limit of 0 means no expiry. The exact millisecond is still valid: with
    // a limit of 1000, the code passes at 1000 and is refused at 1001.
    if (expire && *expire > 0 && *expire < maintenant) {
        (*invitation)["statut"] = "expiree";
        etat.invitations_modifiees = true;
        ecrire_fichier_etat(etat);  // the changed status must reach the main device even after a restart
        return refus(400,
                     "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
    }
    const std::string collaborateur_id = texte_de(*invitation, "collaborateur_id");
    const std::string identifiant = minuscules(texte_de(*invitation, "identifiant"));
    const json* compte = nullptr;
    for (const auto& candidat : etat.comptes) {
        // Either link is enough, the id or the lowered identifier, and the first account in list
        // order that matches is taken. The members are tested before being read because `[]` on a
        // const object requires the key to exist.
        if (!candidat.is_object()) continue;
        const bool par_id = candidat.contains("id") && candidat["id"].is_string() &&
                            candidat["id"].get<std::string>() == collaborateur_id;
        const bool par_identifiant = candidat.contains("identifiant") &&
                                     candidat["identifiant"].is_string() &&
                                     minuscules(candidat["identifiant"].get<std::string>()) == identifiant;
        if (par_id || par_identifiant) {
            compte = &candidat;
            break;
        }
    }
    if (compte == nullptr) return refus(404, "Compte collaborateur associé introuvable.");
    if (!est_vrai(*compte, "actif")) return refus(403, "Ce compte collaborateur a été révoqué.");
    (*invitation)["statut"] = "reservee";
    etat.invitations_modifiees = true;
    // Written before the answer leaves, so a restart does not forget a reservation that the device
    // knows of.
    ecrire_fichier_etat(etat);
    // The salt is included, which spares the device a separate call to `api_salt` before it signs
    // in.
    return repondre(200, json{{"ok", true},
                              {"identifiant", texte_de(*compte, "identifiant")},
                              {"nom_complet", texte_de(*compte, "nom_complet")},
                              {"role", role_ou(*compte, "operateur")},
                              {"premier_acces", est_vrai(*compte, "premier_acces")},
                              {"a_mot_de_passe", a_mot_de_passe(*compte)},
                              {"sel_hex", texte_de(*compte, "sel_hex")}});
}

// Goes from the cheap refusals to the costly ones: sizes, blocks, account, secrets, then the
// first-access renewal. A session is created only after all of them, and the one write near the
// end covers every change made on the way.
ReponseHttp api_login(EtatServeur& etat, const json& demande, const std::string& adresse_client) {
    // Normalised before it serves as a key, so " Marie " and "marie" share the same count of
    // failures.
    const std::string identifiant = minuscules(rogner(texte_de(demande, "identifiant")));
    const std::string code_invite(rogner(texte_de(demande, "code_invite")));
    std::string appareil = "Appareil collaborateur";
    if (auto it = demande.find("device_label"); it != demande.end() && it->is_string()) {
        // A long label is cut rather than refused, since it is only a description kept with the
        // session.
        appareil = premiers_caracteres(it->get<std::string>(), max_caracteres_appareil);
    }
    if (secret_trop_long(demande)) {
        return erreur(400, "Requête de connexion refusée : champ de plus de " +
                               std::to_string(taille_max_secret) + " caractères.");
    }
    const std::int64_t maintenant = maintenant_ms(etat);
    // Two separate brakes follow. This key pairs the identifier with the device's address, while
    // `compte_bloque` looks at the identifier alone and so also covers attempts spread over
    // several addresses. Both come before the secrets are compared, so even the right PIN is
    // refused during a block.
    const CleEchecs cle{identifiant, adresse_client};
    if (connexion_bloquee(etat, cle, maintenant)) {
        return erreur(429,
                      "Trop de tentatives de connexion pour cet identifiant. Réessayez dans 30 secondes.");
    }
    if (compte_bloque(etat, identifiant, maintenant)) {
        return erreur(429,
                      "Trop de tentatives de connexion pour ce compte. Réessayez dans quelques minutes.");
    }

    json* compte = compte_par_identifiant(etat, identifiant);
    if (compte == nullptr) return erreur(401, "Identifiant introuvable sur l'appareil maître.");
    if (!est_vrai(*compte, "actif"))
        return erreur(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");

    // Both secrets are compared, and one message says that either is wrong: the PIN cannot be guessed alone.
    const std::string pin = texte_de(demande, "pin_hash_hex");
    // An empty PIN is rejected before the comparison, because it would equal the empty text of an
    // account that has none stored.
    const bool pin_bon = !pin.empty() && egal_temps_constant(pin, texte_de(*compte, "pin_hash_hex"));
    const std::string mot_de_passe_attendu = texte_de(*compte, "mot_de_passe_hash_hex");
    // An account without a password passes this half whatever the device sent.
    const bool mot_de_passe_bon =
        mot_de_passe_attendu.empty() ||
        egal_temps_constant(texte_de(demande, "mot_de_passe_hash_hex"), mot_de_passe_attendu);
    if (!pin_bon || !mot_de_passe_bon) {
        noter_echec_connexion(etat, cle, maintenant);
        return erreur(401, "Code PIN ou mot de passe incorrect.");
    }
    // Reached only with the correct temporary secrets. If a new value is missing, the answer is
    // 400, with nothing changed and no session opened, and the device can try again with the same
    // temporary secrets.
    if (est_vrai(*compte, "premier_acces")) {
        const std::string sel = texte_de(demande, "nouveau_sel_hex");
        const std::string nouveau_pin = texte_de(demande, "nouveau_pin_hash_hex");
        const std::string nouveau_mdp = texte_de(demande, "nouveau_mdp_hash_hex");
        // The three are accepted together or not at all: hashes computed with the new salt could
        // not be matched by a device still given the old one.
        if (sel.empty() || nouveau_pin.empty() || nouveau_mdp.empty()) {
            return erreur(400,
                          "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ "
                          "caractères) et votre nouveau PIN à 6 chiffres.");
        }
        (*compte)["sel_hex"] = sel;
        (*compte)["pin_hash_hex"] = nouveau_pin;
        (*compte)["mot_de_passe_hash_hex"] = nouveau_mdp;
        (*compte)["premier_acces"] = false;
        etat.comptes_modifies = true;
    }
    // Only this pair of identifier and address is cleared, and only once the sign-in is certain to
    // succeed.
    etat.echecs_connexion.erase(cle);
    // The invitation is used up here and not in `api_rejoindre`, so a wrong PIN does not waste it.
    // A code that matches nothing is ignored: the secrets have already been accepted.
    if (!code_invite.empty()) {
        for (auto& invitation : etat.invitations) {
            if (invitation.is_object() && invitation.contains("code") && invitation["code"] == code_invite) {
                invitation["statut"] = "consommee";
                etat.invitations_modifiees = true;
            }
        }
    }

    // The token itself appears only in this answer. The session keeps its digest, so the server
    // cannot give the same token out a second time.
    const std::string jeton = nouveau_jeton();
    // Runs before the new session is added, which therefore cannot be among those it removes.
    elaguer_sessions(etat, texte_de(*compte, "id"), maintenant);
    etat.sessions.push_back(json{{"token_sha256", sha256_hex(jeton)},
                                 {"compte_id", texte_de(*compte, "id")},
                                 {"identifiant", texte_de(*compte, "identifiant")},
                                 {"nom_complet", texte_de(*compte, "nom_complet")},
                                 {"role", role_ou(*compte, "operateur")},
                                 {"device_label", appareil},
                                 {"cree_le_ms", maintenant},
                                 {"derniere_activite_ms", maintenant},
                                 {"expire_le_ms", maintenant + duree_max_session_ms},
                                 {"revoquee", false}});
    ecrire_fichier_etat(etat);
    return repondre(200, json{{"ok", true},
                              {"token", jeton},
                              {"compte", vue_publique(*compte)},
                              {"structure", etat.structure},
                              {"revision", etat.revision}});
}

// The answer is joined from two texts: a short head made for this account, and a large tail shared
// by accounts that have the same view.
ReponseHttp api_snapshot(EtatServeur& etat, const std::string& jeton) {
    auto resultat = authentifier(etat, jeton);
    if (auto* refus = std::get_if<ReponseHttp>(&resultat)) return std::move(*refus);
    auto& authentifie = std::get<Authentifie>(resultat);
    // The scope and the money rights come from the server's copy of the account, never from the request.
    const Vue vue = vue_du_compte(authentifie.compte);
    // The tables are by far the largest part and the same for every reader of one view until the next change.
    auto& en_cache = etat.lectures_en_cache[vue.cle()];
    // The lookup above created an empty slot on the first read. Nothing here compares ages, so
    // whatever changes the tables, the tombstones or the access rules must also empty
    // `lectures_en_cache`.
    if (!en_cache) {
        en_cache = std::make_shared<const std::string>(
            "\"tables\":" + compact(filtrer_tables(etat.regles_acces, vue, etat.tables)) +
            ",\"tombstones\":" + compact(etat.tombstones) + "}");
    }
    // The head stops after a comma and the tail closes the brace:
    // `{"compte":…,"ok":true,"revision":7,"structure":…,` then `"tables":…,"tombstones":…}`.
    // Neither half is valid JSON alone, so changing the end of one means changing the start of the
    // other.
    std::string corps = "{\"compte\":" + compact(vue_publique(std::move(authentifie.compte))) +
                        ",\"ok\":true,\"revision\":" + std::to_string(etat.revision) +
                        ",\"structure\":" + compact(etat.structure) + ",";
    auto reponse = reponse_json_texte(200, std::move(corps));
    // Shared, not copied: the answer keeps the text alive even if the cache is emptied before it
    // has been sent.
    reponse.suite = en_cache;
    reponse.compte = texte_de(*authentifie.session, "compte_id");
    reponse.vue = vue.cle();
    return reponse;
}

// Refusals come in a deliberate order: session, role, parameters, repeated operation, age, table,
// scope, then the record itself. The state's tables are touched only by `appliquer_changement`, so
// any return before it leaves them as they were.
ReponseHttp api_mutate(EtatServeur& etat, const std::string& jeton, json demande) {
    auto resultat = authentifier(etat, jeton);
    if (auto* refus = std::get_if<ReponseHttp>(&resultat)) return std::move(*refus);
    const json& session = *std::get<Authentifie>(resultat).session;
    const Vue vue = vue_du_compte(std::get<Authentifie>(resultat).compte);

    const std::string role = role_ou(session, "lecteur");
    std::string utilisateur = texte_de(session, "identifiant");
    if (utilisateur.empty()) utilisateur = "collab";
    const std::string type = texte_de(demande, "type");
    const std::string table = texte_de(demande, "table");
    const std::string op_uuid = texte_de(demande, "op_uuid");
    const bool force = est_vrai(demande, "force");

    if (role == "lecteur") return erreur(403, "Rôle Lecteur : accès strictement en lecture seule.");
    if (type == "delete" && role == "operateur") {
        return erreur(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
    }
    if (table.empty() || op_uuid.empty())
        return erreur(400, "Paramètres de mutation incomplets (table/op_uuid).");
    if (auto refus = nom_trop_long(demande)) return std::move(*refus);
    // A device that missed the answer sends the same `op_uuid` again and gets a success without a
    // second application. This comes before the age test, so an old change that is still
    // remembered is confirmed, not refused.
    if (operation_appliquee(etat, op_uuid)) {
        return repondre(200, json{{"ok", true}, {"idempotent", true}, {"revision", etat.revision}});
    }
    // Past this age a repeat might no longer be recognised by its `op_uuid` and would be applied
    // twice. A missing or unreadable `cree_le` skips the test.
    if (const auto cree = instant_iso(texte_de(demande, "cree_le"));
        cree && maintenant_ms(etat) - *cree > age_max_changement_ms) {
        return erreur(
            400,
            "Modification mise en attente il y a plus de 85 jours : refusée, car elle a pu être déjà "
            "appliquée. Saisissez-la de nouveau si elle manque.");
    }
    if (type != "upsert" && type != "delete") return erreur(400, "Type de mutation inconnu.");
    // Only the main device creates tables: a collaborator's change goes into one that its snapshot holds.
    if (!etat.tables.contains(table)) return erreur(400, "Table inconnue sur l'appareil maître.");

    Changement changement{.type = type, .table = table, .op_uuid = op_uuid, .utilisateur = utilisateur};
    // A deletion names its target at the top level, an upsert inside `record`. A missing id gives
    // an empty text: no stored record is found, and the branches below refuse it.
    const std::string id_vise =
        type == "delete" ? texte_de(demande, "id") : texte_de(demande.value("record", json::object()), "id");
    const json* stockee = fiche_stockee(etat, table, id_vise);
    // The record as stored must be the account's to change, and so must the record it becomes.
    if (!vue.complete()) {
        // For a limited account there are three cases: an existing record must be within its
        // rights, deleting an unknown one is refused, and an upsert of an unknown one goes on as a
        // creation, judged below by its content.
        if (stockee != nullptr) {
            if (auto refus = refus_portee(refus_modification(etat.regles_acces, vue, table, *stockee)))
                return std::move(*refus);
        } else if (type == "delete") {
            return erreur(403, "Fiche introuvable dans votre périmètre : suppression refusée.");
        }
    }
    // A deletion carries only its id; `base_version` and `force` are read for upserts alone.
    if (type == "delete") {
        changement.id = id_vise;
        if (changement.id.empty()) return erreur(400, "Identifiant à supprimer manquant.");
    } else {
        const auto it = demande.find("record");
        if (it == demande.end() || !it->is_object()) return erreur(400, "Enregistrement manquant.");
        if (texte_de(*it, "id").empty()) return erreur(400, "Identifiant d'enregistrement manquant.");
        if (auto refus = fiche_invalide(*it)) return std::move(*refus);
        // Every change is kept in the queue and the state file until pulled: one record may not swell them.
        if (compact(*it).size() > taille_max_fiche) {
            // Measured on the compact text, so spaces and line breaks in the request do not count.
            return erreur(413, "Fiche trop volumineuse : 256 Ko au plus par modification.");
        }
        auto version_lue = lire_version_base(demande);
        if (auto* refus = std::get_if<ReponseHttp>(&version_lue)) return std::move(*refus);
        changement.base_version = std::get<std::optional<std::int64_t>>(version_lue);
        changement.force = force;
        changement.record = std::move(*it);
        if (!vue.complete()) {
            // The device never received the fields hidden from this account, so its record lacks
            // them and saving it as sent would lose them. They are taken from the stored record,
            // or from null for a creation. This must come before the second scope check, which has
            // to judge the record as it will be stored.
            reprendre_champs_masques(etat.regles_acces, vue, table, changement.record,
                                     stockee != nullptr ? *stockee : json());
            if (auto refus =
                    refus_portee(refus_modification(etat.regles_acces, vue, table, changement.record)))
                return std::move(*refus);
        }
    }
    // `stockee` may point to a record that this call replaces or moves, so it must not be read
    // from here on.
    auto resultat_changement = appliquer_changement(etat, std::move(changement));
    if (resultat_changement.issue == IssueChangement::version_maximale) {
        return erreur(409, "Cette fiche a atteint sa version maximale : modifiez-la sur l'appareil maître.");
    }
    // The change was not kept, so the device must hold on to it and send it again.
    if (resultat_changement.issue == IssueChangement::non_enregistre) {
        return erreur(
            503,
            "Modification non enregistrée : l'état du serveur ne peut pas être écrit sur le disque de "
            "l'appareil maître. Réessayez plus tard.");
    }
    if (resultat_changement.issue == IssueChangement::conflit) {
        // `conflit` tells this 409 from the one for the maximum version. The current record goes
        // along so the device can show both, filtered because the account may not see all of its
        // fields.
        return repondre(
            409, json{{"ok", false},
                      {"conflit", true},
                      {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                      {"current", filtrer_fiche(etat.regles_acces, vue, table, resultat_changement.valeur)},
                      {"revision", etat.revision}});
    }
    json reponse{{"ok", true}, {"revision", etat.revision}};
    // Returns the record as stored, which may differ from the one sent, again without the hidden
    // fields. Here `valeur` wraps it in `record`, whereas in a conflict `valeur` is the record
    // itself.
    if (type == "upsert")
        reponse["record"] =
            filtrer_fiche(etat.regles_acces, vue, table, resultat_changement.valeur["record"]);
    return repondre(200, reponse);
}

// Does not go through `authentifier`: an expired session can still be closed, and an absent or
// unknown token also gets a success, so signing out twice is harmless.
ReponseHttp api_logout(EtatServeur& etat, const std::string& jeton) {
    if (!jeton.empty()) {
        const std::string condensat = sha256_hex(jeton);
        for (auto& session : etat.sessions) {
            if (egal_temps_constant(texte_de(session, "token_sha256"), condensat)) session["revoquee"] = true;
        }
    }
    // Saved at once so that the session stays revoked after a restart.
    ecrire_fichier_etat(etat);
    return repondre(200, json{{"ok", true}});
}

}  // namespace vantro::lan
