// What the fuzz targets share: splitting one input into several texts, a scratch folder for the
// loaders that read files by name, and a headless console for the code that draws or prints.
// Every build compiles the targets (with a file-reading main); scripts/fuzz.sh runs them with libFuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace fuzz {

// The input cut at NUL bytes, at most max_parts pieces (the last one keeps any further NULs).
inline std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, std::size_t max_parts) {
    std::vector<std::string> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (parts.size() + 1 < max_parts) {
        const std::size_t nul = rest.find('\0');
        if (nul == std::string_view::npos) break;
        parts.emplace_back(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    parts.emplace_back(rest);
    return parts;
}

// Takes bytes off the front of the input for the choices a target makes, zero once used up.
struct ByteTaker {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    std::string_view rest() const { return {reinterpret_cast<const char*>(data), size}; }
};

// One folder per fuzzing process, so targets run side by side without sharing files.
inline const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("skyhop-fuzz-" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

inline std::string write_scratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = (scratch_dir() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();  // the fuzzing machine itself is broken: stop loudly
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

}  // namespace fuzz

#include "map/map.h"
#include "map/screen.h"
#include "platform/start.h"
#include "shell/shell.h"

namespace fuzz {

// The platform in its headless form with an empty key script: anything that would wait for a
// key ends the program, which libFuzzer reports as a finding.
inline void start_headless() {
    static bool started = false;
    if (started) return;
    started = true;
    static char arg0[] = "skyhop-fuzz", arg1[] = "--headless", arg2[] = "--keys", arg3[] = "/dev/null",
                arg4[] = "--printer", arg5[] = "/dev/null";
    char* argv[] = {arg0, arg1, arg2, arg3, arg4, arg5, nullptr};
    int status = 0;
    if (!platform::start(6, argv, status)) std::abort();
}

// One of the six graphics types, its mode set and the map frame up, as the configuration pass
// leaves the screen before a map build (rebuild ticks) or a redraw.
inline void enter_graphics_type(ProgramState& state, std::uint8_t choice, bool rebuild) {
    static const char* const TYPES[] = {"VGA", "EGA", "EGA-MONOCHROME", "MCGA", "CGA", "HERC"};
    state.graphics_type = TYPES[choice % 6];
    select_video_mode(state, state.graphics_type);
    if (state.video_error) std::abort();  // every mode exists on the headless surface
    state.map_rebuild_needed = rebuild;
    set_map_frame(state);
}

}  // namespace fuzz
