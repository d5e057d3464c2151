// The Windows window: the machine's Edge (or Chrome) in application mode, served by the host (see
// navigateur/). A WebView2 window is kept as a later option in README.md.
#include "fenetre.h"
#include "navigateur/mode_navigateur.h"

namespace vantro::fenetre {

int executer(int&, char**&, RegistreCommandes& registre, const Options&) {
    return navigateur::executer(registre, navigateur::Options{});
}

}  // namespace vantro::fenetre
