// The platform layer on Windows: known folders, ShellExecuteW, wide-character paths, file replacement.
#include "plateforme.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: these build on its types.
#include <bcrypt.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
// _heapmin
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vantro::plateforme {

namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call, given no buffer, only answers the
// length, and the second fills a string of that size. The length is passed explicitly, so the view
// needs no final zero and the result counts none. With flags 0, malformed bytes become replacement
// characters instead of an error.
std::wstring large(std::string_view texte) {
    // The API treats a zero length as an error, so empty text is answered before the call.
    if (texte.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0);
    std::wstring sortie(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), sortie.data(), n);
    return sortie;
}

// The reverse of large, with the same two passes. The size must be asked for, since one wchar_t
// can need several bytes: "é" is one unit in and two bytes out.
std::string etroit(std::wstring_view texte) {
    if (texte.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string sortie(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), sortie.data(), n,
                            nullptr, nullptr);
    return sortie;
}

// An unset variable and an empty one both answer nullopt. An empty path would otherwise turn the
// callers' joins into relative folders such as plain "Documents".
std::optional<fs::path> variable(const wchar_t* nom) {
    const wchar_t* v = _wgetenv(nom);
    if (v == nullptr || *v == L'\0') return std::nullopt;
    return fs::path(v);
}

std::optional<fs::path> dossier_connu(REFKNOWNFOLDERID id) {
    PWSTR chemin = nullptr;
    std::optional<fs::path> resultat;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &chemin)) && chemin != nullptr)
        resultat = fs::path(chemin);
    // The shell allocated this buffer and leaves it to the caller to free, even when the call
    // failed. By now the path holds its own copy, and CoTaskMemFree accepts null.
    CoTaskMemFree(chemin);
    return resultat;
}

// The error_code overload keeps a failed lookup from throwing, so callers get a path to fall back
// on.
fs::path dossier_temporaire() {
    std::error_code ec;
    auto p = fs::temp_directory_path(ec);
    return ec ? fs::path(L"C:\\Windows\\Temp") : p;
}

// The system's own text for a Windows error code, in UTF-8, without its trailing line end.
std::string description_systeme(DWORD code) {
    wchar_t* tampon = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text and stores its address in tampon, hence
    // the cast of a pointer to a pointer and the LocalFree below. IGNORE_INSERTS leaves marks such
    // as %1 alone, as no values are supplied for them.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
    std::wstring texte = n > 0 && tampon ? std::wstring(tampon, n) : std::wstring();
    LocalFree(tampon);
    while (!texte.empty() && (texte.back() == L'\n' || texte.back() == L'\r' || texte.back() == L' '))
        texte.pop_back();
    // A code without a system text still gives a message that carries its number.
    return texte.empty() ? "Erreur système " + std::to_string(code) : etroit(texte);
}

}  // namespace

// Takes a C errno value such as EINVAL, not a Windows error code; those go through
// description_systeme.
std::string description_erreur(int code) { return std::strerror(code); }

std::string texte_utf8(const fs::path& chemin) { return etroit(chemin.native()); }

fs::path chemin_utf8(std::string_view texte) { return fs::path(large(texte)); }

// Tries the known folder, which follows a Documents folder the user has moved, then the profile's
// usual subfolder, then the temporary folder, so there is an answer even when both lookups fail.
fs::path dossier_documents() {
    if (auto d = dossier_connu(FOLDERID_Documents)) return *d;
    if (auto u = variable(L"USERPROFILE")) return *u / L"Documents";
    return dossier_temporaire();
}

// Answers nullopt when neither source knows the folder, which lets a caller tell a real user
// folder from the temporary one that dossier_donnees_locales substitutes.
std::optional<fs::path> dossier_donnees_utilisateur() {
    if (auto d = dossier_connu(FOLDERID_LocalAppData)) return *d / L"VANTRO";
    if (auto l = variable(L"LOCALAPPDATA")) return *l / L"VANTRO";
    return std::nullopt;
}

fs::path dossier_donnees_locales() {
    return dossier_donnees_utilisateur().value_or(dossier_temporaire() / L"VANTRO");
}

std::optional<std::string> ouvrir_externe(const std::string& cible) {
    // The shell may use COM for some targets; each calling thread initialises it for itself.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The target goes to the shell as one file or URL, never to a command interpreter's command line.
    const std::wstring large_cible = large(cible);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC makes the call finish its launch work before returning, which matters because COM
    // may be shut down on this thread just after. NO_UI suppresses the shell's own error box, as
    // the failure is answered as text.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    // The structure only borrows this pointer, so large_cible must live until ShellExecuteExW
    // returns.
    info.lpFile = large_cible.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool ok = ShellExecuteExW(&info) != FALSE;
    // Read at once: CoUninitialize below may overwrite the thread's last error.
    const DWORD erreur = ok ? 0 : GetLastError();
    // S_FALSE, meaning COM was already initialised in this mode, also counts as success and needs
    // its matching call. A failure, such as a thread already in another mode, must not be
    // balanced.
    if (SUCCEEDED(com)) CoUninitialize();
    if (ok) return std::nullopt;
    return description_systeme(erreur);
}

// Writes contenu to a new file, closes it, then renames it over cible, so a reader finds the old
// content or the new but not a half-written file. Answers nullopt on success; a failure before the
// rename leaves cible untouched.
std::optional<std::string> ecrire_puis_remplacer(const fs::path& cible, std::string_view contenu,
                                                 const std::string& prefixe_temporaire,
                                                 OptionsEcriture options) {
    // One generator per thread, seeded on first use, so concurrent calls need no lock.
    static thread_local std::mt19937_64 alea{std::random_device{}()};
    // The temporary file sits in the destination's own folder because the final move is not
    // allowed to copy between volumes. A prefix ".plan.pdf" and the number 42 give
    // ".plan.pdf.42.tmp".
    const fs::path temporaire =
        cible.parent_path() / chemin_utf8(prefixe_temporaire + "." + std::to_string(alea()) + ".tmp");
    // CREATE_NEW never opens an existing file or follows a link left there. A private file needs nothing
    // more: the local data folder's ACL already admits its owner only.
    HANDLE h = CreateFileW(temporaire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    // Returns without deleting: nothing was created here, and a file already bearing that name
    // belongs to someone else.
    if (h == INVALID_HANDLE_VALUE) return description_systeme(GetLastError());
    (void)options.prive;
    DWORD erreur = 0;
    // WriteFile counts in a DWORD, so the content goes in slices of at most 1 GiB: 2.5 GiB is
    // asked for as 1, 1 and 0.5. The position advances by the bytes really written, and empty
    // content skips the loop, leaving an empty file.
    for (std::size_t ecrit = 0; erreur == 0 && ecrit < contenu.size();) {
        const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(contenu.size() - ecrit, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(h, contenu.data() + ecrit, morceau, &n, nullptr))
            erreur = GetLastError();
        else
            ecrit += n;
    }
    if (erreur == 0 && options.synchroniser && !FlushFileBuffers(h)) erreur = GetLastError();
    // The close must precede the move, because the file was opened without sharing and an open
    // handle would block the rename. It happens even after an error, and the first error is the
    // one kept.
    if (!CloseHandle(h) && erreur == 0) erreur = GetLastError();
    // Replacing a link renames over the link itself, never through it.
    if (erreur == 0 &&
        !MoveFileExW(temporaire.c_str(), cible.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        erreur = GetLastError();
    if (erreur == 0) return std::nullopt;
    // The error code is already saved, so this deletion cannot change what is reported.
    DeleteFileW(temporaire.c_str());
    return description_systeme(erreur);
}

// Creates the temporary file as ecrire_puis_remplacer does, but keeps it open so the content can
// arrive through several calls to ecrire before remplacer.
std::variant<std::unique_ptr<FichierProvisoire>, std::string> FichierProvisoire::creer(
    const fs::path& cible, const std::string& prefixe_temporaire, OptionsEcriture options) {
    static thread_local std::mt19937_64 alea{std::random_device{}()};
    fs::path temporaire =
        cible.parent_path() / chemin_utf8(prefixe_temporaire + "." + std::to_string(alea()) + ".tmp");
    // CREATE_NEW never opens an existing file or follows a link left there; a private file relies on the
    // folder's ACL, as in ecrire_puis_remplacer.
    HANDLE h = CreateFileW(temporaire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return description_systeme(GetLastError());
    // From here the object owns both the open handle and the temporary file.
    return std::unique_ptr<FichierProvisoire>(
        new FichierProvisoire(cible, std::move(temporaire), reinterpret_cast<std::intptr_t>(h), options));
}

// An object dropped before remplacer removes its temporary file; after remplacer the handle is
// already marked closed and this does nothing.
FichierProvisoire::~FichierProvisoire() { abandonner(); }

// Appends at the current end of the file. A failure is final: the temporary file is deleted, and
// later calls to ecrire or remplacer answer an invalid handle error.
std::optional<std::string> FichierProvisoire::ecrire(std::string_view octets) {
    if (poignee_ == ferme) return description_systeme(ERROR_INVALID_HANDLE);
    HANDLE h = reinterpret_cast<HANDLE>(poignee_);
    for (std::size_t ecrit = 0; ecrit < octets.size();) {
        const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size() - ecrit, 1u << 30));
        DWORD n = 0;
        // A write that succeeds with zero bytes would repeat forever, so it counts as a failure.
        // The last error may then be 0, which is why ERROR_WRITE_FAULT stands in for it.
        if (!WriteFile(h, octets.data() + ecrit, morceau, &n, nullptr) || n == 0) {
            // Saved before abandonner, whose own system calls may overwrite it.
            const DWORD e = GetLastError();
            abandonner();
            return description_systeme(e ? e : ERROR_WRITE_FAULT);
        }
        ecrit += n;
    }
    return std::nullopt;
}

std::optional<std::string> FichierProvisoire::remplacer() {
    if (poignee_ == ferme) return description_systeme(ERROR_INVALID_HANDLE);
    HANDLE h = reinterpret_cast<HANDLE>(poignee_);
    // Marked closed before anything can fail, so the destructor does not close the same handle
    // twice. From here this method alone deletes the temporary file on failure.
    poignee_ = ferme;
    DWORD erreur = 0;
    if (options_.synchroniser && !FlushFileBuffers(h)) erreur = GetLastError();
    if (!CloseHandle(h) && erreur == 0) erreur = GetLastError();
    if (erreur == 0 &&
        !MoveFileExW(temporaire_.c_str(), cible_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        erreur = GetLastError();
    if (erreur == 0) return std::nullopt;
    DeleteFileW(temporaire_.c_str());
    return description_systeme(erreur);
}

// May be called repeatedly. The handle is closed before the deletion because the file was opened
// without sharing, which also bars deleting it while open.
void FichierProvisoire::abandonner() {
    if (poignee_ == ferme) return;
    CloseHandle(reinterpret_cast<HANDLE>(poignee_));
    poignee_ = ferme;
    DeleteFileW(temporaire_.c_str());
}

bool noms_fichiers_windows() { return true; }

Deplacement deplacer_sans_remplacer(const fs::path& source, const fs::path& cible) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails rather than replace a file.
    if (MoveFileExW(source.c_str(), cible.c_str(), 0)) return Deplacement::fait;
    std::error_code erreur;
    // The cause is looked up after the move failed, so it reflects the destination at that moment.
    // If exists itself fails it answers false, and the result is echec.
    return fs::exists(cible, erreur) ? Deplacement::cible_existe : Deplacement::echec;
}

// On false the buffer must not be used. The null algorithm handle is what the system-preferred
// flag requires.
bool octets_aleatoires(unsigned char* octets, std::size_t taille) {
    // The system's preferred generator (CNG).
    return BCRYPT_SUCCESS(
        BCryptGenRandom(nullptr, octets, static_cast<ULONG>(taille), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

std::array<unsigned char, 32> sha256(std::string_view octets) {
    std::array<unsigned char, 32> condensat{};
    BCRYPT_ALG_HANDLE algorithme = nullptr;
    BCRYPT_HASH_HANDLE empreinte = nullptr;
    // The hash is created only if the provider opened. Both handles start null so that the cleanup
    // can tell which ones exist.
    bool ok = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithme, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
              BCRYPT_SUCCESS(BCryptCreateHash(algorithme, &empreinte, nullptr, 0, nullptr, 0, 0));
    // BCryptHashData takes at most a ULONG at a time.
    for (std::size_t fait = 0; ok && fait < octets.size();) {
        const auto morceau = static_cast<ULONG>(std::min<std::size_t>(octets.size() - fait, 1u << 30));
        ok = BCRYPT_SUCCESS(BCryptHashData(
            empreinte, reinterpret_cast<PUCHAR>(const_cast<char*>(octets.data() + fait)), morceau, 0));
        fait += morceau;
    }
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(empreinte, condensat.data(), condensat.size(), 0));
    // The hash goes before the provider it came from, and both go before the throw, so a failure
    // leaks neither. Throwing keeps the zero-filled array from passing for a digest.
    if (empreinte) BCryptDestroyHash(empreinte);
    if (algorithme) BCryptCloseAlgorithmProvider(algorithme, 0);
    if (!ok) throw std::runtime_error("SHA-256 indisponible");
    return condensat;
}

// Asks the C runtime to give unused heap memory back to the system.
void rendre_memoire_liberee() { _heapmin(); }

}  // namespace vantro::plateforme
