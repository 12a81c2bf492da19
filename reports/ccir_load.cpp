// Loading the CCIR maps for the programs.
#include "reports/ccir_load.h"

#include <new>

// Turns a folder of CCIR files into maps the settings can share. A failure travels on as a null
// maps pointer beside an error text, and the later steps test that pointer. CcirLoads keeps each
// outcome by the folder text asked.
bool load_ccir_maps(const std::string& dir, CcirMaps& maps, std::string& error) {
    platform::CcirTexts texts;
    if (!platform::read_ccir_files(dir, texts, error)) return false;
    std::string why;
    if (!parse_ccir_texts(texts.fof2, texts.months, maps, why)) {
        error = dir + ": " + why;
        return false;
    }
    return true;
}

CcirLoad find_and_load_ccir(const std::string& explicit_dir) {
    CcirLoad load;
    load.search = platform::find_ccir_dir(explicit_dir);
    if (load.search.found.empty()) {
        load.error = platform::ccir_not_found_message(load.search);
        return load;
    }
    auto maps = std::make_shared<CcirMaps>();
    // Maps and dir are set only after a full parse, so a half-filled object is dropped here.
    if (!load_ccir_maps(load.search.found, *maps, load.error)) return load;
    load.dir = load.search.found;
    load.maps = std::move(maps);
    return load;
}

// The lock is held through the load, so simultaneous callers wait for one parse. Failures are kept
// too: a folder added later is not noticed.
std::shared_ptr<const CcirLoad> CcirLoads::load(const std::string& explicit_dir) {
    const std::lock_guard<std::mutex> hold(guard_);
    std::shared_ptr<const CcirLoad>& load = loads_[explicit_dir];
    if (!load) load = std::make_shared<const CcirLoad>(find_and_load_ccir(explicit_dir));
    return load;
}

// A failed load also clears maps set earlier.
void use_ccir(const CcirLoad& load, Settings& settings) {
    settings.ccir = load.maps;
    settings.ccir_dir = load.maps ? load.dir : "";
}

std::string ccir_status_line(const Settings& settings) {
    return std::string("CCIR maps: ") + (settings.ccir ? settings.ccir_dir : "not found");
}

// Method 3 or -3 without maps falls through to MINIMUF 3.5.
std::string method_model_name(int16 method, bool maps_present) {
    if (method == 1 || method == -1) return "MAXIMUF 3.0";
    if ((method == 3 || method == -3) && maps_present) return "CCIR maps";
    return "MINIMUF 3.5";
}
