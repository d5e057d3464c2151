// Secrets of the LAN server: session tokens, their digests and comparisons that leak no timing.
#pragma once

#include <string>
#include <string_view>

namespace vantro::lan {

// 32 bytes from the system's cryptographic random source, as 64 lower-case hexadecimal characters.
std::string nouveau_jeton();

// SHA-256 of the bytes, as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view octets);

// Equality whose duration depends only on the length, never on where the texts differ.
bool egal_temps_constant(std::string_view a, std::string_view b);

}  // namespace vantro::lan
