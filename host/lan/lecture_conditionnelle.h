// Snapshot reads that cost little when nothing changed: an ETag from the revision and the account, 304
// to a matching If-None-Match, and a gzip body for clients that accept it. A client that sends neither
// header gets the plain answer.
#pragma once

#include <string>
#include <string_view>

#include "etat.h"
#include "http.h"

namespace vantro::lan {

// Under the state lock: the snapshot read, or 304 when the client already holds this version.
ReponseHttp api_snapshot_conditionnel(EtatServeur& etat, const Requete& requete);

// After the lock is released: the body gzip-compressed when the request accepts it and it is worth it.
ReponseHttp compresser_si_accepte(ReponseHttp reponse, const Requete& requete);

// Whether an Accept-Encoding value accepts gzip (a "gzip" or "*" token whose q is not 0).
bool accepte_gzip(std::string_view accept_encoding);

// Whether an If-None-Match value names `etag` (weak comparison) or is "*".
bool etag_correspond(std::string_view if_none_match, std::string_view etag);

// gzip member of the bytes; empty on failure.
std::string gzip(std::string_view octets);

}  // namespace vantro::lan
