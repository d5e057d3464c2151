/*
 * Exercises the state shared between collaborators and the main device: sessions, tables,
 * accounts, invitations and changes waiting to be pulled. Tests sign in or edit records through
 * the API calls, publish with appliquer_snapshot, drain with tirer_mutations, then inspect the
 * EtatServeur fields. Restart tests build a second EtatEssai on the same temporary folder and call
 * restaurer_etat, so the state file is what links the two. The flags comptes_modifies and
 * invitations_modifiees shield local lists from a snapshot until a pull clears them. Plain
 * functions for session limits, nesting depth, names, paths and dates are tested apart.
 */
#include "etat.h"

#include <gtest/gtest.h>

#include "plateforme.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <fstream>

#include "api.h"
#include "outils.h"
#include "securite.h"

namespace vantro::lan {
namespace {

using essais::corps_json;
using essais::DossierTemporaire;
using essais::EtatEssai;

// The helpers go through api_mutate rather than editing etat.tables, so a change is made under a
// session token, its op_uuid is remembered and it joins the queue that tirer_mutations empties.
class Etat : public essais::AvecEtat {
  protected:
    void modifier(const std::string& jeton, const std::string& op, const json& record) {
        // A failed ASSERT in a void helper returns from the helper, not from the calling test,
        // which runs on and is still reported as failed.
        ASSERT_EQ(
            api_mutate(
                etat, jeton,
                {{"type", "upsert"}, {"table", "biens_immobiliers"}, {"op_uuid", op}, {"record", record}})
                .statut,
            200);
    }
    void supprimer(const std::string& jeton, const std::string& op, const std::string& id) {
        ASSERT_EQ(
            api_mutate(etat, jeton,
                       {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", op}, {"id", id}})
                .statut,
            200);
    }
    std::vector<std::string> ids(const std::string& table) {
        std::vector<std::string> resultat;
        // On a non-const json, operator[] adds a null member when the table is absent, and
        // iterating null gives nothing, so an unknown table yields an empty list. A record without
        // an id appears as an empty string instead of being skipped.
        for (const auto& r : etat.tables[table]) resultat.push_back(r.value("id", ""));
        return resultat;
    }
};

TEST(EtatInitial, StatutAvantToutDemarrage) {
    const EtatServeur etat;
    // The comparison is on the serialised text, so it pins the member names, their alphabetical
    // order and the default address and port. The url_base stays empty because the server is
    // passed as not running.
    EXPECT_EQ(compact(statut(etat, false)),
              R"({"actif":false,"ip":"127.0.0.1","port":47820,"revision":0,"sessions":[],"url_base":""})");
}

TEST_F(Etat, SnapshotIgnoreLesMembresDeMauvaisType) {
    // The six members are copied as one array so that a single comparison shows that none of them
    // moved.
    const json avant = {etat.app_nom,     etat.structure, etat.comptes,
                        etat.invitations, etat.tables,    etat.tombstones};
    // Each known member arrives with a type other than its own, for example a number for the name
    // or an array for the structure, and is skipped individually; the unknown key is ignored too.
    appliquer_snapshot(etat, {{"app_nom", 5},
                              {"structure", json::array()},
                              {"comptes", json::object()},
                              {"invitations", "x"},
                              {"tables", json::array()},
                              {"tombstones", json::object()},
                              {"inconnu", 1}});
    EXPECT_EQ(
        json({etat.app_nom, etat.structure, etat.comptes, etat.invitations, etat.tables, etat.tombstones}),
        avant);
    // The state starts at revision 1, and an object counts as a publication even when no member in
    // it is usable, hence 2. An array is not a snapshot at all and leaves the revision alone.
    EXPECT_EQ(etat.revision, 2u);
    appliquer_snapshot(etat, json::array());
    EXPECT_EQ(etat.revision, 2u);

    // Filtering also works one level down: table "a" is an array and is kept, "b" is a number and
    // is dropped. The new tables replace the old set whole, so nothing of the earlier ones remains
    // beside "a".
    appliquer_snapshot(etat, {{"identifiant_paquet", "com.autre"},
                              {"tables", {{"a", json::array({{{"id", "1"}}})}, {"b", 3}}}});
    EXPECT_EQ(etat.identifiant_paquet, "com.autre");
    EXPECT_EQ(etat.tables, json({{"a", json::array({{{"id", "1"}}})}}));
}

TEST_F(Etat, MarqueursProtegentComptesEtInvitationsJusquAuTirage) {
    // The flags are raised by hand to stand for local changes that the main device has not
    // collected. Without their protection the two empty lists below would wipe the 5 accounts and
    // 8 invitations.
    etat.comptes_modifies = true;
    etat.invitations_modifiees = true;
    appliquer_snapshot(etat, {{"comptes", json::array()}, {"invitations", json::array()}});
    EXPECT_EQ(etat.comptes.size(), 5u);
    EXPECT_EQ(etat.invitations.size(), 8u);

    // A pull hands over the complete lists, not differences, and lowers both flags. That is why
    // the second pull reports null for each, which is distinct from an empty list.
    const json pull = tirer_mutations(etat);
    EXPECT_EQ(pull["comptes_maj"], etat.comptes);
    EXPECT_EQ(pull["invitations_maj"], etat.invitations);
    const json suivant = tirer_mutations(etat);
    EXPECT_TRUE(suivant["comptes_maj"].is_null());
    EXPECT_TRUE(suivant["invitations_maj"].is_null());

    // The same snapshot that was held off above now takes effect, since the pull has handed the
    // local lists over.
    appliquer_snapshot(etat, {{"comptes", json::array()}, {"invitations", json::array()}});
    EXPECT_TRUE(etat.comptes.empty());
    EXPECT_TRUE(etat.invitations.empty());
}

TEST_F(Etat, SnapshotRevoqueLesSessionsDesComptesRetiresOuInactifs) {
    connecter("alice");
    connecter("gerard");
    connecter("bob");
    // Both ways of losing access are built from one copy: alice stays listed but inactive, gerard
    // disappears. Changing index 0 first does not shift index 2, so the erase still hits gerard.
    json comptes = etat.comptes;
    comptes[0]["actif"] = false;  // alice
    comptes.erase(2);             // gerard
    appliquer_snapshot(etat, {{"comptes", comptes}});
    const json vivantes = sessions_vivantes(etat);
    ASSERT_EQ(vivantes.size(), 1u);
    EXPECT_EQ(vivantes[0]["identifiant"], "bob");
}

TEST_F(Etat, ChangementsEnAttenteRejouesSurLeSnapshotSuivant) {
    const std::string jeton = connecter("gerard");
    // The three changes cover the replay cases: an upsert on an existing id, an upsert on a new
    // one and a delete. The snapshot brings b1 and b2; replaying u1, u2 and d1 over it renames b1,
    // adds b5 and removes b2, leaving b1 and b5.
    modifier(jeton, "u1", {{"id", "b1"}, {"designation", "Villa rénovée"}});
    modifier(jeton, "u2", {{"id", "b5"}});
    supprimer(jeton, "d1", "b2");
    json snapshot = essais::snapshot_exemple();
    appliquer_snapshot(etat, snapshot);
    EXPECT_EQ(ids("biens_immobiliers"), (std::vector<std::string>{"b1", "b5"}));
    EXPECT_EQ(etat.tables["biens_immobiliers"][0]["designation"], "Villa rénovée");

    // The queue comes out in the order the changes were accepted, which matters because a later
    // change may touch the same record as an earlier one.
    const json pull = tirer_mutations(etat);
    EXPECT_EQ(pull["mutations"].size(), 3u);
    EXPECT_EQ(pull["mutations"][0]["op_uuid"], "u1");
    EXPECT_EQ(pull["mutations"][2]["type"], "delete");
    EXPECT_TRUE(etat.mutations.empty());
    // Once pulled, the main device's version is the one that shows.
    snapshot["tables"]["biens_immobiliers"][0]["designation"] = "Villa du principal";
    appliquer_snapshot(etat, snapshot);
    // With the queue empty nothing is replayed, so b5 is gone and b2 is back: the snapshot alone
    // decides.
    EXPECT_EQ(ids("biens_immobiliers"), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(etat.tables["biens_immobiliers"][0]["designation"], "Villa du principal");
}

TEST_F(Etat, FichierEtatSansJetonEnClairEtLisibleParLeSeulProprietaire) {
    etat.fichier_etat = dossier.fichier("VANTRO/com.vantro.app/wifi_state.json");
    const std::string jeton = connecter("alice");
    modifier(jeton, "u1", {{"id", "b8"}});
    const std::string contenu = essais::lire_texte(etat.fichier_etat);
    // The file holds the token's SHA-256 digest, which is enough to recognise a token presented
    // later but does not let a reader of the file present it.
    EXPECT_EQ(contenu.find(jeton), std::string::npos);
    EXPECT_NE(contenu.find(sha256_hex(jeton)), std::string::npos);
    // Parsing and serialising again must give the same bytes, so the file is compact JSON with no
    // indentation or trailing newline.
    EXPECT_EQ(contenu, compact(json::parse(contenu)));
#ifndef _WIN32  // on Windows the local data folder's ACL keeps it private
    // The struct keyword is required here because a function named stat exists as well and hides
    // the type.
    struct stat infos {};
    ASSERT_EQ(stat(etat.fichier_etat.c_str(), &infos), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner
    // alone on the file, and 0700 on its folder just below.
    EXPECT_EQ(infos.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dossier.fichier("VANTRO/com.vantro.app").c_str(), &infos), 0);
    EXPECT_EQ(infos.st_mode & 0777, 0700u);
#endif
    for (const auto& entree :
         std::filesystem::directory_iterator(dossier.chemin() / "VANTRO/com.vantro.app")) {
        EXPECT_EQ(entree.path().filename(), "wifi_state.json");  // no temporary file left behind
    }
}

TEST_F(Etat, RedemarrageRestaureSessionsOperationsRevisionEtChangementsNonTires) {
    const std::string jeton = connecter("alice");
    const std::string revoquee = connecter("bob");
    // Bob's session is ended before the restart, so the file must not bring it back: one session
    // is expected afterwards, and his token gets 401.
    api_logout(etat, revoquee);
    modifier(jeton, "u1", {{"id", "b8"}, {"designation", "Entrepôt"}});
    const std::uint64_t revision = etat.revision;

    // A second state on the same folder plays the restarted process; it shares no memory with the
    // first, so what it knows beyond the example data comes from the file.
    EtatEssai relance{dossier};
    // The clock is moved on by one second so that the instant of u1 can be told apart: finding the
    // earlier instant proves it was read from the file and not stamped at the restart.
    relance.maintenant = essai.maintenant + 1000;
    restaurer_etat(relance.etat);
    EXPECT_EQ(relance.etat.sessions.size(), 1u);
    EXPECT_EQ(relance.etat.revision, revision);
    ASSERT_EQ(relance.etat.operations_appliquees.size(), 1u);
    EXPECT_EQ(relance.etat.operations_appliquees.operations()[0],
              (MemoireOperations::Operation{"u1", essai.maintenant}));
    // The accepted change is still there for the main device, and still on the tables collaborators read.
    EXPECT_EQ(relance.etat.mutations, etat.mutations);
    EXPECT_EQ(relance.etat.tables["biens_immobiliers"].back()["designation"], "Entrepôt");
    // The collaborator's token still opens the restored session.
    EXPECT_EQ(api_snapshot(relance.etat, jeton).statut, 200);
    EXPECT_EQ(api_snapshot(relance.etat, revoquee).statut, 401);

    // The pull must also reach the file. If it emptied the queue in memory alone, the third
    // process would find u1 again and offer it a second time.
    tirer_mutations(relance.etat);
    EtatEssai troisieme{dossier};
    restaurer_etat(troisieme.etat);
    EXPECT_TRUE(troisieme.etat.mutations.empty());
}

// The owner revokes Alice and publishes while a collaborator's account change waits for the pull: her
// session ends at once, she cannot sign in again, and a restart that reads the kept accounts back does not
// bring her back.
TEST_F(Etat, RevocationPublieeAvantLeTirageImmediateEtApresRedemarrage) {
    const std::string alice = connecter("alice");
    etat.comptes_modifies = true;  // as after a first access, not pulled yet
    // Raising the flag in memory writes nothing, so the file is written explicitly to carry it
    // into the restart below.
    ecrire_fichier_etat(etat);
    json publie = essais::snapshot_exemple();
    publie["comptes"][0]["actif"] = false;
    appliquer_snapshot(etat, publie);
    // The raised flag keeps the published account list from replacing the local one, yet the
    // deactivation still gets through: the open session is refused with 401 and a new sign-in with
    // 403.
    EXPECT_EQ(api_snapshot(etat, alice).statut, 401);
    const json bon = {{"identifiant", "alice"},
                      {"pin_hash_hex", essais::pin_alice},
                      {"mot_de_passe_hash_hex", essais::mdp_alice}};
    EXPECT_EQ(api_login(etat, bon, essais::client).statut, 403);
    // Applying the deactivation must not count as a pull; the local account changes are still
    // waiting.
    EXPECT_TRUE(etat.comptes_modifies);

    EtatEssai relance{dossier};
    // The snapshot comes first and the file second, so the accounts read back could overwrite
    // alice's deactivation. The checks below make sure that they do not.
    appliquer_snapshot(relance.etat, publie);
    restaurer_etat(relance.etat);
    EXPECT_TRUE(relance.etat.comptes_modifies);
    EXPECT_EQ(api_snapshot(relance.etat, alice).statut, 401);
    EXPECT_EQ(api_login(relance.etat, bon, essais::client).statut, 403);
    // Gerard signs in with the very hashes refused for alice, which shows that the refusal
    // concerns her account and not the credentials or the restored list as a whole.
    EXPECT_EQ(api_login(relance.etat,
                        {{"identifiant", "gerard"},
                         {"pin_hash_hex", essais::pin_alice},
                         {"mot_de_passe_hash_hex", essais::mdp_alice}},
                        essais::client)
                  .statut,
              200);
}

TEST_F(Etat, RedemarrageGardeLesComptesEtInvitationsChangesJusquAuTirage) {
    // Paul's first sign-in sets his own secrets and uses invitation 111111; then a join finds 444444 expired.
    ASSERT_EQ(api_login(etat,
                        {{"identifiant", "paul"},
                         {"pin_hash_hex", essais::pin_alice},
                         {"nouveau_sel_hex", "5e1"},
                         {"nouveau_pin_hash_hex", "p1"},
                         {"nouveau_mdp_hash_hex", "m1"},
                         {"code_invite", "111111"}},
                        essais::client)
                  .statut,
              200);
    // The request fails with 400 but still changes the state: the invitation is marked expired,
    // and that mark has to survive the restart like any other local change.
    ASSERT_EQ(api_rejoindre(etat, {{"code", "444444"}}, essais::client).statut, 400);
    ASSERT_EQ(etat.invitations[3]["statut"], "expiree");
    const json comptes = etat.comptes;
    const json invitations = etat.invitations;
    // Invitation codes are join credentials: only their digests are written.
    const std::string contenu = essais::lire_texte(etat.fichier_etat);
    for (const char* code : {"111111", "444444", "222222"}) EXPECT_EQ(contenu.find(code), std::string::npos);

    // The restarted process gets the main device's unchanged lists first, then its own file.
    EtatEssai relance{dossier};
    restaurer_etat(relance.etat);
    EXPECT_TRUE(relance.etat.comptes_modifies);
    EXPECT_TRUE(relance.etat.invitations_modifiees);
    EXPECT_EQ(relance.etat.comptes, comptes);
    // The file holds digests in place of codes, yet the restored invitations equal the originals,
    // codes included. The codes can be put back because the main device's list is already loaded
    // when the file is read, so that order must be kept.
    EXPECT_EQ(relance.etat.invitations, invitations);
    // The new secrets open the account straight away, without a second first access.
    EXPECT_EQ(api_login(relance.etat,
                        {{"identifiant", "paul"}, {"pin_hash_hex", "p1"}, {"mot_de_passe_hash_hex", "m1"}},
                        essais::client)
                  .statut,
              200);
    // The example snapshot still has Paul's account as it was before his first access; the
    // restored flag stops it from undoing his new secrets.
    appliquer_snapshot(relance.etat, essais::snapshot_exemple());
    EXPECT_EQ(relance.etat.comptes, comptes);

    const json pull = tirer_mutations(relance.etat);
    EXPECT_EQ(pull["comptes_maj"], comptes);
    EXPECT_EQ(pull["invitations_maj"], invitations);
    // After the pull, a third start finds both flags down in the file and keeps the example
    // accounts, so the old local list does not come back to life.
    EtatEssai troisieme{dossier};
    restaurer_etat(troisieme.etat);
    EXPECT_FALSE(troisieme.etat.comptes_modifies);
    EXPECT_FALSE(troisieme.etat.invitations_modifiees);
    EXPECT_EQ(troisieme.etat.comptes, essais::snapshot_exemple()["comptes"]);
}

TEST_F(Etat, RestaurationEcarteLesSessionsExpireesEtConvertitLesJetonsEnClair) {
    // Builds a session in the older form, with the token itself under "token" instead of a digest
    // under "token_sha256".
    const auto session = [](const char* jeton, std::int64_t expire, bool revoquee) {
        return json{{"token", jeton},
                    {"compte_id", "c1"},
                    {"expire_le_ms", expire},
                    {"revoquee", revoquee},
                    {"derniere_activite_ms", essais::instant_depart}};
    };
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before restaurer_etat reads it. Of the four entries only j1 survives: j2 expires
    // exactly at the current instant, j3 is revoked and 42 is not an object. In the op_uuid list
    // the number 3 is dropped in the same way.
    std::ofstream(etat.fichier_etat) << compact(
        {{"sessions", json::array({session("j1", essais::instant_depart + 10, false),
                                   session("j2", essais::instant_depart, false),
                                   session("j3", essais::instant_depart + 10, true), 42})},
         {"applied_op_uuids", json::array({"a", 3, "b"})},
         {"revision", 0}});
    restaurer_etat(etat);
    ASSERT_EQ(etat.sessions.size(), 1u);
    EXPECT_EQ(etat.sessions[0]["token_sha256"], sha256_hex("j1"));
    EXPECT_FALSE(etat.sessions[0].contains("token"));
    // Files written before the op_uuids carried their instant: theirs start now.
    EXPECT_EQ(etat.operations_appliquees.operations(),
              (std::deque<MemoireOperations::Operation>{{"a", essais::instant_depart},
                                                        {"b", essais::instant_depart}}));
    EXPECT_EQ(etat.revision, 1u);  // the higher of the two
}

TEST_F(Etat, FichierAbsentOuAbimeNeChangeRien) {
    // A session is opened first so that there is something to lose if a damaged file were to reset
    // the state.
    connecter("alice");
    const json sessions = etat.sessions;
    // Three kinds of damage: an empty file, text that does not parse, and valid JSON whose root is
    // not an object.
    for (const char* contenu : {"", "{pas du json", "[1,2]"}) {
        std::ofstream(etat.fichier_etat, std::ios::trunc) << contenu;
        restaurer_etat(etat);
        EXPECT_EQ(etat.sessions, sessions) << contenu;
    }
    std::filesystem::remove(etat.fichier_etat);
    restaurer_etat(etat);
    EXPECT_EQ(etat.sessions, sessions);
}

TEST_F(Etat, FichierIllisibleMisDeCoteSansEcraserNiPerdre) {
    const std::string ecarte = etat.fichier_etat + ".illisible-" + std::to_string(essais::instant_depart);
    // The name the unreadable file would take is already occupied, which forces the choice of
    // another: the earlier copy must stay intact and the new one gets "-1" appended.
    std::ofstream(ecarte) << "plus ancien";
    std::ofstream(etat.fichier_etat) << "{abîmé";
    // Stderr is captured around this one call, since the message is the sole sign given to the
    // user of where the file went.
    testing::internal::CaptureStderr();
    restaurer_etat(etat);
    const std::string message = testing::internal::GetCapturedStderr();
    // The file is moved rather than copied: its old path is free again and its bytes are found
    // unchanged under the new name.
    EXPECT_FALSE(std::filesystem::exists(etat.fichier_etat));
    EXPECT_EQ(essais::lire_texte(ecarte), "plus ancien");
    EXPECT_EQ(essais::lire_texte(ecarte + "-1"), "{abîmé");
    EXPECT_EQ(message, "Fichier d'état Wi-Fi illisible, mis de côté sous " + ecarte + "-1\n");
}

// Only the names the server's own writes take are removed: a user's file that merely starts like the state
// file (a copy named "….backup", six characters like an old temporary name) stays.
TEST_F(Etat, TemporairesDUneEcritureInterrompueRetiresAuDemarrage) {
    const auto dossier_etat = std::filesystem::path(etat.fichier_etat).parent_path();
    // The flag says whether the file stays. Removal needs the state file's own name, then a dot,
    // at least one digit and nothing but digits, then ".tmp": ".7.tmp" goes, while ".12a.tmp" has
    // a letter, "..tmp" has no digit and "autre.json.123.tmp" has another base name.
    const std::pair<std::string, bool> cas[] = {{etat.fichier_etat + ".1234567890123.tmp", false},
                                                {etat.fichier_etat + ".7.tmp", false},
                                                {etat.fichier_etat + ".backup", true},
                                                {etat.fichier_etat + ".Ab12Cd", true},
                                                {etat.fichier_etat + ".12a.tmp", true},
                                                {etat.fichier_etat + "..tmp", true},
                                                {(dossier_etat / "autre.json.123.tmp").string(), true},
                                                {etat.fichier_etat + ".illisible-1", true}};
    for (const auto& [nom, garde] : cas) std::ofstream(nom) << "{\"sessions\":[";
    // Signing in writes a valid state file next to the planted ones, and the session count at the
    // end shows that the cleanup left it alone.
    connecter("alice");
    restaurer_etat(etat);
    for (const auto& [nom, garde] : cas) EXPECT_EQ(std::filesystem::exists(nom), garde) << nom;
    EXPECT_EQ(etat.sessions.size(), 1u);
}

TEST(JsonTropImbrique, CompteCrochetsEtAccoladesHorsDesTextes) {
    // The limit is inclusive: 64 levels pass, 65 do not. In the fourth case the backslash escapes
    // the quote, so the text never closes and its braces do not count; in the fifth the backslash
    // is itself escaped, the quote closes the text and 1 + 100 braces exceed 64. The sixth starts
    // with 100 stray closing brackets, where a counter wrapping below zero would wrongly report
    // too much depth.
    const std::pair<std::string, bool> cas[] = {{std::string(64, '[') + std::string(64, ']'), false},
                                                {std::string(65, '['), true},
                                                {R"({"a":")" + std::string(100, '[') + R"("})", false},
                                                {R"({"a":"\")" + std::string(100, '{'), false},
                                                {R"({"a":"\\")" + std::string(100, '{'), true},
                                                {std::string(100, ']') + std::string(64, '['), false},
                                                {"", false}};
    for (const auto& [texte, trop] : cas) EXPECT_EQ(json_trop_imbrique(texte, 64), trop) << texte;
}

TEST_F(Etat, RevocationParJetonOuParLaValeurRapportee) {
    const std::string a = connecter("alice");
    connecter("gerard");
    connecter("bob");
    const json vivantes = sessions_vivantes(etat);
    ASSERT_EQ(vivantes.size(), 3u);
    // What is reported as "token" is the digest, so the list can be shown without giving away a
    // usable token.
    EXPECT_EQ(vivantes[0]["token"], sha256_hex(a));
    EXPECT_FALSE(vivantes[0].contains("token_sha256"));

    // The file is deleted so that its return proves a write: a revocation that matches no session
    // still saves the state.
    std::filesystem::remove(etat.fichier_etat);
    revoquer_jeton(etat, "");
    EXPECT_EQ(sessions_vivantes(etat).size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(etat.fichier_etat));
    // Alice is revoked by her real token and gerard by the digest reported for him; both forms
    // must work, because whoever reads the list only has the second. The unknown value leaves bob
    // untouched.
    revoquer_jeton(etat, a);
    revoquer_jeton(etat, vivantes[1]["token"].get<std::string>());
    revoquer_jeton(etat, "inconnu");
    const json restantes = sessions_vivantes(etat);
    ASSERT_EQ(restantes.size(), 1u);
    EXPECT_EQ(restantes[0]["identifiant"], "bob");
    EXPECT_EQ(api_snapshot(etat, a).statut, 401);
}

TEST(SessionVivante, Limites) {
    const std::int64_t t = essais::instant_depart;
    // Expiry is strict: t + 1 is alive, t is not. Inactivity is tolerated up to 300000 ms
    // inclusive, so 300001 ends the session. Activity dated in the future, as after the clock is
    // set back, still counts as alive. A missing or non-numeric instant makes the session dead,
    // whereas a missing "revoquee" means not revoked.
    const std::pair<json, bool> cas[] = {
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t}}, true},
        {{{"expire_le_ms", t}, {"derniere_activite_ms", t}}, false},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t - 300000}}, true},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t - 300001}}, false},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t + 99999}}, true},
        {{{"expire_le_ms", t + 1}}, false},
        {{{"expire_le_ms", -1}, {"derniere_activite_ms", t}}, false},
        {{{"expire_le_ms", "demain"}, {"derniere_activite_ms", t}}, false},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t}, {"revoquee", true}}, false}};
    for (const auto& [session, vivante] : cas) EXPECT_EQ(session_vivante(session, t), vivante) << session;
}

TEST_F(Etat, StatutDonneLAdresseEtLesSessionsVivantes) {
    etat.ip_lan = "192.168.1.20";
    etat.port = 47821;
    connecter("alice");
    const json actif = statut(etat, true);
    EXPECT_EQ(actif["url_base"], "http://192.168.1.20:47821");
    EXPECT_EQ(actif["sessions"].size(), 1u);
    // Signing in does not raise the revision, which stays at its starting value.
    EXPECT_EQ(actif["revision"], 1);
    EXPECT_EQ(statut(etat, false)["url_base"], "");
    // One millisecond past the tolerated inactivity, the session drops out of the status although
    // nothing revoked it.
    essai.maintenant += 300001;
    EXPECT_TRUE(statut(etat, true)["sessions"].empty());
}

TEST(NettoyageNom, CommeLeNomDeDossierDuPaquet) {
    // Separators and characters outside the accepted set become one underscore each, counted per
    // character and not per byte: "ç" takes two bytes in UTF-8 but gives a single "_". Leading and
    // trailing dots and spaces are trimmed; when nothing is left, or for a path that climbs with
    // "..", the default name is returned.
    const std::pair<const char*, const char*> cas[] = {{"../../x.pdf", "defaut"},
                                                       {".rapport.", "rapport"},
                                                       {"Reçu loyer.pdf", "Re_u loyer.pdf"},
                                                       {"", "defaut"},
                                                       {"  ..  ", "defaut"},
                                                       {"com.vantro.app", "com.vantro.app"},
                                                       {"a/b\\c", "a_b_c"}};
    for (const auto& [nom, attendu] : cas) EXPECT_EQ(nettoyer_nom(nom, "defaut"), attendu) << nom;
}

#ifdef _WIN32
TEST(CheminFichierEtat, DossierDeDonneesLocalesOuImpose) {
    EtatServeur etat;
    // Used as it stands, ".." would lead out of the data folder; the default package name takes
    // its place.
    etat.identifiant_paquet = "..";
    const auto attendu = plateforme::dossier_donnees_locales() / "com.vantro.app" / "wifi_state.json";
    EXPECT_EQ(chemin_fichier_etat(etat), plateforme::texte_utf8(attendu));
    etat.fichier_etat = "C:\\ailleurs\\e.json";
    EXPECT_EQ(chemin_fichier_etat(etat), "C:\\ailleurs\\e.json");
}
#else
TEST(CheminFichierEtat, DossierDeDonneesLocalesOuImpose) {
    EtatServeur etat;
    etat.identifiant_paquet = "..";
    const char* ancien_xdg = std::getenv("XDG_DATA_HOME");
    const char* ancien_home = std::getenv("HOME");
    // The values are copied because setenv and unsetenv may invalidate the pointers returned by
    // getenv. The checks use EXPECT and not ASSERT, so a failure does not skip the restoration at
    // the end.
    const std::string sauve_xdg = ancien_xdg ? ancien_xdg : "";
    const std::string sauve_home = ancien_home ? ancien_home : "";
    setenv("XDG_DATA_HOME", "/donnees", 1);
    EXPECT_EQ(chemin_fichier_etat(etat), "/donnees/VANTRO/com.vantro.app/wifi_state.json");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/maison", 1);
    etat.identifiant_paquet = "com.x";
    EXPECT_EQ(chemin_fichier_etat(etat), "/maison/.local/share/VANTRO/com.x/wifi_state.json");
    // A relative XDG_DATA_HOME is ignored in favour of HOME; otherwise the file's place would
    // depend on the current directory.
    setenv("XDG_DATA_HOME", "relatif", 1);
    EXPECT_EQ(chemin_fichier_etat(etat), "/maison/.local/share/VANTRO/com.x/wifi_state.json");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // With neither variable set there is no folder to propose and the path is empty, but an
    // imposed path still wins.
    EXPECT_EQ(chemin_fichier_etat(etat), "");
    etat.fichier_etat = "/ailleurs/e.json";
    EXPECT_EQ(chemin_fichier_etat(etat), "/ailleurs/e.json");
    // Both variables are unset at this point, so one that was absent at the start needs no action.
    if (ancien_xdg) setenv("XDG_DATA_HOME", sauve_xdg.c_str(), 1);
    if (ancien_home) setenv("HOME", sauve_home.c_str(), 1);
}
#endif

TEST(TexteIso, MillisecondesUtc) {
    EXPECT_EQ(texte_iso(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(texte_iso(essais::instant_depart + 7), "2025-10-09T08:53:20.007Z");
    // Read back: the written form, or without milliseconds; anything else or an impossible date is absent.
    const std::pair<const char*, std::optional<std::int64_t>> lectures[] = {
        {"1970-01-01T00:00:00.000Z", 0},
        {"2025-10-09T08:53:20.007Z", essais::instant_depart + 7},
        {"2025-10-09T08:53:20Z", essais::instant_depart},
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-10-09T24:00:00Z", std::nullopt},
        {"2025-10-09T08:53:20.007", std::nullopt},
        {"2025-10-09 08:53:20Z", std::nullopt},
        {"2025-10-09T08:53:20.0Z", std::nullopt},
        {"", std::nullopt},
        {"hier", std::nullopt},
    };
    for (const auto& [texte, attendu] : lectures) EXPECT_EQ(instant_iso(texte), attendu) << texte;
}

}  // namespace
}  // namespace vantro::lan
