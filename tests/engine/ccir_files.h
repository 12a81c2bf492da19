// The CCIR coefficient files for the tests: read from ../shared/data/ccir beside the source tree
// (they are not part of the project; a worktree one folder deeper looks one level further up). A
// test without them skips with a message.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/ccir.h"

inline std::string ccir_test_dir() {
    const std::string beside = std::string(SKYHOP_SOURCE_DIR) + "/../shared/data/ccir";
    const std::string above = std::string(SKYHOP_SOURCE_DIR) + "/../../shared/data/ccir";
    return std::ifstream(beside + "/fof2CCIR.asc").good() || !std::ifstream(above + "/fof2CCIR.asc").good() ? beside
                                                                                                            : above;
}

inline bool read_test_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The maps of the test folder, read once per test binary; null when the files are not there.
inline const CcirMaps* ccir_test_maps() {
    static const std::unique_ptr<CcirMaps> maps = [] {
        auto m = std::make_unique<CcirMaps>();
        std::string text, error;
        if (!read_test_file(ccir_test_dir() + "/fof2CCIR.asc", text) || !parse_ccir_fof2(text, *m, error))
            return std::unique_ptr<CcirMaps>();
        for (int month = 1; month <= 12; ++month) {
            char name[32];
            std::snprintf(name, sizeof name, "/coeff%02d.asc", month);
            if (!read_test_file(ccir_test_dir() + name, text) || !parse_ccir_month(month, text, *m, error))
                return std::unique_ptr<CcirMaps>();
        }
        return m;
    }();
    return maps.get();
}

#define SKIP_WITHOUT_CCIR_MAPS()                                                \
    if (ccir_test_maps() == nullptr)                                            \
    GTEST_SKIP() << "the CCIR coefficient files are not in " << ccir_test_dir() \
                 << " (fof2CCIR.asc, coeff01.asc .. coeff12.asc): the map tests need them"
