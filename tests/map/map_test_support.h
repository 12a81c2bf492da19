// Shared set-up of the map tests: the headless platform in a graphics mode, a private working
// directory (the program opens its files in the current one), and WORLD.ALL fixtures.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/start.h"
#include "platform/surface.h"
#include "shell/shell.h"

namespace maptest {

struct Record {
    int code, lat_min, lon_min;  // lat and lon in minutes of arc, lon east positive
};

inline std::vector<std::uint8_t> world_bytes(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) {
        for (int v : {r.code, r.lat_min, r.lon_min}) {
            const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        }
    }
    return bytes;
}

inline void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Degrees to minutes of arc for the fixtures.
inline int minutes(double deg) { return static_cast<int>(deg * 60.0); }

inline void start_headless() {
    static bool started = false;
    if (started) return;
    started = true;
    static char arg0[] = "test_map";
    static char arg1[] = "--headless";
    char* argv[] = {arg0, arg1, nullptr};
    int status = 0;
    platform::start(2, argv, status);
}

// Each test runs in a fresh directory of its own, with the headless screen in the given mode and
// the map frame set up as the redraw sets it.
class MapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless();
        old_dir_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("skyhop_map_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
    }
    // Sets the graphics mode by its type name and the frame (rebuild ticks when rebuilding).
    void enter_mode(const std::string& type, bool rebuilding = false) {
        state.graphics_type = type;
        select_video_mode(state, state.graphics_type);
        state.map_rebuild_needed = rebuilding;
        set_map_frame(state);
    }
    int colour_at(real x, real y) { return platform::point_colour(x, y); }
    // Whether the colour is within a pixel of a map point: line rasterisation may round either way.
    bool near_colour(real x, real y, int colour) {
        const double col = state.view_left + (x + 180.0) / 360.0 * (state.view_right - state.view_left);
        const double row = (state.max_y - state.view_top) + (90.0 - y) / 180.0 * (state.view_top - state.view_bottom);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (platform::pixel(static_cast<int>(std::floor(col + 0.5)) + dx,
                                    static_cast<int>(std::floor(row + 0.5)) + dy) == colour)
                    return true;
            }
        }
        return false;
    }

    ProgramState state;
    std::filesystem::path old_dir_, dir_;
};

}  // namespace maptest
