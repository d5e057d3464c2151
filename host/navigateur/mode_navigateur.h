// The application in the machine's Chromium-family browser, in application mode, served by the host itself
// on 127.0.0.1: the Windows window, and `vantro --navigateur` on Linux.
#pragma once

#include <string>
#include <vector>

#include "pont/commandes.h"

namespace vantro::navigateur {

struct Options {
    // Prints VANTRO_APP and VANTRO_ARGS, starts no browser, serves until the standard input closes.
    bool sans_navigateur = false;
};

// The arguments that give the page its fixed secure origin on the port of the day.
std::vector<std::string> arguments_origine(unsigned port);

// Runs the host for as long as its browser window lives; answers the process's exit code.
int executer(const RegistreCommandes& registre, const Options& options);

}  // namespace vantro::navigateur
