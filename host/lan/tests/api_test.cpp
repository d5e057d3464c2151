/*
 * Exercises the API functions by direct calls: a test sends a query or a JSON body, then checks
 * the reply and the server state left behind. The Api fixture supplies the state, its accounts and
 * a clock that tests move through essai.maintenant, so delays can be checked to the millisecond.
 * connecter opens a session and gives the token that snapshot, mutation and logout calls then
 * take. Tables of cases cover the salt, joining, sign-in, refused mutations and versions. The
 * longer scenarios follow limits, sessions, deletions, replays and a restart, and there the order
 * of calls matters.
 */
#include "api.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "outils.h"
#include "securite.h"

namespace vantro::lan {
namespace {

using essais::corps_json;
using essais::DossierTemporaire;
using essais::EtatEssai;
using essais::lu;
using essais::mdp_alice;
using essais::pin_alice;

class Api : public essais::AvecEtat {
  protected:
    // Compares the whole body, so an extra field in an error reply fails too. The expectations do
    // not stop the test, and the printed body shows what came instead.
    static void attendre_erreur(const ReponseHttp& reponse, int statut, const std::string& message) {
        EXPECT_EQ(reponse.statut, statut) << reponse.corps;
        EXPECT_EQ(reponse.type_contenu, "application/json; charset=utf-8");
        EXPECT_EQ(reponse.corps, compact({{"ok", false}, {"erreur", message}}));
    }

    json table(const std::string& nom) { return etat.tables.value(nom, json::array()); }
};

TEST_F(Api, InfoDonneLeNomDeLaStructureOuLeDefaut) {
    EXPECT_EQ(api_info(etat).corps,
              R"({"app_nom":"VANTRO Logivo Pro","app_version":"2.0.0","mode_principal":true,"revision":1,)"
              R"("structure_nom":"SCI Les Palmiers"})");
    // A name that is not text counts as missing: the number 12 gives the default name, not "12".
    etat.structure = {{"nomOrganisme", 12}};
    EXPECT_EQ(corps_json(api_info(etat))["structure_nom"], "Mon Entreprise");
}

struct CasSel {
    const char* requete;
    int statut;
    std::string attendu;  // whole body
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasSel& cas, std::ostream* sortie) { *sortie << cas.requete; }

// GoogleTest builds a new fixture object for each case, so changes made to etat do not leak into
// the next one.
class ApiSel : public Api, public ::testing::WithParamInterface<CasSel> {};

TEST_P(ApiSel, Repond) {
    const auto reponse = api_salt(etat, GetParam().requete);
    EXPECT_EQ(reponse.statut, GetParam().statut);
    EXPECT_EQ(reponse.corps, GetParam().attendu);
}

// In the second case, "+%41LICE%20" decodes to " ALICE " (plus and %20 are spaces, %41 is A),
// which must match alice in spite of the spaces and capitals. paul, before his first access, still
// gets a salt, with a_mot_de_passe false. A revoked account answers 403, while an unknown
// identifier and an empty query share the same 404.
INSTANTIATE_TEST_SUITE_P(
    Cas, ApiSel,
    ::testing::Values(
        CasSel{
            "identifiant=alice", 200,
            R"({"a_mot_de_passe":true,"ok":true,"premier_acces":false,"sel_hex":"00112233445566778899aabbccddeeff"})"},
        CasSel{
            "x=1&identifiant=+%41LICE%20", 200,
            R"({"a_mot_de_passe":true,"ok":true,"premier_acces":false,"sel_hex":"00112233445566778899aabbccddeeff"})"},
        CasSel{
            "identifiant=paul", 200,
            R"({"a_mot_de_passe":false,"ok":true,"premier_acces":true,"sel_hex":"00112233445566778899aabbccddeeff"})"},
        CasSel{"identifiant=zoe", 403,
               R"({"erreur":"Ce compte a été révoqué par le Propriétaire.","ok":false})"},
        CasSel{"identifiant=inconnu", 404,
               R"({"erreur":"Identifiant collaborateur introuvable sur l'appareil maître.","ok":false})"},
        CasSel{"", 404,
               R"({"erreur":"Identifiant collaborateur introuvable sur l'appareil maître.","ok":false})"}));

// One code sent to api_rejoindre. message_ou_identifiant has two readings: the identifier on a
// 200, the error message otherwise.
struct CasRejoindre {
    // Kept as text rather than json so that a malformed body can be a case.
    const char* corps;
    int statut;
    std::string message_ou_identifiant;
    std::string statut_invitation;  // afterwards, for the code sent
    bool marqueur;
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasRejoindre& cas, std::ostream* sortie) { *sortie << cas.corps; }

class ApiRejoindre : public Api, public ::testing::WithParamInterface<CasRejoindre> {};

TEST_P(ApiRejoindre, Repond) {
    const auto& cas = GetParam();
    const auto reponse = api_rejoindre(etat, lu(cas.corps), essais::client);
    if (cas.statut == 200) {
        EXPECT_EQ(reponse.statut, 200) << reponse.corps;
        EXPECT_EQ(corps_json(reponse)["identifiant"], cas.message_ou_identifiant);
    } else {
        attendre_erreur(reponse, cas.statut, cas.message_ou_identifiant);
    }
    // Parsed without exceptions: "pas du json" gives a discarded value, not a throw. The code is
    // trimmed, so " 111111 " finds invitation 111111.
    const json demande = json::parse(cas.corps, nullptr, false);
    const std::string code(rogner(texte_de(demande, "code")));
    for (const auto& invitation : etat.invitations) {
        // The cases with an empty expected status rely on no invitation matching: for them this
        // comparison must not run.
        if (invitation["code"] == code) EXPECT_EQ(invitation["statut"], cas.statut_invitation);
    }
    EXPECT_EQ(etat.invitations_modifiees, cas.marqueur);
    EXPECT_TRUE(etat.sessions.empty());
}

// A success leaves the code reservee, not yet consommee. An expired code is refused, yet its
// status changes to expiree and the marker is set, so a refusal can still modify the state. Codes
// 666666 and 777777 are refused because of the account and stay active. The number 111111 is not
// read as the text "111111", although an invitation with that code exists.
INSTANTIATE_TEST_SUITE_P(
    Cas, ApiRejoindre,
    ::testing::Values(
        CasRejoindre{R"({"code":" 111111 ","device_label":"x"})", 200, "paul", "reservee", true},
        CasRejoindre{R"({"code":"555555"})", 200, "Alice", "reservee", true},
        CasRejoindre{R"({"code":"888888"})", 200, "gerard", "reservee", true},
        CasRejoindre{R"({"code":"222222"})", 400, "Cette invitation a déjà été utilisée.", "consommee",
                     false},
        CasRejoindre{R"({"code":"333333"})", 400, "Cette invitation a été annulée.", "annulee", false},
        CasRejoindre{R"({"code":"444444"})", 400,
                     "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.",
                     "expiree", true},
        CasRejoindre{R"({"code":"666666"})", 403, "Ce compte collaborateur a été révoqué.", "active", false},
        CasRejoindre{R"({"code":"777777"})", 404, "Compte collaborateur associé introuvable.", "active",
                     false},
        CasRejoindre{R"({"code":"999999"})", 404, "Code d'invitation introuvable sur l'appareil maître.", "",
                     false},
        CasRejoindre{R"({"code":111111})", 404, "Code d'invitation introuvable sur l'appareil maître.", "",
                     false},
        CasRejoindre{"pas du json", 404, "Code d'invitation introuvable sur l'appareil maître.", "", false}));

TEST_F(Api, RejoindreRepondLeCompte) {
    EXPECT_EQ(api_rejoindre(etat, lu(R"({"code":"111111"})"), essais::client).corps,
              R"({"a_mot_de_passe":false,"identifiant":"paul","nom_complet":"Nom paul","ok":true,)"
              R"("premier_acces":true,"role":"gestionnaire","sel_hex":"00112233445566778899aabbccddeeff"})");
}

struct CasConnexion {
    const char* nom;
    json corps;
    int statut;
    std::string message;  // empty on success
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasConnexion& cas, std::ostream* sortie) { *sortie << cas.nom; }

class ApiConnexion : public Api, public ::testing::WithParamInterface<CasConnexion> {};

TEST_P(ApiConnexion, Repond) {
    const auto& cas = GetParam();
    const auto reponse = api_login(etat, cas.corps, essais::client);
    if (cas.message.empty()) {
        EXPECT_EQ(reponse.statut, 200) << reponse.corps;
        EXPECT_EQ(etat.sessions.size(), 1u);
    } else {
        attendre_erreur(reponse, cas.statut, cas.message);
        EXPECT_TRUE(etat.sessions.empty());
        // A refusal must leave the accounts unmarked, the first-access cases included: paul's
        // secrets may change only once the request is accepted.
        EXPECT_FALSE(etat.comptes_modifies);
    }
}

// The alice cases with a wrong, short, missing or numeric PIN hash, or a wrong password, expect
// one message, so the reply does not tell which secret failed. The success sends " ALICE ",
// showing that spaces and case are ignored. In empreinte_demesuree the new PIN hash has 300
// characters against a limit of 256. In premier_acces_sans_secrets a new salt arrives without the
// two new hashes, which is not enough for a first access.
INSTANTIATE_TEST_SUITE_P(
    Cas, ApiConnexion,
    ::testing::Values(
        CasConnexion{
            "correcte",
            {{"identifiant", " ALICE "}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}},
            200,
            ""},
        CasConnexion{"pin_faux",
                     {{"identifiant", "alice"},
                      {"pin_hash_hex", std::string(64, 'c')},
                      {"mot_de_passe_hash_hex", mdp_alice}},
                     401,
                     "Code PIN ou mot de passe incorrect."},
        CasConnexion{"pin_prefixe",
                     {{"identifiant", "alice"},
                      {"pin_hash_hex", std::string(63, 'a')},
                      {"mot_de_passe_hash_hex", mdp_alice}},
                     401,
                     "Code PIN ou mot de passe incorrect."},
        CasConnexion{"pin_absent",
                     {{"identifiant", "alice"}, {"mot_de_passe_hash_hex", mdp_alice}},
                     401,
                     "Code PIN ou mot de passe incorrect."},
        CasConnexion{"pin_nombre",
                     {{"identifiant", "alice"}, {"pin_hash_hex", 123}, {"mot_de_passe_hash_hex", mdp_alice}},
                     401,
                     "Code PIN ou mot de passe incorrect."},
        CasConnexion{"mot_de_passe_faux",
                     {{"identifiant", "alice"}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", "b"}},
                     401,
                     "Code PIN ou mot de passe incorrect."},
        CasConnexion{"pin_et_mot_de_passe_faux",
                     {{"identifiant", "alice"}, {"pin_hash_hex", "c"}, {"mot_de_passe_hash_hex", "b"}},
                     401,
                     "Code PIN ou mot de passe incorrect."},
        CasConnexion{"empreinte_demesuree",
                     {{"identifiant", "paul"},
                      {"pin_hash_hex", pin_alice},
                      {"nouveau_sel_hex", "ab"},
                      {"nouveau_pin_hash_hex", std::string(300, 'a')},
                      {"nouveau_mdp_hash_hex", "cd"}},
                     400,
                     "Requête de connexion refusée : champ de plus de 256 caractères."},
        CasConnexion{"inconnu",
                     {{"identifiant", "personne"}, {"pin_hash_hex", pin_alice}},
                     401,
                     "Identifiant introuvable sur l'appareil maître."},
        CasConnexion{
            "inactif",
            {{"identifiant", "zoe"}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}},
            403,
            "Ce compte collaborateur a été révoqué par le Propriétaire."},
        CasConnexion{"premier_acces_sans_secrets",
                     {{"identifiant", "paul"}, {"pin_hash_hex", pin_alice}, {"nouveau_sel_hex", "ab"}},
                     400,
                     "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ "
                     "caractères) et votre nouveau PIN à 6 chiffres."}),
    [](const auto& info) { return std::string(info.param.nom); });

// One call stores paul's new secrets, opens his session and uses up his invitation. api_rejoindre
// is not called beforehand, so the code goes from active straight to consommee; it is sent as "
// 111111 " and must be trimmed before the lookup.
TEST_F(Api, PremierAccesRemplaceLesSecretsEtMarqueLesComptes) {
    const auto reponse = api_login(etat,
                                   {{"identifiant", "paul"},
                                    {"pin_hash_hex", pin_alice},
                                    {"nouveau_sel_hex", "5e1"},
                                    {"nouveau_pin_hash_hex", "p1"},
                                    {"nouveau_mdp_hash_hex", "m1"},
                                    {"code_invite", " 111111 "}},
                                   essais::client);
    ASSERT_EQ(reponse.statut, 200) << reponse.corps;
    const json corps = corps_json(reponse);
    // Compared as a whole object, so a hash or salt slipping into the account sent to the phone
    // would fail. premier_acces is already false in this same reply.
    EXPECT_EQ(corps["compte"], json({{"actif", true},
                                     {"id", "c5"},
                                     {"identifiant", "paul"},
                                     {"nom_complet", "Nom paul"},
                                     {"premier_acces", false},
                                     {"role", "gestionnaire"}}));
    EXPECT_EQ(corps["structure"], json({{"nomOrganisme", "SCI Les Palmiers"}}));
    // Replacing secrets does not count as a data change: the revision stays at its starting value
    // of 1.
    EXPECT_EQ(corps["revision"], 1);
    EXPECT_EQ(etat.comptes[4]["pin_hash_hex"], "p1");
    EXPECT_EQ(etat.comptes[4]["mot_de_passe_hash_hex"], "m1");
    EXPECT_EQ(etat.comptes[4]["sel_hex"], "5e1");
    EXPECT_TRUE(etat.comptes_modifies);
    EXPECT_EQ(etat.invitations[0]["statut"], "consommee");
    EXPECT_TRUE(etat.invitations_modifiees);
}

TEST_F(Api, SessionCreeeAvecUnJetonAleatoireDontSeulLeCondensatEstGarde) {
    const std::string long_label(100, 'x');
    const auto reponse = api_login(etat,
                                   {{"identifiant", "gerard"},
                                    {"pin_hash_hex", pin_alice},
                                    {"mot_de_passe_hash_hex", mdp_alice},
                                    {"device_label", "Téléphone " + long_label}},
                                   essais::client);
    const std::string jeton = corps_json(reponse)["token"];
    EXPECT_EQ(jeton.size(), 64u);
    EXPECT_EQ(jeton.find_first_not_of("0123456789abcdef"), std::string::npos);
    // This second sign-in also creates the session read below as sessions[1], whose label is the
    // default one.
    EXPECT_NE(jeton, connecter("gerard"));
    // Taken after the second sign-in: adding a session can move or replace the array and leave an
    // earlier reference dangling.
    const json& session = etat.sessions[0];
    // The label is cut to 80 characters, not bytes: "Téléphone " counts 10 characters (12 bytes in
    // UTF-8), leaving room for 70 of the 100 x. expire_le_ms is the start plus 86400000 ms, the 24
    // hours of duree_max_session_ms. Comparing the whole object would also catch a field holding
    // the token itself.
    EXPECT_EQ(session, json({{"token_sha256", sha256_hex(jeton)},
                             {"compte_id", "c3"},
                             {"identifiant", "gerard"},
                             {"nom_complet", "Nom gerard"},
                             {"role", "gestionnaire"},
                             {"device_label", "Téléphone " + std::string(70, 'x')},
                             {"cree_le_ms", essais::instant_depart},
                             {"derniere_activite_ms", essais::instant_depart},
                             {"expire_le_ms", essais::instant_depart + 86400000},
                             {"revoquee", false}}));
    EXPECT_EQ(etat.sessions[1]["device_label"], "Appareil collaborateur");
    // Searches the file for the clear token, since the digest in memory says nothing about what
    // reached the disk.
    EXPECT_EQ(essais::lire_texte(etat.fichier_etat).find(jeton), std::string::npos);
}

// Walks through the limit per identifier and address. The 8 + 5 = 13 failures fall within 10
// minutes but stay under the 20 of echecs_par_compte, so the account-wide limit plays no part.
TEST_F(Api, EchecsRepetesRalentissentLIdentifiant) {
    const json faux = {{"identifiant", "alice"}, {"pin_hash_hex", "0"}};
    const json bon = {
        {"identifiant", "alice"}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}};
    // Failures more than a minute apart never add up.
    for (int i = 0; i < 8; ++i, essai.maintenant += 61000)
        EXPECT_EQ(api_login(etat, faux, essais::client).statut, 401);
    // The clock stands 61 seconds after the last spaced failure, so the window is empty again. The
    // fifth failure here still answers 401; the block it starts shows on the next attempt, even
    // with the right secrets.
    for (int i = 0; i < echecs_avant_blocage; ++i)
        EXPECT_EQ(api_login(etat, faux, essais::client).statut, 401);
    const auto refus = api_login(etat, bon, essais::client);
    attendre_erreur(refus, 429,
                    "Trop de tentatives de connexion pour cet identifiant. Réessayez dans 30 secondes.");
    EXPECT_EQ(
        api_login(
            etat,
            {{"identifiant", "gerard"}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}},
            essais::client)
            .statut,
        200);
    // Lands exactly on bloque_jusqu_a_ms; connexion_bloquee compares with a strict >, so the block
    // has just ended.
    essai.maintenant += duree_blocage_ms;
    EXPECT_EQ(api_login(etat, bon, essais::client).statut, 200);
}

TEST_F(Api, EchecsComptesParAdresseNeBloquentPasLeTitulaire) {
    const json faux = {{"identifiant", "alice"}, {"pin_hash_hex", "0"}};
    const json bon = {
        {"identifiant", "alice"}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}};
    // 15 tries pass the limit of 5 for one address, yet remain below the 20 failures that would
    // block the account from any address and spoil the last check.
    for (int i = 0; i < 3 * echecs_avant_blocage; ++i) api_login(etat, faux, "192.168.1.66");
    EXPECT_EQ(api_login(etat, bon, "192.168.1.66").statut, 429);
    EXPECT_EQ(api_login(etat, bon, "192.168.1.20").statut, 200);
}

TEST_F(Api, CodesDInvitationFauxLimitesParAdresseEtEnTout) {
    const std::string message = "Trop de tentatives de code d'invitation. Réessayez dans 1 minute.";
    const auto essayer = [&](const std::string& code, const std::string& adresse) {
        return api_rejoindre(etat, {{"code", code}}, adresse);
    };
    for (std::size_t i = 0; i < echecs_invitation_par_adresse; ++i) {
        EXPECT_EQ(essayer(std::to_string(100000 + i), "10.0.0.2").statut, 404);
    }
    // Once refused, even the right code waits: otherwise the limit would tell nothing.
    attendre_erreur(essayer("111111", "10.0.0.2"), 429, message);
    // The right code, refused for the limit, must not have been reserved on the way.
    EXPECT_EQ(etat.invitations[0]["statut"], "active");
    EXPECT_EQ(essayer("111111", "10.0.0.3").statut, 200);
    // One full window later the failures sit exactly on the limit, which oublier_avant drops as
    // well. The wrong code sent next is the first failure of the new window.
    essai.maintenant += fenetre_invitation_ms;
    EXPECT_EQ(essayer("999999", "10.0.0.2").statut, 404);

    // Many addresses together: past the overall limit every address waits, then all may try again.
    for (std::size_t i = 0; i < echecs_invitation_tous - 1; ++i) {
        // 29 addresses fail once each; with the failure just before the loop that makes 30, though
        // no address is near its own limit of 5.
        EXPECT_EQ(essayer("999999", "10.0.1." + std::to_string(i)).statut, 404);
    }
    // A first try from a new address, with a code that exists: only the overall limit can refuse
    // it.
    attendre_erreur(essayer("555555", "10.0.2.1"), 429, message);
    essai.maintenant += fenetre_invitation_ms;
    EXPECT_EQ(essayer("555555", "10.0.2.1").statut, 200);
    // This failure makes noter_echec_invitation sweep out the addresses whose times have expired,
    // leaving one address in the map.
    EXPECT_EQ(essayer("999999", "10.0.2.1").statut, 404);
    EXPECT_EQ(etat.echecs_invitation.size(), 1u);  // past failures are forgotten
}

TEST_F(Api, ConnexionEcarteLesSessionsPerimeesEtGardeLesDixDernieres) {
    std::vector<std::string> jetons;
    // These 50 sign-ins happen at one instant, so age cannot remove a session: only
    // max_sessions_par_compte does. With gerard's session that leaves 10 + 1 = 11.
    for (int i = 0; i < 50; ++i) jetons.push_back(connecter("alice"));
    connecter("gerard");
    EXPECT_EQ(etat.sessions.size(), max_sessions_par_compte + 1);
    EXPECT_EQ(api_snapshot(etat, jetons.back()).statut, 200);
    // Dropped to make room, the first session leaves no record behind, so the reply says unknown
    // rather than revoked.
    attendre_erreur(api_snapshot(etat, jetons.front()), 401, "Session inconnue ou expirée.");

    // Idle past 5 minutes, or past 24 hours: gone at the next sign-in, whoever signs in.
    essai.maintenant += 300001;
    // At 300001 ms idle, one past the 300000 allowed, the sessions of alice and gerard are pruned
    // by a sign-in to a third account, and bob's alone is left.
    connecter("bob");
    EXPECT_EQ(etat.sessions.size(), 1u);
    EXPECT_EQ(etat.sessions[0]["identifiant"], "bob");
}

TEST_F(Api, AuthentificationRefuseChaqueCasAvecSonMessage) {
    attendre_erreur(api_snapshot(etat, ""), 401, "Jeton de session manquant.");
    attendre_erreur(api_snapshot(etat, std::string(64, 'f')), 401, "Session inconnue ou expirée.");

    const std::string fermee = connecter("alice");
    // Logging out flags the session and keeps its record, which is why the next call can answer
    // revoked and not unknown.
    api_logout(etat, fermee);
    attendre_erreur(api_snapshot(etat, fermee), 401, "Session révoquée par le Propriétaire.");

    const std::string vieille = connecter("alice");
    // Used every 4 minutes, it outlives the 5-minute idle limit but not the 24 hours.
    for (int minute = 4; minute < 24 * 60; minute += 4) {
        // Counted from instant_depart, when this session was opened. The last use is at minute
        // 1436, the largest multiple of 4 below 1440.
        essai.maintenant = essais::instant_depart + minute * 60000LL;
        // An accepted snapshot renews derniere_activite_ms; without that, the read at minute 8
        // would already find the session 8 minutes idle.
        ASSERT_EQ(api_snapshot(etat, vieille).statut, 200) << minute;
    }
    // One millisecond after the 24 hours, but only 4 minutes after the last use: idle time is
    // within its limit, so age alone explains the refusal.
    essai.maintenant = essais::instant_depart + 86400001;
    attendre_erreur(api_snapshot(etat, vieille), 401,
                    "Session expirée (durée maximale de 24 heures atteinte).");

    const std::string oisive = connecter("alice");
    essai.maintenant += 300001;
    // The refusal for idleness also revokes the session, so the same token gets a different
    // message on the second try.
    attendre_erreur(api_snapshot(etat, oisive), 401, "Session expirée après 5 minutes d'inactivité.");
    attendre_erreur(api_snapshot(etat, oisive), 401, "Session révoquée par le Propriétaire.");

    const std::string sans_compte = connecter("gerard");
    // Index 2 is gerard. His session stays in place without an account behind it, and bob keeps
    // index 1 for the step below.
    etat.comptes.erase(2);
    attendre_erreur(api_snapshot(etat, sans_compte), 401, "Compte collaborateur introuvable.");

    const std::string desactive = connecter("bob");
    etat.comptes[1]["actif"] = false;
    attendre_erreur(api_snapshot(etat, desactive), 401, "Ce compte a été révoqué par le Propriétaire.");
    // Reactivating the account does not bring the session back: the refusal above has revoked it.
    etat.comptes[1]["actif"] = true;
    attendre_erreur(api_snapshot(etat, desactive), 401, "Session révoquée par le Propriétaire.");
}

// bob has the Lecteur role, refused for mutations, yet he receives the complete tables, tombstones
// and structure. gerard then reads the effect of his own deletion.
TEST_F(Api, LectureDuSnapshotPourChaqueRole) {
    const auto reponse = api_snapshot(etat, connecter("bob"));
    ASSERT_EQ(reponse.statut, 200);
    const json corps = corps_json(reponse);
    EXPECT_EQ(corps["ok"], true);
    EXPECT_EQ(corps["compte"]["identifiant"], "bob");
    EXPECT_FALSE(corps["compte"].contains("pin_hash_hex"));
    EXPECT_EQ(corps["tables"], etat.tables);
    EXPECT_EQ(corps["tombstones"], etat.tombstones);
    EXPECT_EQ(corps["structure"], etat.structure);
    EXPECT_EQ(corps["revision"], etat.revision);

    // A change shows in the very next read.
    const std::string gerard = connecter("gerard");
    api_mutate(etat, gerard,
               {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", "d"}, {"id", "b2"}});
    const json apres = corps_json(api_snapshot(etat, gerard));
    EXPECT_EQ(apres["tables"]["biens_immobiliers"].size(), 1u);
    EXPECT_EQ(apres["tombstones"], etat.tombstones);
    EXPECT_EQ(apres["compte"]["identifiant"], "gerard");
}

// A mutation that must be refused, with the account that sends it: bob is Lecteur, alice
// Opérateur, gerard Gestionnaire.
struct CasRefusMutation {
    const char* nom;
    const char* qui;
    json corps;
    int statut;
    std::string message;
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasRefusMutation& cas, std::ostream* sortie) { *sortie << cas.nom; }

class ApiMutationRefusee : public Api, public ::testing::WithParamInterface<CasRefusMutation> {};

TEST_P(ApiMutationRefusee, NeChangeRien) {
    const auto& cas = GetParam();
    // Signing in comes before the copies: it changes the state too, and only the mutation's effect
    // is being measured.
    const std::string jeton = connecter(cas.qui);
    const json avant = etat.tables;
    const auto revision = etat.revision;
    attendre_erreur(api_mutate(etat, jeton, cas.corps), cas.statut, cas.message);
    EXPECT_EQ(etat.tables, avant);
    EXPECT_EQ(etat.revision, revision);
    EXPECT_TRUE(etat.mutations.empty());
    // A refused op_uuid must not be remembered, or a corrected request under the same one would be
    // answered as already applied.
    EXPECT_TRUE(etat.operations_appliquees.empty());
}

// A valid record whose id is not in the fixture's table, so accepting it adds a row. In the
// refusal cases that send it, the cause lies elsewhere in the request.
const json fiche = {{"id", "b3"}, {"designation", "Local"}};
// 9007199254740991 is 2^53 - 1: up to there a double, the number type of JavaScript, holds
// integers exactly.
const std::string version_invalide =
    "Version de base invalide : un nombre entier de 0 à 9007199254740991 est attendu.";

// Lengths are tested just past their edge, 201 bytes against 200, and the base version at 2^53
// against a maximum of 2^53 - 1. Wrong types are refused, not converted: a numeric op_uuid counts
// as missing, a record sent as text as absent, and an id of 3 as no id. A base version may be
// neither "3", 5.5 nor -1. The large record carries 300 * 1024 characters of notes against a limit
// of 256 Ko. bob gets 403 for his role, although alice may send upserts.
INSTANTIATE_TEST_SUITE_P(
    Cas, ApiMutationRefusee,
    ::testing::Values(
        CasRefusMutation{"lecteur",
                         "bob",
                         {{"type", "upsert"}, {"table", "t"}, {"op_uuid", "o"}, {"record", fiche}},
                         403,
                         "Rôle Lecteur : accès strictement en lecture seule."},
        CasRefusMutation{"operateur_supprime",
                         "alice",
                         {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", "o"}, {"id", "b1"}},
                         403,
                         "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
        CasRefusMutation{"sans_table",
                         "alice",
                         {{"type", "upsert"}, {"op_uuid", "o"}, {"record", fiche}},
                         400,
                         "Paramètres de mutation incomplets (table/op_uuid)."},
        CasRefusMutation{"op_non_texte",
                         "alice",
                         {{"type", "upsert"}, {"table", "t"}, {"op_uuid", 5}, {"record", fiche}},
                         400,
                         "Paramètres de mutation incomplets (table/op_uuid)."},
        CasRefusMutation{"type_inconnu",
                         "alice",
                         {{"type", "patch"}, {"table", "t"}, {"op_uuid", "o"}, {"record", fiche}},
                         400,
                         "Type de mutation inconnu."},
        CasRefusMutation{"suppression_sans_id",
                         "gerard",
                         {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", "o"}},
                         400,
                         "Identifiant à supprimer manquant."},
        CasRefusMutation{
            "sans_enregistrement",
            "alice",
            {{"type", "upsert"}, {"table", "biens_immobiliers"}, {"op_uuid", "o"}, {"record", "b3"}},
            400,
            "Enregistrement manquant."},
        CasRefusMutation{
            "enregistrement_sans_id",
            "alice",
            {{"type", "upsert"}, {"table", "biens_immobiliers"}, {"op_uuid", "o"}, {"record", {{"id", 3}}}},
            400,
            "Identifiant d'enregistrement manquant."},
        CasRefusMutation{"table_inconnue",
                         "gerard",
                         {{"type", "upsert"}, {"table", "loyers"}, {"op_uuid", "o"}, {"record", fiche}},
                         400,
                         "Table inconnue sur l'appareil maître."},
        CasRefusMutation{"suppression_table_inconnue",
                         "gerard",
                         {{"type", "delete"}, {"table", "absente"}, {"op_uuid", "o"}, {"id", "z"}},
                         400,
                         "Table inconnue sur l'appareil maître."},
        CasRefusMutation{"fiche_de_300_ko",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"record", {{"id", "b3"}, {"notes", std::string(300 * 1024, 'x')}}}},
                         413,
                         "Fiche trop volumineuse : 256 Ko au plus par modification."},
        CasRefusMutation{"version_au_dela_de_2_puissance_53",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"base_version", 9007199254740992LL},
                          {"record", fiche}},
                         400,
                         version_invalide},
        CasRefusMutation{"version_int64_max",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"base_version", 9223372036854775807LL},
                          {"record", {{"id", "b1"}}}},
                         400,
                         version_invalide},
        CasRefusMutation{"version_negative",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"base_version", -1},
                          {"record", {{"id", "b1"}}}},
                         400,
                         version_invalide},
        CasRefusMutation{"version_decimale",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"base_version", 5.5},
                          {"record", {{"id", "b1"}}}},
                         400,
                         version_invalide},
        // A catalogue record is flat: an object or a list in a field would reach the owner's screens.
        CasRefusMutation{
            "objet_dans_un_champ",
            "alice",
            {{"type", "upsert"},
             {"table", "biens_immobiliers"},
             {"op_uuid", "o"},
             {"record", {{"id", "b3"}, {"nom_locataire", {{"toString", 0}}}}}},
            400,
            "Valeur refusée pour le champ « nom_locataire » : un texte, un nombre, un booléen ou "
            "une valeur vide est attendu."},
        CasRefusMutation{
            "liste_dans_un_champ",
            "alice",
            {{"type", "upsert"},
             {"table", "biens_immobiliers"},
             {"op_uuid", "o"},
             {"record", {{"id", "b1"}, {"quantite_stock", json::array({1})}}}},
            400,
            "Valeur refusée pour le champ « quantite_stock » : un texte, un nombre, un booléen ou "
            "une valeur vide est attendu."},
        CasRefusMutation{"op_uuid_demesure",
                         "gerard",
                         {{"type", "delete"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", std::string(201, 'o')},
                          {"id", "b1"}},
                         400,
                         "Paramètre « op_uuid » trop long : 200 octets au plus."},
        CasRefusMutation{
            "table_demesuree",
            "alice",
            {{"type", "upsert"}, {"table", std::string(201, 't')}, {"op_uuid", "o"}, {"record", fiche}},
            400,
            "Paramètre « table » trop long : 200 octets au plus."},
        CasRefusMutation{"id_supprime_demesure",
                         "gerard",
                         {{"type", "delete"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"id", std::string(201, 'i')}},
                         400,
                         "Paramètre « id » trop long : 200 octets au plus."},
        CasRefusMutation{"id_de_fiche_demesure",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"record", {{"id", std::string(201, 'i')}}}},
                         400,
                         "Identifiant d'enregistrement trop long : 200 octets au plus."},
        CasRefusMutation{"nom_de_champ_demesure",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"record", {{"id", "b3"}, {std::string(201, 'c'), 1}}}},
                         400,
                         "Fiche refusée : nom de champ vide ou de plus de 200 octets."},
        CasRefusMutation{"version_texte",
                         "alice",
                         {{"type", "upsert"},
                          {"table", "biens_immobiliers"},
                          {"op_uuid", "o"},
                          {"base_version", "3"},
                          {"record", {{"id", "b1"}}}},
                         400,
                         version_invalide}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasVersion {
    const char* nom;
    std::string id;
    json base_version;  // null: absent
    bool force;
    std::int64_t version_attendue;  // 0: conflict
};
// Named in the test log instead of a byte dump.
void PrintTo(const CasVersion& cas, std::ostream* sortie) { *sortie << cas.nom; }

class ApiVersions : public Api, public ::testing::WithParamInterface<CasVersion> {};

TEST_P(ApiVersions, CalculeLaVersionOuRefuseLeConflit) {
    const auto& cas = GetParam();
    // est_formation is sent as true while the stored record is expected to hold false: the value
    // from the phone is not kept.
    json corps = {{"type", "upsert"},
                  {"table", "biens_immobiliers"},
                  {"op_uuid", "op-1"},
                  {"record", {{"id", cas.id}, {"designation", "Nouvelle"}, {"est_formation", true}}}};
    // A null stands for a field left out, so it is not copied: the server must see no base_version
    // at all.
    if (!cas.base_version.is_null()) corps["base_version"] = cas.base_version;
    if (cas.force) corps["force"] = true;
    const auto reponse = api_mutate(etat, connecter("alice"), corps);
    // A conflict sends back the stored record in current, leaves the revision at 1 and does not
    // touch the table.
    if (cas.version_attendue == 0) {
        EXPECT_EQ(reponse.statut, 409);
        EXPECT_EQ(corps_json(reponse),
                  json({{"ok", false},
                        {"conflit", true},
                        {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                        {"current", table("biens_immobiliers")[0]},
                        {"revision", 1}}));
        EXPECT_EQ(table("biens_immobiliers")[0]["designation"], "Villa");
        return;
    }
    ASSERT_EQ(reponse.statut, 200) << reponse.corps;
    // Finds the record by position: b1 is first, b2 is last of the fixture's two rows, and a new
    // b7 is appended, so it is last as well.
    const json stocke = etat.tables["biens_immobiliers"].back().value("id", "") == cas.id
                            ? etat.tables["biens_immobiliers"].back()
                            : etat.tables["biens_immobiliers"][0];
    EXPECT_EQ(stocke["version_enregistrement"], cas.version_attendue);
    EXPECT_EQ(stocke["op_uuid"], "op-1");
    EXPECT_EQ(stocke["est_formation"], false);
    EXPECT_EQ(stocke["modifie_le"], "2025-10-09T08:53:20.000Z");
    // b1 keeps its stored creation time; b2 and b7 receive the time of the change.
    EXPECT_EQ(stocke["cree_le"], cas.id == "b1" ? "2025-01-01T00:00:00.000Z" : "2025-10-09T08:53:20.000Z");
    EXPECT_EQ(corps_json(reponse), json({{"ok", true}, {"record", stocke}, {"revision", 2}}));
    // The queue holds the record as stored, not as sent, with the identifier as the account spells
    // it: Alice, though connecter was given alice.
    EXPECT_EQ(etat.mutations, json::array({{{"op_uuid", "op-1"},
                                            {"type", "upsert"},
                                            {"table", "biens_immobiliers"},
                                            {"record", stocke},
                                            {"utilisateur", "Alice"}}}));
}

// The results follow max(stored, base) + 1, with 5 as b1's stored version: no base gives 6 and
// base 7 gives 8. Base 3 is older than 5, hence a conflict unless forced, and forcing gives 6, not
// 4. The largest accepted base, 2^53 - 1, yields 2^53. b2 has no stored version, so base 1 gives
// 2. A record that does not exist yet starts at 1 and ignores its base of 9.
INSTANTIATE_TEST_SUITE_P(Cas, ApiVersions,
                         ::testing::Values(CasVersion{"base_ancienne", "b1", 3, false, 0},
                                           CasVersion{"base_ancienne_forcee", "b1", 3, true, 6},
                                           CasVersion{"base_plus_recente", "b1", 7, false, 8},
                                           CasVersion{"sans_base", "b1", nullptr, false, 6},
                                           CasVersion{"base_maximale", "b1", 9007199254740991LL, false,
                                                      9007199254740992LL},
                                           CasVersion{"sans_version_stockee", "b2", 1, false, 2},
                                           CasVersion{"nouvelle_fiche", "b7", 9, false, 1}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A stored version at or past the last exact one never lets a stale base through, and is never raised
// past it.
TEST_F(Api, VersionAuPlafondGardeLesConflits) {
    const std::string jeton = connecter("alice");
    // Options merged into the request, then the status and message expected. The two with only a
    // base are older than the stored version and get the conflict. A forced write, or one without
    // a base, passes that test and is stopped by the maximum instead.
    const std::pair<json, std::pair<int, std::string>> cas[] = {
        {{{"base_version", version_max - 1}},
         {409, "Conflit de version : cette fiche a été modifiée ailleurs."}},
        {{{"base_version", version_max}}, {409, "Conflit de version : cette fiche a été modifiée ailleurs."}},
        {{{"base_version", version_max}, {"force", true}},
         {409, "Cette fiche a atteint sa version maximale : modifiez-la sur l'appareil maître."}},
        {json::object(),
         {409, "Cette fiche a atteint sa version maximale : modifiez-la sur l'appareil maître."}}};
    // One above version_max, so that even a base of version_max is older than the stored version.
    etat.tables["biens_immobiliers"][0]["version_enregistrement"] = version_max + 1;
    const json avant = etat.tables;
    int n = 0;
    for (const auto& [options, attendu] : cas) {
        // A different op_uuid per case keeps the requests from being taken for repeats of one
        // another.
        json corps = {{"type", "upsert"},
                      {"table", "biens_immobiliers"},
                      {"op_uuid", "plafond-" + std::to_string(n++)},
                      {"record", {{"id", "b1"}, {"designation", "Écrasée"}}}};
        corps.update(options);
        const auto reponse = api_mutate(etat, jeton, corps);
        EXPECT_EQ(reponse.statut, attendu.first) << options;
        EXPECT_EQ(corps_json(reponse)["erreur"], attendu.second) << options;
    }
    EXPECT_EQ(etat.tables, avant);
    EXPECT_TRUE(etat.mutations.empty());
}

// A change the state file cannot hold is refused and left out: a restart would otherwise lose what the
// collaborator was told was saved. Both the direct write and the shared writer are covered.
TEST_F(Api, EtatImpossibleAEcrireNeConfirmeRien) {
    // Signed in while the file can still be written, so only the mutation meets the failure.
    const std::string jeton = connecter("gerard");
    const std::string fichier = etat.fichier_etat;
    std::ofstream(dossier.fichier("occupe")) << "un fichier, pas un dossier";
    const json corps = {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", "d-1"}, {"id", "b1"}};
    // Two ways to make writing fail: a path that runs through a regular file, for the direct
    // write, and a shared writer whose ecrire reports false.
    const std::function<void()> pannes[] = {
        [&] { etat.fichier_etat = dossier.fichier("occupe") + "/wifi_state.json"; },
        [&] {
            etat.ecrivain = std::make_shared<EcrivainEtat>();
            etat.ecrivain->ecrire = [](const std::string&, const std::string&) { return false; };
        }};
    for (const auto& panne : pannes) {
        panne();
        // Deleting b1 would touch the table, the tombstones and the revision; a failed write must
        // leave the three as they were.
        const json tables = etat.tables, tombstones = etat.tombstones;
        const auto revision = etat.revision;
        attendre_erreur(
            api_mutate(etat, jeton, corps), 503,
            "Modification non enregistrée : l'état du serveur ne peut pas être écrit sur le disque de "
            "l'appareil maître. Réessayez plus tard.");
        EXPECT_EQ(etat.tables, tables);
        EXPECT_EQ(etat.tombstones, tombstones);
        EXPECT_EQ(etat.revision, revision);
        EXPECT_TRUE(etat.mutations.empty());
        // If d-1 stayed noted, the later retry would be answered as idempotent and the deletion
        // lost.
        EXPECT_FALSE(operation_appliquee(etat, "d-1"));
        // Resets both the path and the writer, whichever failure was in use, so the next round and
        // the final retry start from a working state.
        etat.fichier_etat = fichier;
        etat.ecrivain.reset();
    }
    // Once the file can be written, the same change goes through, once.
    EXPECT_EQ(corps_json(api_mutate(etat, jeton, corps)).contains("idempotent"), false);
    // Reads the file, not the memory, to confirm that the deletion reached the disk once.
    EXPECT_EQ(json::parse(essais::lire_texte(fichier))["mutations"].size(), 1u);
}

// Guesses spread over many addresses still count against the account: past the limit nobody signs in to it
// (not even with the right secrets) until the window has passed.
TEST_F(Api, EchecsBornesParCompteToutesAdressesConfondues) {
    const json faux = {{"identifiant", "alice"}, {"pin_hash_hex", "0"}};
    const json bon = {
        {"identifiant", "alice"}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}};
    // 20 addresses fail once each, so none comes near the 5 failures of its own limit. The 20th
    // still answers 401, because the account is blocked only from then on.
    for (std::size_t i = 0; i < echecs_par_compte; ++i)
        EXPECT_EQ(api_login(etat, faux, "10.1.0." + std::to_string(i)).statut, 401) << i;
    attendre_erreur(api_login(etat, bon, "10.2.0.1"), 429,
                    "Trop de tentatives de connexion pour ce compte. Réessayez dans quelques minutes.");
    EXPECT_EQ(
        api_login(
            etat,
            {{"identifiant", "gerard"}, {"pin_hash_hex", pin_alice}, {"mot_de_passe_hash_hex", mdp_alice}},
            "10.2.0.1")
            .statut,
        200);
    // The failures share one instant, so exactly one window later they leave together.
    essai.maintenant += fenetre_compte_ms;
    EXPECT_EQ(api_login(etat, bon, "10.2.0.1").statut, 200);
}

TEST_F(Api, OperationRepeteeAppliqueeUneSeuleFois) {
    const std::string jeton = connecter("alice");
    const json corps = {
        {"type", "upsert"}, {"table", "biens_immobiliers"}, {"op_uuid", "op-x"}, {"record", fiche}};
    ASSERT_EQ(api_mutate(etat, jeton, corps).statut, 200);
    EXPECT_EQ(table("biens_immobiliers").size(), 3u);
    // The same op_uuid with an unknown type: repeats are recognised before the type is checked, so
    // it gets the idempotent reply and not a 400.
    json autre = corps;
    autre["type"] = "inconnu";
    for (const json& repetee : {corps, autre}) {
        const auto reponse = api_mutate(etat, jeton, repetee);
        EXPECT_EQ(reponse.corps, R"({"idempotent":true,"ok":true,"revision":2})");
    }
    EXPECT_EQ(etat.mutations.size(), 1u);
}

TEST_F(Api, SuppressionPuisRetourDeLaFiche) {
    const std::string jeton = connecter("gerard");
    const auto suppression = api_mutate(
        etat, jeton, {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", "d1"}, {"id", "b2"}});
    EXPECT_EQ(suppression.corps, R"({"ok":true,"revision":2})");
    EXPECT_EQ(table("biens_immobiliers").size(), 1u);
    EXPECT_EQ(etat.tombstones.back(), json({{"table", "biens_immobiliers"},
                                            {"id", "b2"},
                                            {"deleted_at", "2025-10-09T08:53:20.000Z"},
                                            {"deleted_by", "gerard"}}));
    // A queued deletion carries the id alone, where an upsert carries the full record.
    EXPECT_EQ(etat.mutations.back(), json({{"op_uuid", "d1"},
                                           {"type", "delete"},
                                           {"table", "biens_immobiliers"},
                                           {"id", "b2"},
                                           {"utilisateur", "gerard"}}));
    // Deleting again replaces the marker rather than piling them up.
    api_mutate(etat, jeton,
               {{"type", "delete"}, {"table", "biens_immobiliers"}, {"op_uuid", "d2"}, {"id", "b2"}});
    // One marker from the fixture and one for b2; a second marker for b2 would make 3.
    EXPECT_EQ(etat.tombstones.size(), 2u);

    // Writing a record under a deleted id brings it back and must remove its marker, or a snapshot
    // would list b2 as both present and deleted.
    api_mutate(
        etat, jeton,
        {{"type", "upsert"}, {"table", "biens_immobiliers"}, {"op_uuid", "u1"}, {"record", {{"id", "b2"}}}});
    EXPECT_EQ(table("biens_immobiliers").size(), 2u);
    EXPECT_EQ(etat.tombstones.size(), 1u);
    for (const auto& t : etat.tombstones) EXPECT_NE(t.value("id", ""), "b2");
}

// A phone resends a change whose answer it lost, possibly weeks later and after a restart of the server.
TEST_F(Api, UnChangementRejoueEstReconnuQuatreVingtDixJoursMemeApresRedemarrage) {
    constexpr std::int64_t jour = 24LL * 60 * 60 * 1000;
    // As the phone sends it: with the time the change was queued.
    const json corps = {{"type", "upsert"},
                        {"table", "biens_immobiliers"},
                        {"op_uuid", "op-1"},
                        {"cree_le", texte_iso(essai.maintenant)},
                        {"record", fiche}};
    ASSERT_EQ(api_mutate(etat, connecter("alice"), corps).statut, 200);
    // Empties the queue of changes, so an entry found after the restart could come only from the
    // replay.
    tirer_mutations(etat);

    // A second state on the same folder stands for the restarted server: what it knows about op-1
    // comes from the state file through restaurer_etat.
    EtatEssai relance{dossier};
    relance.maintenant = essai.maintenant + 89 * jour;
    restaurer_etat(relance.etat);
    // The fixture's connecter works on the old state, so the new one needs its own sign-in. It is
    // called again after the clock jumps, since a session dies after 5 idle minutes.
    const auto connecter_relance = [&] {
        return corps_json(api_login(relance.etat,
                                    {{"identifiant", "alice"},
                                     {"pin_hash_hex", pin_alice},
                                     {"mot_de_passe_hash_hex", mdp_alice}},
                                    essais::client))
            .value("token", "");
    };
    const std::string jeton = connecter_relance();
    // The change is 89 days old, past the 85 days after which a new one is refused, yet it is
    // answered as idempotent: a known op_uuid is recognised before the age is judged.
    EXPECT_TRUE(corps_json(api_mutate(relance.etat, jeton, corps)).value("idempotent", false));
    EXPECT_TRUE(relance.etat.mutations.empty());

    // Past its span the op_uuid is forgotten, and a new change forgets it at once.
    relance.maintenant += 2 * jour;
    const json autre = {
        {"type", "upsert"}, {"table", "biens_immobiliers"}, {"op_uuid", "op-2"}, {"record", fiche}};
    ASSERT_EQ(api_mutate(relance.etat, connecter_relance(), autre).statut, 200);
    EXPECT_FALSE(operation_appliquee(relance.etat, "op-1"));
    EXPECT_TRUE(operation_appliquee(relance.etat, "op-2"));

    // The forgotten change, sent again, is refused for its age rather than applied a second time.
    const std::size_t en_file = relance.etat.mutations.size();
    // cree_le is now 91 days old. Changes are refused after 85 days and remembered for 90, so a
    // late replay is either recognised or too old, with 5 days of overlap.
    const auto rejeu = api_mutate(relance.etat, connecter_relance(), corps);
    EXPECT_EQ(rejeu.statut, 400);
    EXPECT_EQ(corps_json(rejeu).value("erreur", ""),
              "Modification mise en attente il y a plus de 85 jours : refusée, car elle a pu être déjà "
              "appliquée. Saisissez-la de nouveau si elle manque.");
    EXPECT_EQ(relance.etat.mutations.size(), en_file);
    EXPECT_FALSE(operation_appliquee(relance.etat, "op-1"));
}

TEST(MemoireOperations, BorneeEnTailleEtEnAgeSansDoublon) {
    MemoireOperations memoire;
    // The <= adds one more than the maximum, which pushes out the oldest, op-0, and nothing else.
    for (std::size_t i = 0; i <= max_operations_appliquees; ++i)
        memoire.noter("op-" + std::to_string(i), 1000);
    EXPECT_EQ(memoire.size(), max_operations_appliquees);
    EXPECT_FALSE(memoire.contient("op-0"));
    EXPECT_TRUE(memoire.contient("op-1"));
    EXPECT_FALSE(memoire.noter("op-1", 2000));  // already there: not noted twice
    EXPECT_EQ(memoire.size(), max_operations_appliquees);
    // The entries noted at 1000 are now one millisecond past their span and go. op-1 goes with
    // them, which shows that noting it again at 2000 did not renew its time: otherwise the size
    // would be 2.
    EXPECT_TRUE(memoire.noter("tard", 1000 + duree_memoire_operations_ms + 1));
    EXPECT_EQ(memoire.size(), 1u);
    // Taking back the last entry must also make contient forget it, or the op_uuid would still be
    // reported as applied.
    memoire.retirer_derniere();
    EXPECT_TRUE(memoire.empty());
    EXPECT_FALSE(memoire.contient("tard"));
}

TEST_F(Api, DeconnexionRevoqueEtEcritLeFichier) {
    const std::string jeton = connecter("alice");
    // Removed after the sign-in, so that finding the file again proves the logout wrote it.
    std::filesystem::remove(etat.fichier_etat);
    // An empty token matches no session, yet the file is written and the reply is the same as for
    // a real one.
    EXPECT_EQ(api_logout(etat, "").corps, R"({"ok":true})");
    EXPECT_TRUE(std::filesystem::exists(etat.fichier_etat));
    EXPECT_FALSE(etat.sessions[0]["revoquee"].get<bool>());
    EXPECT_EQ(api_logout(etat, jeton).corps, R"({"ok":true})");
    EXPECT_TRUE(etat.sessions[0]["revoquee"].get<bool>());
}

}  // namespace
}  // namespace vantro::lan
