// The browser window's platform layer on Windows: Edge or Chrome found through the registry and the usual
// folders, CreateProcessW with a command line quoted by the rules the browser reads it with, a file opened
// without sharing as the one-instance lock, and MessageBoxW.
#include "plateforme_navigateur.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>

#include "plateforme.h"

namespace fs = std::filesystem;

namespace vantro::plateforme {

namespace {

std::wstring large(const std::string& texte) { return chemin_utf8(texte).wstring(); }

std::optional<fs::path> depuis_app_paths(const wchar_t* exe) {
    const std::wstring cle = std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exe;
    for (HKEY racine : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t valeur[MAX_PATH * 2] = {};
        DWORD taille = sizeof valeur;
        if (RegGetValueW(racine, cle.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, valeur, &taille) !=
            ERROR_SUCCESS)
            continue;
        std::wstring chemin(valeur);
        // The value may be quoted.
        if (chemin.size() >= 2 && chemin.front() == L'"' && chemin.back() == L'"')
            chemin = chemin.substr(1, chemin.size() - 2);
        std::error_code ec;
        if (!chemin.empty() && fs::is_regular_file(fs::path(chemin), ec)) return fs::path(chemin);
    }
    return std::nullopt;
}

std::optional<fs::path> dans_dossiers_usuels(const wchar_t* sous_chemin) {
    for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
        const wchar_t* base = _wgetenv(variable);
        if (base == nullptr || *base == L'\0') continue;
        const fs::path chemin = fs::path(base) / sous_chemin;
        std::error_code ec;
        if (fs::is_regular_file(chemin, ec)) return chemin;
    }
    return std::nullopt;
}

// One argument quoted so that CommandLineToArgvW (the browser's own parser) gives it back unchanged.
void ajouter_argument(std::wstring& ligne, const std::wstring& argument) {
    if (!ligne.empty()) ligne += L' ';
    ligne += L'"';
    std::size_t barres = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++barres;
            continue;
        }
        if (c == L'"') {
            ligne.append(barres * 2 + 1, L'\\');
        } else {
            ligne.append(barres, L'\\');
        }
        barres = 0;
        ligne += c;
    }
    ligne.append(barres * 2, L'\\');
    ligne += L'"';
}

std::string description(DWORD code) {
    wchar_t* texte = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&texte), 0, nullptr);
    std::wstring message = texte ? texte : L"";
    if (texte) LocalFree(texte);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    if (message.empty()) return "erreur " + std::to_string(code);
    return texte_utf8(fs::path(message));
}

}  // namespace

std::optional<fs::path> trouver_navigateur() {
    if (const wchar_t* choisi = _wgetenv(L"VANTRO_NAVIGATEUR"); choisi && *choisi) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(choisi), ec)) return fs::path(choisi);
        return std::nullopt;
    }
    if (auto edge = depuis_app_paths(L"msedge.exe")) return edge;
    if (auto edge = dans_dossiers_usuels(L"Microsoft\\Edge\\Application\\msedge.exe")) return edge;
    if (auto chrome = depuis_app_paths(L"chrome.exe")) return chrome;
    if (auto chrome = dans_dossiers_usuels(L"Google\\Chrome\\Application\\chrome.exe")) return chrome;
    return std::nullopt;
}

ResultatLancement lancer_programme(const fs::path& programme, const std::vector<std::string>& arguments) {
    std::wstring ligne;
    ajouter_argument(ligne, programme.wstring());
    for (const auto& a : arguments) ajouter_argument(ligne, large(a));
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    PROCESS_INFORMATION info{};
    // No handle is inherited: the browser must not keep the host's sockets or lock file open.
    if (!CreateProcessW(programme.wstring().c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &demarrage, &info))
        return {std::nullopt, description(GetLastError())};
    CloseHandle(info.hThread);
    return {Processus{reinterpret_cast<long long>(info.hProcess)}, {}};
}

void attendre_fin(const Processus& processus) {
    const HANDLE poignee = reinterpret_cast<HANDLE>(processus.poignee);
    WaitForSingleObject(poignee, INFINITE);
    CloseHandle(poignee);
}

bool prendre_verrou_instance(const fs::path& fichier) {
    // Opened without sharing: a second host fails to open it while the first one lives; the system closes
    // the handle, and deletes the file, when the first one ends.
    const HANDLE poignee =
        CreateFileW(fichier.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return poignee != INVALID_HANDLE_VALUE;
}

void avertir_et_attendre(const std::string& titre, const std::string& texte) {
    MessageBoxW(nullptr, large(texte).c_str(), large(titre).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace vantro::plateforme
