/*
 * Follows an attachment sent by a phone until the main device takes it: the request is authorised
 * against session, role and record, the type is recognised from the bytes, and the file waits in a
 * folder derived from the state. Most tests call the authorisation and the deposit directly, in
 * the order the route needs; the last two use the router, for the places held by responses and for
 * the checks on announced type and size. Time comes from the fixture's clock, which the rate test
 * moves by hand.
 */
#include "pieces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "commandes_wifi.h"
#include "outils.h"
#include "routeur.h"
#include "securite.h"

namespace vantro::lan {
namespace {

using essais::AvecEtat;
using essais::corps_json;

const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "photo";
const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "capture";
// The length of 16 is needed because the text contains zero bytes, at which a plain literal would
// end. The RIFF size field, 0x10 in little-endian order, counts what follows it: 8 bytes of
// `WEBPVP8 ` and 8 of filling.
const std::string webp = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(8, 'x');
const std::string pdf = "%PDF-1.7\n1 0 obj";

TEST(TypePiece, ParSesOctets) {
    // An unrecognised content gives an empty type. A signature has to be complete and open the
    // content: two bytes of JPEG are not enough, and `%PDF-` after `<html>` does not count. The
    // ELF literal is in two parts because its E would otherwise be read as a digit of `\x7F`.
    const std::pair<std::string, std::string_view> cas[] = {
        {jpeg, "image/jpeg"},
        {png, "image/png"},
        {std::string("RIFF\x10\0\0\0WEBP", 12), "image/webp"},
        {pdf, "application/pdf"},
        {std::string("MZ\x90\0", 4) + "programme.exe", ""},
        {"\x7F"
         "ELF\x02\x01",
         ""},
        {"RIFF\x10\0\0\0WAVE", ""},
        {"\xFF\xD8", ""},
        {"<html>%PDF-", ""},
        {"", ""},
    };
    for (const auto& [octets, attendu] : cas) EXPECT_EQ(type_piece(octets), attendu) << octets;
}

class Pieces : public AvecEtat {
  protected:
    // Leaves host, content type and body unset: the authorisation is called without the router,
    // and the bytes are handed to the deposit separately.
    Requete envoi(const std::string& jeton, const std::string& requete) {
        Requete r;
        r.methode = "POST";
        r.chemin = "/api/wifi/pieces";
        r.requete = requete;
        r.jeton = jeton;
        return r;
    }

    // The upload as the route runs it, on the example state.
    ReponseHttp deposer(const std::string& jeton, const std::string& octets,
                        const std::string& requete = "table=biens_immobiliers&id=b1&nom=etat-des-lieux.jpg") {
        // The result is either a refusal, returned before the bytes are looked at, or the JSON
        // description that the deposit completes. A bad session or record therefore wins over a
        // bad file.
        auto autorisation = autoriser_piece(etat, envoi(jeton, requete));
        if (auto* refus = std::get_if<ReponseHttp>(&autorisation)) return *refus;
        return deposer_piece(dossier_pieces(etat), std::get<json>(autorisation), octets);
    }
};

// Each refusal answers its status and French sentence, and leaves nothing in the folder.
TEST_F(Pieces, RefusEnTableEtRienNEstGarde) {
    const std::string alice = connecter("alice");
    const std::string bob = connecter("bob");
    struct Cas {
        const char* nom;
        std::string jeton;
        std::string requete;
        std::string octets;
        int statut;
        const char* message;
    };
    const std::string normale = "table=biens_immobiliers&id=b1&nom=a.jpg";
    // The first four rows fail on the request, the last three on the bytes. The 11 MiB content
    // opens with a valid JPEG signature, so its size is the sole reason to refuse it. An empty
    // content has no recognisable type either; its 400 shows that emptiness is tested before the
    // type.
    const Cas cas[] = {
        {"sans session", "", normale, jpeg, 401, "Jeton de session manquant."},
        {"lecteur", bob, normale, jpeg, 403, "Rôle Lecteur : accès strictement en lecture seule."},
        {"sans fiche", alice, "table=biens_immobiliers&nom=a.jpg", jpeg, 400,
         "Paramètres de pièce jointe incomplets (table/id)."},
        {"fiche inconnue", alice, "table=biens_immobiliers&id=b404", jpeg, 404,
         "Fiche introuvable sur l'appareil maître : pièce jointe non reçue."},
        {"exécutable renommé", alice, normale, std::string("MZ\x90\0", 4) + "programme", 415,
         "Type de fichier refusé : seuls les images JPEG, PNG, WebP et les PDF sont acceptés."},
        {"11 Mo", alice, normale, jpeg + std::string(11 * 1024 * 1024, 'x'), 413,
         "Pièce jointe trop volumineuse : 10 Mo au maximum par fichier."},
        {"vide", alice, normale, "", 400, "Pièce jointe vide : rien n'a été reçu."},
    };
    for (const auto& c : cas) {
        const auto reponse = deposer(c.jeton, c.octets, c.requete);
        EXPECT_EQ(reponse.statut, c.statut) << c.nom;
        EXPECT_EQ(corps_json(reponse), (json{{"ok", false}, {"erreur", c.message}})) << c.nom;
    }
    // Checked once after all the rows, so a file left by any of them would show here.
    EXPECT_EQ(pieces_en_attente(dossier_pieces(etat)), json::array());
}

TEST_F(Pieces, GardeChaqueTypeAccepteJusquAuTiragePuisLeRetire) {
    const std::string alice = connecter("alice");
    // Filled up to exactly `taille_max_piece`: the limit itself is accepted.
    const std::string dix_mo = jpeg + std::string(taille_max_piece - jpeg.size(), 'x');
    // All five go in under the same default `.jpg` name, so the types recorded for the PNG, WebP
    // and PDF contents can only come from their bytes.
    for (const auto* octets : {&jpeg, &png, &webp, &pdf, &dix_mo}) {
        const auto reponse = deposer(alice, *octets);
        // Stops here on a refusal, whose body has no `piece` to read below.
        ASSERT_EQ(reponse.statut, 200) << reponse.corps;
        const json piece = corps_json(reponse)["piece"];
        EXPECT_EQ(piece["sha256"], sha256_hex(*octets));
        EXPECT_EQ(piece["taille"], octets->size());
        EXPECT_EQ(piece["type"], std::string(type_piece(*octets)));
        EXPECT_EQ(piece["cible"], "biens_immobiliers:b1");
        // The name shown for the account, not the identifier `alice` used to log in.
        EXPECT_EQ(piece["ajoute_par"], "Alice");
        // Compares an optional with the bytes, so a file that cannot be found fails the test as
        // well.
        EXPECT_EQ(lire_piece(dossier_pieces(etat), piece["id"].get<std::string>()), *octets);
    }
    const json attente = pieces_en_attente(dossier_pieces(etat));
    ASSERT_EQ(attente.size(), 5u);
    retirer_piece(dossier_pieces(etat), attente[0]["id"].get<std::string>());
    EXPECT_EQ(pieces_en_attente(dossier_pieces(etat)).size(), 4u);
    // An id is 32 hexadecimal characters: nothing else names a file.
    EXPECT_FALSE(lire_piece(dossier_pieces(etat), "../wifi_state.json").has_value());
    // Right length, wrong alphabet: the length alone does not make an id valid.
    EXPECT_FALSE(lire_piece(dossier_pieces(etat), std::string(32, 'z')).has_value());
}

// All that waits for the main device is bounded: the upload that would pass the bound is refused and
// nothing is written; once the main device has taken a file, the room it held serves again. The folder is
// filled by a sparse file, which takes no disk.
TEST_F(Pieces, DossierDAttentePleinRefuseJusquAuTirage) {
    const std::string alice = connecter("alice");
    const auto dossier_attente = dossier_pieces(etat);
    // The filler is written before any deposit, so the test creates the folder itself.
    std::filesystem::create_directories(dossier_attente);
    const auto remplissage = dossier_attente / "remplissage.bin";
    // The temporary stream closes at the end of this statement, so the file exists and is no
    // longer open when it is resized.
    std::ofstream(remplissage, std::ios::binary).put('x');
    // Leaves exactly the 9 bytes of `jpeg`: the first deposit reaches the bound and is accepted,
    // the second would pass it.
    std::filesystem::resize_file(remplissage, taille_max_attente_pieces - jpeg.size());

    const auto juste = deposer(alice, jpeg);
    ASSERT_EQ(juste.statut, 200) << juste.corps;
    const auto refus = deposer(alice, jpeg);
    EXPECT_EQ(refus.statut, 507);
    EXPECT_EQ(corps_json(refus),
              (json{{"ok", false},
                    {"erreur",
                     "Trop de pièces jointes en attente sur l'appareil maître (500 Mo au total) : ouvrez "
                     "l'application sur l'appareil maître pour les recevoir, puis réessayez."}}));
    const json attente = pieces_en_attente(dossier_attente);
    // The filler weighs in the total but is not listed as an attachment, and the refused upload
    // has left no entry.
    ASSERT_EQ(attente.size(), 1u);

    retirer_piece(dossier_attente, attente[0]["id"].get<std::string>());
    EXPECT_EQ(deposer(alice, jpeg).statut, 200);
}

// Twenty a minute per account; the next is refused until the oldest leaves the window, and another
// account is not held back meanwhile.
TEST_F(Pieces, TropFrequentesRefuseesParCompte) {
    const std::string alice = connecter("alice");
    const std::string gerard = connecter("gerard");
    // With twenty uploads one second apart, the accepted ones stand at 0, 1000, up to 19000 ms,
    // and the clock ends at 20000.
    for (std::size_t i = 0; i < max_pieces_par_fenetre; ++i) {
        ASSERT_EQ(deposer(alice, jpeg).statut, 200) << i;
        essai.maintenant += 1000;
    }
    const auto refus = deposer(alice, jpeg);
    EXPECT_EQ(refus.statut, 429);
    EXPECT_EQ(corps_json(refus)["erreur"],
              "Trop de pièces jointes envoyées en une minute : réessayez dans un instant.");
    EXPECT_EQ(deposer(gerard, jpeg).statut, 200);
    // Adds 60000 - 20000 + 1 = 40001, which brings the clock to 60001: the upload at 0 has left
    // the window, the one at 1000 has not. Just one place is free, so the next success also shows
    // that the refused attempt was not counted.
    essai.maintenant += fenetre_pieces_ms - max_pieces_par_fenetre * 1000 + 1;
    EXPECT_EQ(deposer(alice, jpeg).statut, 200);
}

// A file is as large as a snapshot: while it is written it holds one of its account's places, so many slow
// readers of files cannot hold every connection. With all the places taken, the next one waits, then is
// told to come back; a place given back serves it again.
TEST_F(Pieces, UnFichierLuTientUnePlaceDeSonCompte) {
    const std::string alice = connecter("alice");
    const auto depot = deposer(alice, jpeg);
    ASSERT_EQ(depot.statut, 200) << depot.corps;
    auto runtime = creer_runtime({dossier.fichier("wifi_state.json"), "127.0.0.1", "127.0.0.1", ""});
    // The router needs a runtime, so the example state moves into one, and Alice's session with
    // it. The fixture's `etat` must not be used after this line.
    runtime->etat = std::move(etat);
    Requete lecture;
    lecture.methode = "GET";
    lecture.chemin = "/api/wifi/pieces/contenu";
    lecture.requete = "id=" + corps_json(depot)["piece"]["id"].get<std::string>();
    lecture.hote = "127.0.0.1:47820";
    lecture.jeton = alice;

    // Kept in a variable because the response itself holds the place; dropping it would free the
    // place at once.
    auto premiere = router(*runtime, lecture);
    ASSERT_EQ(premiere.statut, 200) << premiere.corps;
    EXPECT_EQ(premiere.corps, jpeg);
    ASSERT_FALSE(premiere.compte.empty());
    ASSERT_NE(premiere.place, nullptr);
    std::vector<std::shared_ptr<void>> tenues;
    // Starts at 1 since `premiere` already holds a place; the loop takes the remaining ones.
    for (int i = 1; i < max_reponses_par_compte; ++i)
        tenues.push_back(prendre_place_reponse(*runtime, premiere.compte));
    const auto refus = router(*runtime, lecture);
    EXPECT_EQ(refus.statut, 429);
    EXPECT_EQ(corps_json(refus)["erreur"],
              "Trop de lectures en cours pour ce compte. Réessayez dans quelques secondes.");
    // Overwriting the response gives back its place while `tenues` keeps the others, so exactly
    // one is free for the next reading.
    premiere = {};
    EXPECT_EQ(router(*runtime, lecture).statut, 200);
}

// The route: only the four kinds of body are taken, an announced body over 10 MiB is refused unread.
TEST(RoutePieces, TypeAnnonceEtTailleAnnonceeRefusesAvantToutTravail) {
    essais::DossierTemporaire dossier;
    auto runtime = creer_runtime({dossier.fichier("wifi_state.json"), "127.0.0.1", "127.0.0.1", ""});
    // No row has a session. That 415 and 413 come out instead of 401 shows that type and size are
    // judged first; the last row passes both and stops at the missing token.
    const std::tuple<std::string, bool, int, std::string> cas[] = {
        {"application/json", false, 415,
         "Type de contenu refusé : une pièce jointe s'envoie en image/jpeg, image/png, image/webp ou "
         "application/pdf."},
        {"text/plain", false, 415,
         "Type de contenu refusé : une pièce jointe s'envoie en image/jpeg, image/png, image/webp ou "
         "application/pdf."},
        {"image/jpeg", true, 413, "Pièce jointe trop volumineuse : 10 Mo au maximum par fichier."},
        {"image/jpeg", false, 401, "Jeton de session manquant."},
    };
    for (const auto& [type, trop_grand, statut, message] : cas) {
        Requete r;
        r.methode = "POST";
        r.chemin = "/api/wifi/pieces";
        r.hote = "127.0.0.1:47820";
        r.type_contenu = type;
        // The flag alone stands for the oversized body: the bytes given below are the small
        // `jpeg`, so the 413 does not depend on their length.
        r.corps_trop_grand = trop_grand;
        r.corps = jpeg;
        const auto reponse = router(*runtime, r);
        EXPECT_EQ(reponse.statut, statut) << type;
        EXPECT_EQ(corps_json(reponse)["erreur"], message) << type;
    }
}

}  // namespace
}  // namespace vantro::lan
