// WORLD.ALL reading with the map build: any bytes as the 6-byte record file (partial last record,
// feature codes of any class, coordinates far outside the map, features of thousands of points)
// become strokes drawn on the map of any graphics type and home meridian, and the two halves are
// captured, as the build does before it writes the cache.
// Input: graphics type byte, two bytes of home longitude, then the file.
// requires: map/world_map.cpp platform/surface.cpp shell/screen.cpp
// max_len: 16384
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/screen.h"
#include "platform/surface.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteTaker bytes{data, size};
    auto state = std::make_unique<ProgramState>();
    const std::uint8_t type = bytes.byte();
    const int lon_tenths = (bytes.byte() | (bytes.byte() << 8)) % 3601;
    state->home_lon = static_cast<real>(lon_tenths) / 10.0f - 180.0f;
    state->home_lat = 40;
    fuzz::enter_graphics_type(*state, type, true);

    platform::RecordFile file;
    file.data.assign(bytes.data, bytes.data + bytes.size);
    file.ok = true;
    long strokes_points = 0;
    const StrokeSink draw = [&](int colour, const real* xs, const real* ys, int n, long) {
        if (n < 0 || n > 1000) __builtin_trap();  // the stroke buffer holds points 1..1000
        strokes_points += n;
        draw_polyline(*state, colour, xs, ys, n);
    };
    const long records = trace_world_records(file, *state, state->home_lon, draw);
    if (records < 0 || records > static_cast<long>(bytes.size / 6 + 1)) __builtin_trap();
    platform::capture(-180, -90, 0, 89, state->map_half_west);
    platform::capture(0, -90, 179, 89, state->map_half_east);
    platform::cls();
    platform::put_or(-180, -90, state->map_half_west);
    platform::put_or(0, -90, state->map_half_east);
    return 0;
}
