// The LAN server's state file: where it lives, how it is written (whole, beside its target, then put in
// place) and how it is read back at start. The domain operations live in etat.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace vantro::lan {

struct EtatServeur;

// Writes a whole file beside its target then puts it in place, readable by its owner only (the platform
// layer's write-then-replace); false on failure.
bool ecrire_fichier_atomique(const std::string& chemin, const std::string& contenu);

// The one writer of the state file. A change hands over the new content under the state lock; the file is
// written outside it, and changes that wait together are covered by a single write of the latest content.
class EcrivainEtat {
  public:
    // Called with the state lock held; answers the number that `attendre` takes.
    std::uint64_t confier(std::string chemin, std::string contenu);
    std::uint64_t dernier_confie() const;
    // Returns once a write of content `numero` or of a later one has ended, with that write's success. The
    // caller holds no state lock, or holds it on purpose (the writing thread never takes it).
    bool attendre(std::uint64_t numero);

    std::function<bool(const std::string& chemin, const std::string& contenu)> ecrire =
        ecrire_fichier_atomique;

  private:
    mutable std::mutex verrou_;
    std::condition_variable ecriture_finie_;
    std::string chemin_, contenu_;
    std::uint64_t confie_ = 0, ecrit_ = 0;
    bool en_cours_ = false;
    bool reussi_ = true;
};

// The state file to use: the imposed one, else wifi_state.json in the user's local data folder; empty when
// the user has no such folder.
std::string chemin_fichier_etat(const EtatServeur& etat);

// Reads the state file back (at start, after the first snapshot). Also removes the temporary files of a
// write that a killed process left, and moves an unreadable state file aside (never over another file),
// saying so on standard error.
void restaurer_etat(EtatServeur& etat);

// Whole file replaced atomically, readable by its owner only; through the writer when there is one.
// Failures leave the memory state standing.
void ecrire_fichier_etat(const EtatServeur& etat);

// Writes the state file now (through the writer when there is one) and answers whether it holds the state;
// true when there is no state file to keep.
bool enregistrer_etat_maintenant(const EtatServeur& etat);

}  // namespace vantro::lan
