// How one LAN server runtime finds its state file, its reported address and its listening address.
#pragma once

#include <string>

namespace vantro::lan {

struct OptionsRuntime {
    std::string fichier_etat;  // empty: wifi_state.json in the user's local data folder
    std::string ip_lan;        // empty: found from the network interfaces
    std::string adresse_ecoute = "0.0.0.0";
    std::string dossier_dist = "../dist";  // files not embedded in the executable
};

// Options from VANTRO_LAN_ETAT, VANTRO_LAN_IP and VANTRO_LAN_ECOUTE when they are set.
OptionsRuntime options_depuis_environnement();

}  // namespace vantro::lan
