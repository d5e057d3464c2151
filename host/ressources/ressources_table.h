// The generated table behind ressources.h: sorted by path so a lookup is a binary search.
#pragma once

#include <cstddef>

#include "ressources.h"

namespace vantro {

extern const Ressource table_ressources[];
extern const std::size_t nombre_ressources;

}  // namespace vantro
