#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on its types.
#include <shellapi.h>

#include <filesystem>
#include <iostream>

#include "console.h"
#include "plateforme.h"

namespace vantro::lan::console {
namespace {

// Ctrl+C, Ctrl+Break and closing the console stop the server as SIGINT and SIGTERM do elsewhere. The handler
// runs on its own thread while the main one may be blocked reading the input.
std::function<void()> arret_demande;

BOOL WINAPI arreter_sur_signal(DWORD) {
    if (arret_demande) arret_demande();
    ExitProcess(0);
}

}  // namespace

// The narrow argv of Windows is in the ANSI code page, which cannot hold every name.
std::vector<std::string> arguments_utf8(int, char**) {
    int nombre = 0;
    wchar_t** larges = CommandLineToArgvW(GetCommandLineW(), &nombre);
    std::vector<std::string> arguments;
    for (int i = 0; larges != nullptr && i < nombre; ++i)
        arguments.push_back(plateforme::texte_utf8(std::filesystem::path(larges[i])));
    LocalFree(larges);
    return arguments;
}

void preparer_processus() {}

void lire_commandes(const std::function<std::string(const std::string&)>& executer,
                    const std::function<void()>& arreter) {
    arret_demande = arreter;
    SetConsoleCtrlHandler(arreter_sur_signal, TRUE);
    for (std::string ligne; std::getline(std::cin, ligne);) {
        if (ligne.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << executer(ligne) << std::endl;
    }
}

}  // namespace vantro::lan::console
