// Lookup and decoding of the embedded web application (the table itself is generated at build time).
#include "ressources.h"

#ifndef VANTRO_RESSOURCES_BRUTES
#include <brotli/decode.h>
#endif

#include <algorithm>

#include "ressources_table.h"

namespace vantro {

const Ressource* trouver_ressource(std::string_view chemin) {
    const Ressource* debut = table_ressources;
    const Ressource* fin = table_ressources + nombre_ressources;
    const Ressource* it = std::lower_bound(
        debut, fin, chemin, [](const Ressource& r, std::string_view c) { return r.chemin < c; });
    return (it != fin && it->chemin == chemin) ? it : nullptr;
}

const Ressource* ressource_pour_url(std::string_view chemin) {
    if (const Ressource* exacte = trouver_ressource(chemin)) return exacte;
    const auto nom = chemin.substr(chemin.rfind('/') + 1);
    return nom.find('.') == std::string_view::npos ? trouver_ressource("/index.html") : nullptr;
}

const std::vector<const Ressource*>& toutes_les_ressources() {
    static const std::vector<const Ressource*> toutes = [] {
        std::vector<const Ressource*> v;
        for (std::size_t i = 0; i < nombre_ressources; ++i) v.push_back(&table_ressources[i]);
        return v;
    }();
    return toutes;
}

std::optional<std::string> decompresser(const Ressource& ressource) {
#ifdef VANTRO_RESSOURCES_BRUTES
    // Stored as they are: the table was built with `embarquer --brut`.
    if (ressource.taille_compressee != ressource.taille) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(ressource.donnees), ressource.taille);
#else
    std::string sortie(ressource.taille, '\0');
    std::size_t taille = sortie.size();
    // One extra byte of room lets a stream that decodes longer than announced fail instead of being cut.
    sortie.resize(taille + 1);
    taille = sortie.size();
    const auto resultat = BrotliDecoderDecompress(ressource.taille_compressee, ressource.donnees, &taille,
                                                  reinterpret_cast<uint8_t*>(sortie.data()));
    if (resultat != BROTLI_DECODER_RESULT_SUCCESS || taille != ressource.taille) return std::nullopt;
    sortie.resize(taille);
    return sortie;
#endif
}

}  // namespace vantro
