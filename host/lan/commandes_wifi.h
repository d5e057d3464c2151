// The six LAN commands, as the window's bridge and vantro-lan register them.
#pragma once

#include <memory>

#include "pont/commandes.h"
#include "runtime.h"

namespace vantro::lan {

std::shared_ptr<WifiRuntime> creer_runtime(OptionsRuntime options = options_depuis_environnement());

void enregistrer_commandes_wifi(vantro::RegistreCommandes& registre, std::shared_ptr<WifiRuntime> runtime);

}  // namespace vantro::lan
