#include "securite.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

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
    if (RAND_bytes(octets.data(), static_cast<int>(octets.size())) != 1) {
        throw std::runtime_error("Source aléatoire du système indisponible");
    }
    return en_hex(octets.data(), octets.size());
}

std::string sha256_hex(std::string_view octets) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> condensat{};
    unsigned int taille = 0;
    if (EVP_Digest(octets.data(), octets.size(), condensat.data(), &taille, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 indisponible");
    }
    return en_hex(condensat.data(), taille);
}

bool egal_temps_constant(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vantro::lan
