// VANTRO Logivo Pro: the desktop host. Builds the command registry and runs the window.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "fenetre.h"
#include "pont/commandes_natives.h"
#ifdef VANTRO_AVEC_LAN
#include "lan/commandes_wifi.h"
#endif

namespace {

vantro::fenetre::Options options_depuis_environnement() {
    vantro::fenetre::Options options;
    if (const char* chemin = std::getenv("VANTRO_SCRIPT_TEST"); chemin && *chemin) {
        std::ifstream f(chemin, std::ios::binary);
        if (!f) throw vantro::fenetre::ErreurDemarrage(std::string("script de test illisible : ") + chemin);
        std::ostringstream s;
        s << f.rdbuf();
        options.script_test = s.str();
    }
    if (const char* delai = std::getenv("VANTRO_DELAI_TEST"); delai && *delai)
        options.delai_test_secondes = std::max(1, std::atoi(delai));
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        vantro::RegistreCommandes registre;
        vantro::enregistrer_commandes_natives(registre);
#ifdef VANTRO_AVEC_LAN
        auto wifi = vantro::lan::creer_runtime();
        vantro::lan::enregistrer_commandes_wifi(registre, wifi);
#endif
        return vantro::fenetre::executer(argc, argv, registre, options_depuis_environnement());
    } catch (const std::exception& e) {
        std::cerr << "Erreur au démarrage de l'application VANTRO : " << e.what() << std::endl;
        return 1;
    }
}
