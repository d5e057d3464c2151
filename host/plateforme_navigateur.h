// The platform layer of the browser window: finding the machine's Chromium-family browser, starting it and
// waiting for it, holding the one-instance lock, and telling the user something when there is no console.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantro::plateforme {

// The browser that shows the application in its own window. VANTRO_NAVIGATEUR names it when set (tests,
// unusual installs). Windows: Edge through the registry's "App Paths", then its usual install folders, then
// Chrome the same way. Linux: Debian's chromium, then the other usual names in /usr/bin.
std::optional<std::filesystem::path> trouver_navigateur();

// A started program, to be waited for.
struct Processus {
    long long poignee = -1;  // process id on Linux, process handle on Windows
};

// Starts `programme` with an argument vector (never through a shell), inheriting none of the host's sockets
// or files. Answers the process or the system's description of the failure.
struct ResultatLancement {
    std::optional<Processus> processus;
    std::string erreur;
};
ResultatLancement lancer_programme(const std::filesystem::path& programme,
                                   const std::vector<std::string>& arguments);

// Waits until the process has ended.
void attendre_fin(const Processus& processus);

// Takes the lock that one running host holds on `fichier` for the whole of its life (released by the system
// when the process ends, however it ends). False when another process holds it.
bool prendre_verrou_instance(const std::filesystem::path& fichier);

// A message for the user: a dialog on Windows, where the application has no console, which returns once the
// user closed it; on Linux the standard error stream, then a wait until the standard input closes.
void avertir_et_attendre(const std::string& titre, const std::string& texte);

}  // namespace vantro::plateforme
