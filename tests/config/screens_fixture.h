// What the option screen's, the band table's and the date entry's tests share: the headless
// console started once for the whole binary in a scratch folder, a fixture that runs a screen on a
// ProgramState read from the shipped SKYHOP.DEF with a key script that must be used up exactly, and
// readers of the text grid and its snapshots.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "config/config.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/state.h"
#include "core/text.h"
#include "engine/ccir.h"
#include "engine/predict.h"
#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/start.h"
#include "platform/surface.h"

namespace config_screens {

namespace fs = std::filesystem;

// Spare keys at the end of every script: a screen that takes more keys than it should eats into
// them, and the test sees it instead of the console ending the run when the script is used up.
inline const std::string SPARE = "~~~";
inline bool in_test = false;
inline fs::path work_dir;

inline void started() {
    static bool done = [] {
        work_dir = fs::temp_directory_path() / ("skyhop_config_" + std::to_string(::getpid()));
        const fs::path& dir = work_dir;
        fs::create_directories(dir);
        fs::current_path(dir);
        std::ofstream("empty.keys").flush();
        const char* args[] = {"skyhop",  "--headless",          "--keys",    "empty.keys",
                              "--clock", "06-15-2026 08:05:09", "--printer", "config_test.prn"};
        int status = 0;
        EXPECT_TRUE(platform::start(8, const_cast<char**>(args), status));
        // Leaving a screen because the script ran out ends the process with status 0, which would
        // pass for a success; fail loudly instead.
        std::atexit([] {
            if (in_test) {
                std::fputs("the key script ran out inside a test\n", stderr);
                std::_Exit(3);
            }
            std::error_code ignored;
            fs::remove_all(work_dir, ignored);
        });
        return true;
    }();
    (void)done;
}

struct Screens : ::testing::Test {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    void SetUp() override {
        started();
        in_test = true;
        platform::full_clear();
        fs::copy_file(std::string(SKYHOP_SOURCE_DIR) + "/data/SKYHOP.DEF", "SKYHOP.DEF",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(read_defaults_file("SKYHOP.DEF", *state));
    }
    void TearDown() override { in_test = false; }

    // Runs a screen with the keys; every key but the spare ones must be taken.
    template <typename Screen>
    void run(const std::string& keys, Screen screen) {
        std::string error;
        ASSERT_TRUE(platform::set_key_script(keys + SPARE, error)) << error;
        screen(*state);
        EXPECT_EQ(platform::keys_left(), SPARE.size()) << "keys taken by: " << keys;
    }
};

inline std::string row_text(int row) {
    std::string t;
    for (int col = 1; col <= 80; ++col) t += platform::char_at(row, col);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

inline std::vector<std::string> snapshot_rows(const std::string& name) {
    std::ifstream in(name + ".txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

inline bool has_row(const std::vector<std::string>& rows, const std::string& text) {
    for (const auto& r : rows)
        if (r == text) return true;
    return false;
}

inline std::string rows_of(const std::vector<std::string>& rows) {
    std::string all;
    for (const auto& r : rows) all += r + "\n";
    return all;
}

}  // namespace config_screens
