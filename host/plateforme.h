// The platform layer: the few places where the host meets the operating system (folders, the opener, file
// replacement, path text). Everything else in the host is portable C++.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vantro::plateforme {

// The user's documents folder. Linux: $XDG_DOCUMENTS_DIR, else $HOME/Documents, else the temporary folder.
// Windows: the known folder Documents, else %USERPROFILE%\Documents, else the temporary folder.
std::filesystem::path dossier_documents();

// The application's local data folder. Linux: $XDG_DATA_HOME/VANTRO, else $HOME/.local/share/VANTRO, else the
// temporary folder's VANTRO. Windows: the known folder LocalAppData\VANTRO, else %LOCALAPPDATA%\VANTRO, else
// the temporary folder's VANTRO. Not created here.
std::filesystem::path dossier_donnees_locales();

// The same folder when the user has one (the environment names it), never the temporary folder's: files that
// must stay private to the user (the LAN server's sessions) are kept nowhere else.
std::optional<std::filesystem::path> dossier_donnees_utilisateur();

// Opens a file or a link with the desktop's program for it (xdg-open started with an argument vector;
// ShellExecuteW on Windows), never through a shell or command interpreter, and without waiting for it.
// Answers the system's description of a failure to start.
std::optional<std::string> ouvrir_externe(const std::string& cible);

// The system's description of an errno value.
std::string description_erreur(int code);

// A path as UTF-8 text, and back: the page speaks UTF-8 while Windows paths are wide strings, so a name
// such as "Zoé" must never pass through the narrow code page.
std::string texte_utf8(const std::filesystem::path& chemin);
std::filesystem::path chemin_utf8(std::string_view texte);

struct OptionsEcriture {
    bool prive = false;        // readable by its owner only (0600 here; Windows relies on the folder's ACL)
    bool synchroniser = true;  // flushed to the disk before it replaces the old file
};

// Writes `contenu` to a new file beside `cible` whose name starts with `prefixe_temporaire`, then puts it in
// place of `cible` in one step: a reader never sees half a file, a failed write keeps the previous one, and a
// link at the destination is replaced, never followed. Answers the system's description of a failure (the
// temporary file is then removed).
std::optional<std::string> ecrire_puis_remplacer(const std::filesystem::path& cible, std::string_view contenu,
                                                 const std::string& prefixe_temporaire,
                                                 OptionsEcriture options = {});

// A file written in several steps beside its destination, then put in its place in one step, as
// ecrire_puis_remplacer does for a content held whole: until `remplacer` succeeds the destination is left as
// it was. A failed step, `abandonner` or the end of the object removes the temporary file.
class FichierProvisoire {
  public:
    // Creates `<prefixe_temporaire>.<random>.tmp` beside `cible`; answers the system's description of a
    // failure.
    static std::variant<std::unique_ptr<FichierProvisoire>, std::string> creer(
        const std::filesystem::path& cible, const std::string& prefixe_temporaire,
        OptionsEcriture options = {});

    FichierProvisoire(const FichierProvisoire&) = delete;
    FichierProvisoire& operator=(const FichierProvisoire&) = delete;
    ~FichierProvisoire();

    // Appends the bytes; on a failure the temporary file is removed and no further step is possible.
    std::optional<std::string> ecrire(std::string_view octets);
    // Flushes, closes and renames onto the destination (a link there is replaced, never followed).
    std::optional<std::string> remplacer();
    void abandonner();

    const std::filesystem::path& temporaire() const { return temporaire_; }

  private:
    FichierProvisoire(std::filesystem::path cible, std::filesystem::path temporaire, std::intptr_t poignee,
                      OptionsEcriture options)
        : cible_(std::move(cible)),
          temporaire_(std::move(temporaire)),
          poignee_(poignee),
          options_(options) {}

    std::filesystem::path cible_;
    std::filesystem::path temporaire_;
    std::intptr_t poignee_;  // the descriptor (a HANDLE on Windows); ferme once closed
    OptionsEcriture options_;
    static constexpr std::intptr_t ferme = -1;
};

// True where the system itself drops a file name's trailing dots and spaces and opens a device instead of a
// file for some names (CON, NUL.pdf…): Windows. Names are then adjusted before they are used.
bool noms_fichiers_windows();

enum class Deplacement { fait, cible_existe, echec };

// Moves a file to a name that must not exist yet: an existing file there is never replaced.
Deplacement deplacer_sans_remplacer(const std::filesystem::path& source, const std::filesystem::path& cible);

// Fills `taille` bytes from the system's cryptographic random source (never a weaker one); false on failure.
bool octets_aleatoires(unsigned char* octets, std::size_t taille);

// SHA-256 of the bytes; throws std::runtime_error when the system cannot compute it.
std::array<unsigned char, 32> sha256(std::string_view octets);

// Gives the pages of freed memory back to the system (glibc keeps them in its heaps otherwise; the Windows
// C runtime's heap is compacted). Costs about a millisecond: for quiet moments after a burst.
void rendre_memoire_liberee();

}  // namespace vantro::plateforme
