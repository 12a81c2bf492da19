// The CCIR coefficient files (fof2CCIR.asc and coeff01.asc .. coeff12.asc) that the maps' MUF
// method reads: where a program looks for their folder, and reading them as plain files of a sane
// size. Parsing them is the engine's (engine/ccir.h); the operator keeps the files, the program
// ships none of them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/data_search.h"

namespace platform {

constexpr const char* CCIR_FOF2_FILE = "fof2CCIR.asc";
constexpr const char* CCIR_ENV = "SKYHOP_CCIR";
// Each file is about 150 kB (fof2CCIR.asc 600 kB); anything far larger is not one of them.
constexpr std::size_t MAX_CCIR_FILE_BYTES = 4u << 20;

// "coeff01.asc" .. "coeff12.asc".
std::string ccir_month_file(int month);

// The 13 files' text.
struct CcirTexts {
    std::string fof2;
    std::array<std::string, 12> months;
};
// Reads the 13 files of dir. False with one line naming the file and why.
bool read_ccir_files(const std::string& dir, CcirTexts& texts, std::string& error);

struct CcirSearch {
    std::string found;                  // the folder holding fof2CCIR.asc; empty when none does
    std::vector<std::string> searched;  // the folders looked in, in order
};
// The folders looked in, in order: explicit_dir (--ccir), env_dir ($SKYHOP_CCIR), a ccir/ folder in
// each folder of the data search (the per-user folder, the install prefix's share folder, ...), and
// an existing VOACAP installation's itshfbc/coeffs (~/itshfbc/coeffs,
// /usr/local/share/voacapl/itshfbc/coeffs, /usr/share/voacapl/itshfbc/coeffs). Empty entries are
// left out, and each folder appears once.
std::vector<std::string> ccir_folders(const std::string& explicit_dir, const std::string& env_dir,
                                      const DataPlaces& places);
// The first of the folders that holds fof2CCIR.asc as a regular file.
CcirSearch find_ccir_dir(const std::vector<std::string>& folders);
// Over this process's places and $SKYHOP_CCIR.
CcirSearch find_ccir_dir(const std::string& explicit_dir);

// The one message for maps that were not found: the places searched and how to get the files.
std::string ccir_not_found_message(const CcirSearch& search);

}  // namespace platform
