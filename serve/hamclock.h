// The HamClock protocol's parts, for the endpoints, the benchmark and the tests: the band matrix,
// the coverage maps as RGB565 BMP pairs, and the colour scales the clients' legends draw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/predict.h"
#include "engine/reliability.h"
#include "serve/service.h"

namespace serve {

// The nine bands of the matrix and the maps' band choices, 80 m to 10 m with 60 m second, in MHz.
inline constexpr std::array<real, 9> HAMCLOCK_BANDS_MHZ = {3.6f, 5.3f, 7.1f, 10.1f, 14.1f, 18.1f, 21.1f, 24.9f, 28.2f};

// The clients' mode codes (the sensitivity value they send as MODE).
bool mode_of_hamclock_code(int code, Mode& mode);

// One band-conditions question, as the query gives it (longitudes EAST positive).
struct BandConditionsQuery {
    real dx_lat = 0, dx_lon = 0;      // RX
    real home_lat = 0, home_lon = 0;  // TX, DE
    int month = 1;
    int utc_hour = 0;
    bool long_path = false;
    real power_w = 100;
    int mode_code = 19;
    Mode mode = Mode::cw;
    real toa_deg = 3;
    real ssn = 0;
    // Where the number came from: the request (SSN or ohb-ssn), SUNSPOT.TBL's month or SKYHOP.DEF.
    SsnSource ssn_source = SsnSource::settings;
};

// The text reply: the CSV row of the asked hour, the settings line, then the 24 hour rows. The
// settings line is "100W,SSB,TOA>3,SP,S=71", with one letter after a number the request did not
// give: T for SUNSPOT.TBL's month, D for SKYHOP.DEF's. The client shows 27 characters of it, which
// every request it can send fits in (1000W,RTTY,TOA>15,LP,S=150D is 27).
std::string band_conditions_text(const Service& service, const BandConditionsQuery& query);

enum class MapKind { reliability, muf, take_off };

struct MapQuery {
    MapKind kind = MapKind::reliability;
    real home_lat = 0, home_lon = 0;
    int month = 1;
    int utc_hour = 0;
    bool long_path = false;
    real power_w = 100;
    int mode_code = 19;  // HamClock's MODE: the need in dB-Hz
    Mode mode = Mode::cw;
    real toa_deg = 3;
    real mhz = 14.1f;  // the reliability and take-off maps' band
    real ssn = 0;
    int width = 660, height = 330;
};

// One value of a colour scale and its 24-bit colour; a scale's colours are interpolated linearly
// between its points and held at its ends.
struct ScalePoint {
    real value = 0;
    std::uint32_t rgb = 0;
};
// The scales of the clients' legends: reliability in percent, MUF in MHz, take-off angle in degrees.
std::vector<ScalePoint> map_scale(MapKind kind);
std::uint32_t scale_rgb(const std::vector<ScalePoint>& scale, real value);
inline std::uint16_t rgb565(std::uint32_t rgb) {
    return static_cast<std::uint16_t>(((rgb >> 8) & 0xF800U) | ((rgb >> 5) & 0x07E0U) | ((rgb >> 3) & 0x001FU));
}

// The colour of WORLD.ALL's coastlines and borders on every map.
inline constexpr std::uint32_t WORLD_LINE_RGB = 0x202020;

// The day and night maps (top row first, 2 bytes a pixel): what the map shows at each pixel of an
// equirectangular -180..180, 90..-90 picture, with the coastlines and borders over it. The night
// map is the day map at half brightness; the client lays the terminator between the two.
struct MapPair {
    int width = 0, height = 0;
    std::vector<std::uint16_t> day, night;
};
MapPair hamclock_maps(const Service& service, const MapQuery& query);
// Its two steps: the area prediction (on the service's pool) and the pictures of that area.
AreaResult hamclock_map_area(const Service& service, const MapQuery& query);
MapPair hamclock_map_pictures(const Service& service, const MapQuery& query, const AreaResult& area);
// The reply's two parts: each picture as a BMP, compressed; the BMPs' rows packed and the two
// compressed on the service's pool.
struct MapReplyBytes {
    std::string day_z, night_z;
};
MapReplyBytes hamclock_map_reply_bytes(const Service& service, const MapPair& pair);
// WORLD.ALL's segments (Service::world_segments) over an equirectangular picture, in
// WORLD_LINE_RGB, one pixel wide.
void draw_world(std::vector<std::uint16_t>& pixels, int width, int height,
                const std::vector<std::array<real, 4>>& segments);
// The same, drawing only the pixels of rows row_from .. row_to - 1 (several threads may each draw
// rows of their own).
void draw_world_rows(std::vector<std::uint16_t>& pixels, int width, int height,
                     const std::vector<std::array<real, 4>>& segments, int row_from, int row_to);

// A 16-bit RGB565 BMP: the 14-byte file header, a 108-byte BITMAPV4 header with BI_BITFIELDS masks
// F800/07E0/001F, a negative height (rows top-down, as the client requires) and the rows.
std::string bmp_rgb565(const std::vector<std::uint16_t>& pixels, int width, int height);
// Its parts, so the rows may be packed on several threads: the 122 header bytes, the image's size
// (each row padded to 4 bytes), and rows y0 .. y1 - 1 of `pixels` written into a zeroed image.
std::string bmp_rgb565_header(int width, int height);
std::size_t bmp_rgb565_image_bytes(int width, int height);
void bmp_rgb565_rows(const std::uint16_t* pixels, int width, int y0, int y1, char* image);
// zlib's compress format (what the client inflates), at the level measured best for these maps.
std::string zlib_compressed(const std::string& bytes);

}  // namespace serve
