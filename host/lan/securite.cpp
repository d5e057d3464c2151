#include "securite.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: bcrypt.h builds on its types.
#include <bcrypt.h>
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

#include <algorithm>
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

#ifdef _WIN32

std::string nouveau_jeton() {
    std::array<unsigned char, 32> octets{};
    // The system's preferred generator (CNG); never a weaker fallback.
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, octets.data(), static_cast<ULONG>(octets.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        throw std::runtime_error("Source aléatoire du système indisponible");
    }
    return en_hex(octets.data(), octets.size());
}

std::string sha256_hex(std::string_view octets) {
    std::array<unsigned char, 32> condensat{};
    BCRYPT_ALG_HANDLE algorithme = nullptr;
    BCRYPT_HASH_HANDLE empreinte = nullptr;
    bool ok = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithme, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
              BCRYPT_SUCCESS(BCryptCreateHash(algorithme, &empreinte, nullptr, 0, nullptr, 0, 0));
    // BCryptHashData takes at most a ULONG at a time.
    for (std::size_t fait = 0; ok && fait < octets.size();) {
        const auto morceau = static_cast<ULONG>(std::min<std::size_t>(octets.size() - fait, 1u << 30));
        ok = BCRYPT_SUCCESS(BCryptHashData(
            empreinte, reinterpret_cast<PUCHAR>(const_cast<char*>(octets.data() + fait)), morceau, 0));
        fait += morceau;
    }
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(empreinte, condensat.data(), condensat.size(), 0));
    if (empreinte) BCryptDestroyHash(empreinte);
    if (algorithme) BCryptCloseAlgorithmProvider(algorithme, 0);
    if (!ok) throw std::runtime_error("SHA-256 indisponible");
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

#else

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

#endif

}  // namespace vantro::lan
