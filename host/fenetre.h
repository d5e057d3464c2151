// The desktop window: a GTK window whose WebKit view shows the embedded page and carries its command calls.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "pont/commandes.h"

namespace vantro::fenetre {

struct Options {
    // Test-only script run in the page after it loads (VANTRO_SCRIPT_TEST); a normal start has none.
    std::optional<std::string> script_test;
    int delai_test_secondes = 120;
};

// Thrown when the window cannot be created (no display, for instance).
struct ErreurDemarrage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the window until it is closed; answers the process's exit code.
int executer(int& argc, char**& argv, RegistreCommandes& registre, const Options& options);

}  // namespace vantro::fenetre
