// The CCIR maps of method 3 for the programs: found (platform/ccir_files.h), read and parsed
// (engine/ccir.h) once, then held read-only in the settings and shared by every prediction.
#pragma once

#include <memory>
#include <string>

#include "core/state.h"
#include "engine/ccir.h"
#include "platform/ccir_files.h"

// Reads and parses the 13 files of dir. False with one line naming the file and the fault.
bool load_ccir_maps(const std::string& dir, CcirMaps& maps, std::string& error);

struct CcirLoad {
    std::shared_ptr<const CcirMaps> maps;  // null when not found or not readable
    std::string dir;                       // the folder read
    platform::CcirSearch search;
    std::string error;  // why maps is null: the not-found message, or the damaged file
};
// The search (explicit_dir: --ccir, may be empty) and the load.
CcirLoad find_and_load_ccir(const std::string& explicit_dir);

// find_and_load_ccir once a process for each folder asked (kept in the platform's memo), shared
// read-only by every caller and thread after it (a batch's lines, the library's queries).
std::shared_ptr<const CcirLoad> shared_ccir_load(const std::string& explicit_dir);

// Puts a load's maps in the settings.
void use_ccir(const CcirLoad& load, Settings& settings);

// The line that names the maps in use: "CCIR maps: DIR" or "CCIR maps: not found".
std::string ccir_status_line(const Settings& settings);

// The method's name for the outputs that print it: "MAXIMUF 3.0", "CCIR maps" (|3| with the maps)
// or "MINIMUF 3.5".
std::string method_model_name(int16 method, bool maps_present);
