#include "securite.h"

#include <array>
#include <stdexcept>

#include "plateforme.h"

namespace vantro::lan {
namespace {

std::string en_hex(const unsigned char* octets, std::size_t taille) {
    static constexpr char chiffres[] = "0123456789abcdef";
    std::string texte(taille * 2, '0');
    for (std::size_t i = 0; i < taille; ++i) {
        texte[2 * i] = chiffres[octets[i] >> 4];
        texte[2 * i + 1] = chiffres[octets[i] & 0x0f];
    }
    return texte;
}

}  // namespace

std::string nouveau_jeton() {
    std::array<unsigned char, 32> octets{};
    // Never fall back to a weaker source: a session token that can be guessed opens the owner's data.
    if (!plateforme::octets_aleatoires(octets.data(), octets.size())) {
        throw std::runtime_error("Source aléatoire du système indisponible");
    }
    return en_hex(octets.data(), octets.size());
}

std::string sha256_hex(std::string_view octets) {
    const auto condensat = plateforme::sha256(octets);
    return en_hex(condensat.data(), condensat.size());
}

bool egal_temps_constant(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Every byte is read whatever the first difference, so the time says nothing of where it lies.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace vantro::lan
