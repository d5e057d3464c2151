// VANTRO Logivo Pro: the desktop host. Builds the command registry and runs the window: the GTK window by
// default on Linux, the machine's browser in application mode with --navigateur (always on Windows).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "fenetre.h"
#include "lan/commandes_wifi.h"
#include "navigateur/mode_navigateur.h"
#include "pont/commandes_natives.h"

namespace {

// A variable that is set but empty counts as unset. A script that cannot be read throws, and
// `main` turns that into a message and exit code 1, so a test run does not go on without its
// script.
vantro::fenetre::Options options_depuis_environnement() {
    vantro::fenetre::Options options;
    if (const char* chemin = std::getenv("VANTRO_SCRIPT_TEST"); chemin && *chemin) {
        std::ifstream f(chemin, std::ios::binary);
        if (!f) throw vantro::fenetre::ErreurDemarrage(std::string("script de test illisible : ") + chemin);
        std::ostringstream s;
        s << f.rdbuf();
        options.script_test = s.str();
    }
    // Text that is not a number reads as 0 and is raised to 1, as are negative values: `abc` and
    // `-5` give one second, `30` gives thirty.
    if (const char* delai = std::getenv("VANTRO_DELAI_TEST"); delai && *delai)
        options.delai_test_secondes = std::max(1, std::atoi(delai));
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        vantro::RegistreCommandes registre;
        vantro::enregistrer_commandes_natives(registre);
        // The registry and this reference to the runtime live until the window or browser mode
        // returns, as both are run from inside this block.
        auto wifi = vantro::lan::creer_runtime();
        vantro::lan::enregistrer_commandes_wifi(registre, wifi);

        bool navigateur = false;
        vantro::navigateur::Options options_navigateur;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--navigateur") == 0) navigateur = true;
            // Implies browser mode, so this option works alone; one assignment sets both flags.
            if (std::strcmp(argv[i], "--sans-navigateur") == 0)
                navigateur = options_navigateur.sans_navigateur = true;
        }
        if (navigateur) return vantro::navigateur::executer(registre, options_navigateur);
        // The environment is read only on this path: the test variables have no effect, and cannot
        // fail the start, in browser mode.
        return vantro::fenetre::executer(argc, argv, registre, options_depuis_environnement());
    } catch (const std::exception& e) {
        std::cerr << "Erreur au démarrage de l'application VANTRO : " << e.what() << std::endl;
        return 1;
    }
}
