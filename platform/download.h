// Fetching a file over HTTP or HTTPS into memory. The transfer itself is done by the helper
// program skyhop-fetch (platform/fetch_main.cpp), which holds the HTTP library; this side starts it
// and collects what it prints, so the programs that call this link no network library.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Whether url may be fetched: it starts with http:// or https:// and names a host. False, with why,
// for anything else (file:, ftp:, a bare path).
bool download_url_allowed(const std::string& url, std::string& why);

// GETs url into body, at most max_bytes of it. False with error, one line saying why: "HTTP status
// 404", "connection refused", "timed out", "larger than N bytes", a refused address, or that the
// helper could not be run. HTTPS verifies the server's certificate; redirects are limited and never
// lead from https to http.
bool download_to_memory(const std::string& url, std::size_t max_bytes, std::string& body, std::string& error);

// Where the helper is looked for: beside the running program (the build tree), in
// ../libexec/skyhop beside it (an installed program under any prefix), then in the configured
// install folder. Empty when none holds it.
std::string download_helper_path();

}  // namespace platform
