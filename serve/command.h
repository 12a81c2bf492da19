// `skyhop serve`: the command line, the loading of the data files and the run until a signal.
#pragma once

#include <string>
#include <vector>

#include "serve/service.h"

namespace serve {

// Loads SKYHOP.DEF, SKYHOP.ATL, PREFIX.ATL and SEA-MAP.DAT as the program finds them (the current
// folder first, then the data folders), or from `folder` alone when one is given. Never fails: what is missing or
// damaged is said in service.data_notes (one line each) and the start settings, an empty atlas or an all-land mask
// stand in.
void load_service(Service& service, const std::string& folder = {});
// The CCIR maps (--ccir DIR, else the usual places): where found they are shared by every request
// and their method (3, SKYHOP.DEF's sign kept) is the server's; a damaged set, or SKYHOP.DEF asking
// for them when there are none, is noted for /api/health.
void use_ccir_maps(Service& service, const std::string& explicit_dir);
// The compute pool of `threads` threads (load_service starts one of platform::usable_cpus()),
// and the gate of the HamClock maps made at once.
void use_compute_threads(Service& service, unsigned threads);

// argv[0] is the program, argv[1] "serve". The exit status: 0 after SIGTERM or SIGINT, 2 for a
// bad command line or an address that cannot be listened on.
int run_serve(int argc, char** argv);
// The same with the options alone (skyhop-serve's whole command line).
int run_serve_options(const std::vector<std::string>& args);

}  // namespace serve
