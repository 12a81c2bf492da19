// The blue seas of the colour maps. The map data is strokes, not polygons, so each sea is flood
// filled from a fixed seed point and stops at the coastline colour; the terminator line and the
// frame box, drawn in the same colour, bound the fills as well.
#include <array>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/surface.h"

namespace {

// Rows 1 to 26 seed the open oceans along the equator and near the north pole; rows 27 to 43 the
// enclosed seas and bays: off California, off the Carolinas, the Mediterranean, the Caspian, the
// Black Sea, the Persian Gulf, the Gulf of Oman, the Red Sea (two), the Sea of Japan (two), the
// Irish Sea, Hudson Bay, the Baltic, the Gulf of Bothnia, the North Sea and the Gulf of Mexico.
constexpr std::array<SeaSeed, 43> SEA_SEEDS{{
    {6, 0},    {45, -5},  {60, 0},   {75, 0},   {90, 0},     {105, -15}, {120, -15}, {135, 15}, {150, 0},
    {180, 88}, {90, 88},  {0, 88},   {-90, 88}, {-180, 88},  {165, 0},   {180, 0},   {-165, 0}, {-150, 0},
    {-135, 0}, {-120, 0}, {-105, 0}, {-90, 0},  {-45, 5},    {-30, 0},   {-15, 0},   {58, -5},  {-124, 34},
    {-70, 32}, {5, 40},   {51, 40},  {31, 43},  {50, 28},    {59, 24},   {37, 23},   {40, 18},  {138, 40},
    {133, 36}, {-4, 54},  {-90, 60}, {20, 58},  {20, 62.5f}, {7, 55},    {-90, 23},
}};

constexpr int SEA_COLOUR = 1;  // Blue

}  // namespace

// Here, beside its first user, rather than with the screen routines: the sea seeds and this clamp
// are all skyhop-serve takes from the map's drawing files, and that program links no window.
real map_lon(real home_lon, const Display& display, real lon) {
    real d = lon - home_lon;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    if (d < display.lon_min) d = display.lon_min;
    if (d > display.lon_max) d = display.lon_max;
    return d;
}

std::span<const SeaSeed> sea_seed_points() { return SEA_SEEDS; }

void draw_sea_fills(const Display& state, real home_lon) {
    if (!state.colour_display) return;
    // map_lon keeps each seed strictly inside the left and right map edges, where the fill can
    // still find the sea it belongs to.
    for (const SeaSeed& seed : SEA_SEEDS) {
        const real x = map_lon(home_lon, state, seed.lon_deg);
        // Before the fills nothing on the map is blue (no stroke colour ORed with the day pattern
        // gives 1), so a blue seed lies in a sea an earlier seed has filled whole; filling it again
        // would change nothing and costs a full pass over the ocean.
        if (platform::point_colour(x, seed.lat_deg) == SEA_COLOUR) continue;
        platform::flood_fill(x, seed.lat_deg, SEA_COLOUR, state.colour_table[1]);
    }
}
