// Shared set-up of the map benchmarks: the headless screen, a scratch working directory holding a
// copy of the shipped WORLD.ALL, and a VGA map frame with home at the reference station.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <string>

#include "core/state.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/start.h"
#include "platform/surface.h"
#include "shell/shell.h"

namespace mapbench {

// False when data/WORLD.ALL is not there to measure with.
inline bool prepare(ProgramState& state) {
    static bool started = false;
    if (!started) {
        started = true;
        static char arg0[] = "bench_map";
        static char arg1[] = "--headless";
        char* argv[] = {arg0, arg1, nullptr};
        int status = 0;
        platform::start(2, argv, status);
    }
    const std::filesystem::path world = std::filesystem::path(SKYHOP_SOURCE_DIR) / "data" / "WORLD.ALL";
    if (!std::filesystem::exists(world)) return false;
    const auto dir = std::filesystem::temp_directory_path() / ("skyhop_map_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(world, dir / "WORLD.ALL", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(dir);
    state.graphics_type = "VGA";
    state.home_lat = 40;
    state.home_lon = -75;
    state.sunspot_number = 100;
    select_video_mode(state, state.graphics_type);
    return true;
}

inline void finish() {
    const auto dir = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
}

}  // namespace mapbench
