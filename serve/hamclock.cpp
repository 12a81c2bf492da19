// The HamClock protocol's endpoints: the band-conditions matrix and the three coverage maps, each a
// pure function of the loaded service and the request.
#include "serve/hamclock.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/numeric.h"
#include "core/setting_rules.h"
#include "core/text.h"
#include "engine/area.h"
#include "platform/line_steps.h"
#include "reports/predict_adapter.h"
#include "serve/background.h"
#include "serve/compute_pool.h"

namespace serve {

namespace {

constexpr const char* PREFIX = "/ham/HamClock/";
// The day of the month every prediction is made for: the clients send only the month.
constexpr real MID_MONTH_DAY = 15;
// The spans the engine is proven finite over: the settings' rules, as skyhop-predict takes them. A
// request gives a sunspot number itself, never a flux, so from 0.
constexpr double MIN_SSN = setting_rule::SSN_GIVEN_LOW, MAX_SSN = setting_rule::SUNSPOT_NUMBER.high;
constexpr double MIN_POWER_W = setting_rule::POWER_ASKED_LOW_W, MAX_POWER_W = setting_rule::TX_POWER_W.high;
constexpr double MAX_TOA_DEG = setting_rule::MIN_ELEVATION_DEG.high;
// The maps are predicted on a grid this coarse and interpolated to the picture: at 660 x 330 a
// 2-degree cell is 3.7 pixels wide. The area prediction takes 12 ms at 2 degrees, 34 ms at 1
// (bench_serve, 15 cores), which would leave little room under 50 ms for the whole pair.
constexpr real MAP_GRID_STEP_DEG = 2.0f;
constexpr int MAP_BASE_WIDTH = 660, MAP_BASE_HEIGHT = 330, MAP_MAX_ZOOM = 4;
// zlib level 1: a 660 x 330 day map with its coastlines in 2.1 ms and 57 kB; level 3 takes 3.2 ms
// for 49 kB, level 6 7.6 ms for 40 kB, level 9 58 ms (bench_serve). The reply crosses a LAN, where
// the time to make it counts and a few kilobytes do not; on a small host the encoding, not the
// engine, is the cost.
constexpr int ZLIB_LEVEL = 1;
constexpr char PROPAGATION_CACHE[] = "public, max-age=600";

struct ModeCode {
    int code;
    Mode mode;
};
constexpr std::array<ModeCode, 7> MODE_CODES = {{{19, Mode::cw},
                                                 {22, Mode::rtty},
                                                 {38, Mode::ssb},
                                                 {49, Mode::am},
                                                 {3, Mode::wspr},
                                                 {13, Mode::ft8},
                                                 {17, Mode::ft4}}};

// A query's numbers: plain decimals only (no "inf", "nan" or hex, which the C conversion takes).
struct Numbers {
    const Request& request;
    std::string fault;

    // The parameter as a number in [low, high]; its absence gives `fallback` when there is one. The
    // bounds are doubles, as the value read is: 0.001f (0.00100000005) once refused POW=0.001.
    bool get(std::string_view name, double low, double high, real& out, std::optional<real> fallback = std::nullopt) {
        const std::string* text = query_value(request, name);
        if (text == nullptr) {
            if (fallback) {
                out = *fallback;
                return true;
            }
            return fail(std::string(name) + " is missing");
        }
        const double value = plain_decimal_form(*text) ? std::strtod(text->c_str(), nullptr) : NAN;
        if (!std::isfinite(value) || value < low || value > high) {
            char range[96];
            std::snprintf(range, sizeof range, " must be a number from %g to %g, got \"", low, high);
            return fail(std::string(name) + range + text->substr(0, 40) + "\"");
        }
        out = static_cast<real>(value);
        return true;
    }
    bool get_int(std::string_view name, int low, int high, int& out, std::optional<int> fallback = std::nullopt) {
        real value = 0;
        if (!get(name, low, high, value, fallback ? std::optional<real>(static_cast<real>(*fallback)) : std::nullopt))
            return false;
        if (value != std::floor(value)) return fail(std::string(name) + " must be a whole number");
        out = static_cast<int>(value);
        return true;
    }
    bool fail(std::string why) {
        if (fault.empty()) fault = std::move(why);
        return false;
    }
};

// Calls band(y0, y1) over [0, rows) in a few shares a pool thread, on the service's pool (on this
// thread without one), and waits. A picture's rows take the same time each, so the shares are even.
void service_rows(const Service& service, int rows, const std::function<void(int, int)>& band) {
    constexpr int SHARES_PER_THREAD = 2;
    const int threads = service.compute ? static_cast<int>(service.compute->size()) : 1;
    const int shares = std::clamp(threads * SHARES_PER_THREAD, 1, std::max(rows, 1));
    service_run(service, shares, [&](int share) {
        const int y0 = static_cast<int>(static_cast<long long>(rows) * share / shares);
        const int y1 = static_cast<int>(static_cast<long long>(rows) * (share + 1) / shares);
        if (y1 > y0) band(y0, y1);
    });
}

Response propagation_reply(std::string content_type, std::string body) {
    Response response;
    response.content_type = std::move(content_type);
    response.body = std::move(body);
    response.headers.emplace_back("Cache-Control", PROPAGATION_CACHE);
    return response;
}

// The engine's query for a home, a moment and the settings: the method and the operator's own
// antennas from SKYHOP.DEF, everything else from the request.
PathQuery base_query(const Service& service, real home_lat, real home_lon, int month, bool long_path, real ssn,
                     real toa_deg, real power_w) {
    PathQuery q = settings_query(service.settings);
    q.tx_lat_deg = home_lat;
    q.tx_lon_east_deg = home_lon;
    q.long_path = long_path;
    q.month = static_cast<int16>(month);
    q.day = MID_MONTH_DAY;
    q.ssn = ssn;
    q.min_elevation_deg = toa_deg;
    q.tx_power_w = power_w;
    q.extra_hops = 0;  // as the reports predict
    q.trace = false;
    return q;
}

// The bands asked for, each with isotropic antennas at both ends: HamClock's matrix and maps have
// always been reckoned so, and their owners read them that way.
void set_bands(PathQuery& q, const real* freqs, int count) {
    q.band_count = count;
    for (int b = 0; b < count; ++b) q.bands[static_cast<std::size_t>(b)] = isotropic_band(freqs[b]);
}

// HamClock's MODE is the need itself, in dB-Hz (19 for CW, 38 for SSB, ...): the figures follow it
// rather than the mode's own need, as the client's band matrix was always computed.
ModeNeeds needs_of_code(Mode mode, int code) { return needs_in_db_hz(mode_needs(mode).name, static_cast<real>(code)); }

std::string two_decimals(real value) {
    char text[16];
    const real held = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(held));
    return text;
}

// The band of a map: the reliability and take-off maps' own, 14.1 MHz for the MUF map's area.
real map_mhz(const MapQuery& query) { return query.mhz > 0 ? query.mhz : 14.1f; }

std::string short_number(real value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(std::round(value * 10) / 10));
    return text;
}

bool common_map_size(Numbers& n, int& width, int& height) {
    if (!n.get_int("WIDTH", 1, MAP_BASE_WIDTH * MAP_MAX_ZOOM, width, MAP_BASE_WIDTH) ||
        !n.get_int("HEIGHT", 1, MAP_BASE_HEIGHT * MAP_MAX_ZOOM, height, MAP_BASE_HEIGHT))
        return false;
    for (int zoom = 1; zoom <= MAP_MAX_ZOOM; ++zoom)
        if (width == MAP_BASE_WIDTH * zoom && height == MAP_BASE_HEIGHT * zoom) return true;
    return n.fail("WIDTH x HEIGHT must be 660 x 330 times 1 to 4, got " + std::to_string(width) + " x " +
                  std::to_string(height));
}

// The request's SSN (or ohb-ssn), else SUNSPOT.TBL's number for the request's YEAR and MONTH,
// else SKYHOP.DEF's. A request without YEAR (the clients send it; a hand-made one may not) takes
// the occurrence of its month nearest to today's UTC date.
real request_ssn(const Service& service, Numbers& n, int year, int month, SsnSource& source) {
    real ssn = 0;
    if (query_value(n.request, "SSN") != nullptr || query_value(n.request, "ohb-ssn") != nullptr) {
        source = SsnSource::request;
        if (query_value(n.request, "SSN") != nullptr)
            n.get("SSN", MIN_SSN, MAX_SSN, ssn);
        else
            n.get("ohb-ssn", MIN_SSN, MAX_SSN, ssn);
        return ssn;
    }
    const SsnChoice choice = unrequested_ssn(service, query_value(n.request, "YEAR") != nullptr ? year : 0, month);
    source = choice.source;
    return choice.ssn;
}

bool mode_of_request(Numbers& n, int& code, Mode& mode) {
    if (!n.get_int("MODE", 0, 1000, code, 19)) return false;
    if (!mode_of_hamclock_code(code, mode))
        return n.fail("MODE must be one of 19 (CW), 22 (RTTY), 38 (SSB), 49 (AM), 3 (WSPR), 13 (FT8), 17 (FT4), got " +
                      std::to_string(code));
    return true;
}

Response band_conditions(const Service& service, const Request& request) {
    Numbers n{request, {}};
    BandConditionsQuery q;
    int year = 0, path = 0;
    n.get_int("YEAR", 1900, 9999, year, 2000);
    n.get_int("MONTH", 1, 12, q.month);
    n.get("RXLAT", -90, 90, q.dx_lat);
    n.get("RXLNG", -180, 180, q.dx_lon);
    n.get("TXLAT", -90, 90, q.home_lat);
    n.get("TXLNG", -180, 180, q.home_lon);
    n.get_int("UTC", 0, 24, q.utc_hour);
    n.get_int("PATH", 0, 1, path, 0);
    n.get("POW", MIN_POWER_W, MAX_POWER_W, q.power_w, 100.0f);
    mode_of_request(n, q.mode_code, q.mode);
    n.get("TOA", 0, MAX_TOA_DEG, q.toa_deg, 3.0f);
    q.ssn = request_ssn(service, n, year, q.month, q.ssn_source);
    if (!n.fault.empty()) return error_response(400, n.fault);
    q.utc_hour %= 24;
    q.long_path = path == 1;
    Response response = propagation_reply("text/plain; charset=ISO-8859-1", band_conditions_text(service, q));
    response.headers.emplace_back("X-SSN-Source", ssn_source_name(q.ssn_source));
    return response;
}

Response maps(const Service& service, const Request& request, MapKind kind) {
    Numbers n{request, {}};
    MapQuery q;
    q.kind = kind;
    int year = 0, path = 0;
    n.get_int("YEAR", 1900, 9999, year, 2000);
    n.get_int("MONTH", 1, 12, q.month);
    n.get_int("UTC", 0, 24, q.utc_hour);
    n.get("TXLAT", -90, 90, q.home_lat);
    n.get("TXLNG", -180, 180, q.home_lon);
    n.get_int("PATH", 0, 1, path, 0);
    n.get("WATTS", MIN_POWER_W, MAX_POWER_W, q.power_w, 100.0f);
    common_map_size(n, q.width, q.height);
    if (kind == MapKind::muf)
        n.get("MHZ", 0, 100, q.mhz, 0.0f);
    else
        n.get("MHZ", 1, 100, q.mhz);
    n.get("TOA", 0, MAX_TOA_DEG, q.toa_deg, 3.0f);
    mode_of_request(n, q.mode_code, q.mode);
    SsnSource source = SsnSource::settings;
    q.ssn = request_ssn(service, n, year, q.month, source);
    if (!n.fault.empty()) return error_response(400, n.fault);
    q.utc_hour %= 24;
    q.long_path = path == 1;

    // Holding one of the gate's places from the area to the compressed pair, so the memory of the
    // maps made at once is bounded whatever the threads (2640 x 1320 pairs once took 1.0 GB at
    // --threads 64 and 2.96 GB at 256 when many came at once): the area's rows on the pool, then
    // the pictures' rows and the BMPs' rows shared out on it, and the two compressed at once.
    std::string day, night_z;
    {
        const GatePass pass(service.picture_gate.get());
        const AreaResult area = hamclock_map_area(service, q);
        const MapPair pair = hamclock_map_pictures(service, q, area);
        MapReplyBytes bytes = hamclock_map_reply_bytes(service, pair);
        day = std::move(bytes.day_z);
        night_z = std::move(bytes.night_z);
    }
    Response response = propagation_reply("application/octet-stream", day + night_z);
    response.headers.emplace_back("X-2Z-lengths", std::to_string(day.size()) + " " + std::to_string(night_z.size()));
    response.headers.emplace_back("X-SSN-Source", ssn_source_name(source));
    return response;
}

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

// The segments, one pixel wide, each stepped along its longer axis (line_steps_fractional);
// points off the picture are skipped (a segment ends at most a degree past an edge).
void draw_world(std::vector<std::uint16_t>& pixels, int width, int height,
                const std::vector<std::array<real, 4>>& segments) {
    draw_world_rows(pixels, width, height, segments, 0, height);
}

void draw_world_rows(std::vector<std::uint16_t>& pixels, int width, int height,
                     const std::vector<std::array<real, 4>>& segments, int row_from, int row_to) {
    const std::uint16_t ink = rgb565(WORLD_LINE_RGB);
    const real sx = static_cast<real>(width) / 360.0f, sy = static_cast<real>(height) / 180.0f;
    const int top = std::max(row_from, 0), bottom = std::min(row_to, height);
    for (const auto& s : segments) {
        const real x0 = (s[0] + 180.0f) * sx, y0 = (90.0f - s[1]) * sy;
        const real x1 = (s[2] + 180.0f) * sx, y1 = (90.0f - s[3]) * sy;
        // A point's row is its y cut to a whole number, within a row of the ends' (the step's
        // rounding aside): a segment wholly off the rows asked for is passed over.
        if (std::floor(std::max(y0, y1)) + 1 < static_cast<real>(top) ||
            std::floor(std::min(y0, y1)) - 1 >= static_cast<real>(bottom))
            continue;
        platform::line_steps_fractional(x0, y0, x1, y1, [&](int x, int y) {
            if (x >= 0 && x < width && y >= top && y < bottom)
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    ink;
        });
    }
}

bool mode_of_hamclock_code(int code, Mode& mode) {
    for (const ModeCode& m : MODE_CODES)
        if (m.code == code) {
            mode = m.mode;
            return true;
        }
    return false;
}

std::string band_conditions_text(const Service& service, const BandConditionsQuery& query) {
    PathQuery q = base_query(service, query.home_lat, query.home_lon, query.month, query.long_path, query.ssn,
                             query.toa_deg, query.power_w);
    q.rx_lat_deg = query.dx_lat;
    q.rx_lon_east_deg = query.dx_lon;
    set_bands(q, HAMCLOCK_BANDS_MHZ.data(), static_cast<int>(HAMCLOCK_BANDS_MHZ.size()));
    const ModeNeeds needs = needs_of_code(query.mode, query.mode_code);
    std::array<real, 24> local{};
    for (int hour = 0; hour < 24; ++hour)
        local[static_cast<std::size_t>(hour)] = home_local_time(static_cast<real>(hour), query.home_lon);
    const std::vector<PathResult> day = predict_day(q, sea_lookup_of(service.sea_mask), local);

    auto row = [&](int hour) {
        const PathResult& r = day[static_cast<std::size_t>(hour)];
        std::string text;
        for (std::size_t b = 0; b < HAMCLOCK_BANDS_MHZ.size(); ++b) {
            if (b > 0) text += ',';
            text += two_decimals(
                band_reliability(HAMCLOCK_BANDS_MHZ[b], r.muf, r.luf, r.bands[b].prcv, needs, service.noise_site)
                    .reliability);
        }
        return text;
    };
    std::string out = row(query.utc_hour) + "\n";
    // The settings line the client shows under the matrix, in the form the original service wrote.
    // A sunspot number the request did not give is marked by one letter after the number, where a
    // reader of "S=" still finds the number whole: T, SUNSPOT.TBL's month; D, SKYHOP.DEF's. The
    // client keeps the line as it comes (up to 99 characters) but shows only its first 27, which
    // the longest request it can send (1000 W, RTTY, TOA 15, LP, a three-digit number) fills.
    const char* mark = query.ssn_source == SsnSource::table ? "T" : query.ssn_source == SsnSource::settings ? "D" : "";
    char settings[96];
    std::snprintf(settings, sizeof settings, "%sW,%s,TOA>%s,%s,S=%d%s", short_number(query.power_w).c_str(),
                  std::string(mode_needs(query.mode).name).c_str(), short_number(query.toa_deg).c_str(),
                  query.long_path ? "LP" : "SP", static_cast<int>(std::lround(query.ssn)), mark);
    out += settings;
    out += '\n';
    // The client reads the hour of each row (1 .. 23, then 0 for 24) and files the row under it.
    for (int i = 1; i <= 24; ++i) {
        const int hour = i % 24;
        out += std::to_string(hour) + " " + row(hour) + "\n";
    }
    return out;
}

std::vector<ScalePoint> map_scale(MapKind kind) {
    switch (kind) {
        case MapKind::reliability:
            return {{0, 0x666666}, {21, 0xEE6766}, {40, 0xEEEE44}, {60, 0xEEEE44}, {83, 0x44CC44}, {100, 0x44CC44}};
        case MapKind::take_off:
            return {{0, 0x0000F0}, {6, 0xF0B060}, {30, 0xF00000}};
        case MapKind::muf:
            break;
    }
    return {{0, 0x000000},  {4, 0x4E138A},  {9, 0x001EF5},  {15, 0x78FBD6},
            {20, 0x78FA4D}, {27, 0xFEFD54}, {30, 0xEC6F2D}, {35, 0xE93323}};
}

std::uint32_t scale_rgb(const std::vector<ScalePoint>& scale, real value) {
    if (!(value > scale.front().value)) return scale.front().rgb;
    for (std::size_t i = 1; i < scale.size(); ++i) {
        if (value > scale[i].value) continue;
        const ScalePoint& a = scale[i - 1];
        const ScalePoint& b = scale[i];
        const real t = (value - a.value) / (b.value - a.value);
        std::uint32_t rgb = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const real ca = static_cast<real>((a.rgb >> shift) & 0xFF), cb = static_cast<real>((b.rgb >> shift) & 0xFF);
            rgb |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
        }
        return rgb;
    }
    return scale.back().rgb;
}

AreaResult hamclock_map_area(const Service& service, const MapQuery& query) {
    PathQuery q = base_query(service, query.home_lat, query.home_lon, query.month, query.long_path, query.ssn,
                             query.toa_deg, query.power_w);
    q.local_time_h = home_local_time(static_cast<real>(query.utc_hour), query.home_lon);
    const real mhz = map_mhz(query);
    set_bands(q, &mhz, 1);
    return service_area(service, q, MAP_GRID_STEP_DEG);
}

MapPair hamclock_maps(const Service& service, const MapQuery& query) {
    return hamclock_map_pictures(service, query, hamclock_map_area(service, query));
}

MapPair hamclock_map_pictures(const Service& service, const MapQuery& query, const AreaResult& area) {
    const real mhz = map_mhz(query);
    const ModeNeeds needs = needs_of_code(query.mode, query.mode_code);

    // The value each cell shows, then a colour table over the scale's span: every pixel is an
    // interpolation of four cells and one table read.
    const int rows = area.grid.rows, columns = area.grid.columns;
    std::vector<real> value(area.cells.size());
    const auto cell_values = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const AreaCell& cell = area.cells[i];
            switch (query.kind) {
                case MapKind::reliability:
                    value[i] =
                        100 * band_reliability(mhz, cell.muf, cell.luf, cell.prcv_db[0], needs, service.noise_site)
                                  .reliability;
                    break;
                case MapKind::muf:
                    value[i] = cell.muf;
                    break;
                case MapKind::take_off:
                    value[i] = cell.elevation_deg;
                    break;
            }
        }
    };
    service_rows(service, rows, [&](int r0, int r1) {
        cell_values(static_cast<std::size_t>(r0) * static_cast<std::size_t>(columns),
                    std::min(static_cast<std::size_t>(r1) * static_cast<std::size_t>(columns), area.cells.size()));
    });
    const std::vector<ScalePoint> scale = map_scale(query.kind);
    constexpr int TABLE = 1024;
    const real low = scale.front().value, span = scale.back().value - scale.front().value;
    std::array<std::uint16_t, TABLE> colours{};
    for (int i = 0; i < TABLE; ++i)
        colours[static_cast<std::size_t>(i)] =
            rgb565(scale_rgb(scale, low + span * static_cast<real>(i) / static_cast<real>(TABLE - 1)));

    MapPair pair;
    pair.width = query.width;
    pair.height = query.height;
    const std::size_t pixels = static_cast<std::size_t>(query.width) * static_cast<std::size_t>(query.height);
    pair.day.resize(pixels);
    pair.night.resize(pixels);
    // Each column's two grid columns and weight, worked out once for all the rows.
    std::vector<int> c0(static_cast<std::size_t>(query.width)), c1(c0.size());
    std::vector<real> cw(c0.size());
    const real step = area.grid.step_deg;
    for (int x = 0; x < query.width; ++x) {
        const real lon = -180.0f + (static_cast<real>(x) + 0.5f) * 360.0f / static_cast<real>(query.width);
        const real f = (lon + 180.0f) / step;
        const int whole = static_cast<int>(std::floor(f));
        c0[static_cast<std::size_t>(x)] = ((whole % columns) + columns) % columns;
        c1[static_cast<std::size_t>(x)] = (c0[static_cast<std::size_t>(x)] + 1) % columns;
        cw[static_cast<std::size_t>(x)] = f - static_cast<real>(whole);
    }
    const real to_table = static_cast<real>(TABLE - 1) / span;
    service_rows(service, query.height, [&](int y_from, int y_to) {
        for (int y = y_from; y < y_to; ++y) {
            const real lat = 90.0f - (static_cast<real>(y) + 0.5f) * 180.0f / static_cast<real>(query.height);
            const real f = std::clamp((lat + 90.0f) / step, 0.0f, static_cast<real>(rows - 1));
            const int r0 = std::min(static_cast<int>(f), rows - 1);
            const int r1 = std::min(r0 + 1, rows - 1);
            const real rw = f - static_cast<real>(r0);
            const real* row0 = &value[static_cast<std::size_t>(r0) * static_cast<std::size_t>(columns)];
            const real* row1 = &value[static_cast<std::size_t>(r1) * static_cast<std::size_t>(columns)];
            std::uint16_t* day = &pair.day[static_cast<std::size_t>(y) * static_cast<std::size_t>(query.width)];
            for (int x = 0; x < query.width; ++x) {
                const std::size_t ux = static_cast<std::size_t>(x);
                const real w = cw[ux];
                const real south = row0[c0[ux]] + (row0[c1[ux]] - row0[c0[ux]]) * w;
                const real north = row1[c0[ux]] + (row1[c1[ux]] - row1[c0[ux]]) * w;
                const real v = south + (north - south) * rw;
                // Rounded half up; below 0 is the table's first colour either way.
                const int index = std::clamp(static_cast<int>(std::floor((v - low) * to_table + 0.5f)), 0, TABLE - 1);
                day[ux] = colours[static_cast<std::size_t>(index)];
            }
        }
        // The coastlines over these rows, then their night rows: each share writes its own rows.
        draw_world_rows(pair.day, query.width, query.height, service.world_segments, y_from, y_to);
        const std::size_t row_pixels = static_cast<std::size_t>(query.width);
        for (std::size_t i = static_cast<std::size_t>(y_from) * row_pixels;
             i < static_cast<std::size_t>(y_to) * row_pixels; ++i)
            // Half brightness: each channel shifted down one bit, the bit crossing into the next
            // channel masked off.
            pair.night[i] = static_cast<std::uint16_t>((pair.day[i] >> 1) & 0x7BEFU);
    });
    return pair;
}

MapReplyBytes hamclock_map_reply_bytes(const Service& service, const MapPair& pair) {
    const int width = pair.width, height = pair.height;
    std::string day_bmp = bmp_rgb565_header(width, height), night_bmp = day_bmp;
    const std::size_t header = day_bmp.size(), image = bmp_rgb565_image_bytes(width, height);
    day_bmp.resize(header + image, '\0');
    night_bmp.resize(header + image, '\0');
    service_rows(service, height, [&](int y0, int y1) {
        bmp_rgb565_rows(pair.day.data(), width, y0, y1, day_bmp.data() + header);
        bmp_rgb565_rows(pair.night.data(), width, y0, y1, night_bmp.data() + header);
    });
    MapReplyBytes bytes;
    service_run(service, 2, [&](int which) {
        (which == 0 ? bytes.day_z : bytes.night_z) = zlib_compressed(which == 0 ? day_bmp : night_bmp);
    });
    return bytes;
}

std::size_t bmp_rgb565_image_bytes(int width, int height) {
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 2 + 3) / 4 * 4;
    return row_bytes * static_cast<std::size_t>(height);
}

std::string bmp_rgb565_header(int width, int height) {
    constexpr std::uint32_t FILE_HEADER = 14, V4_HEADER = 108;
    const auto image_bytes = static_cast<std::uint32_t>(bmp_rgb565_image_bytes(width, height));
    std::string out;
    out.reserve(FILE_HEADER + V4_HEADER);
    out += "BM";
    put32(out, FILE_HEADER + V4_HEADER + image_bytes);
    put32(out, 0);
    put32(out, FILE_HEADER + V4_HEADER);
    put32(out, V4_HEADER);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(-height));  // negative: the rows run top-down
    put16(out, 1);                                    // planes
    put16(out, 16);                                   // bits a pixel
    put32(out, 3);                                    // BI_BITFIELDS
    put32(out, image_bytes);
    put32(out, 2835);  // 72 dpi, in pixels a metre
    put32(out, 2835);
    put32(out, 0);  // colours used
    put32(out, 0);  // colours important
    put32(out, 0xF800);
    put32(out, 0x07E0);
    put32(out, 0x001F);
    put32(out, 0);              // no alpha
    put32(out, 0x73524742);     // 'sRGB'
    out.append(36 + 12, '\0');  // endpoints and gammas, unused with sRGB
    return out;
}

void bmp_rgb565_rows(const std::uint16_t* pixels, int width, int y0, int y1, char* image) {
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 2 + 3) / 4 * 4;
    for (int y = y0; y < y1; ++y) {
        char* p = image + static_cast<std::size_t>(y) * row_bytes;
        const std::uint16_t* src = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            p[2 * x] = static_cast<char>(src[x] & 0xFF);
            p[2 * x + 1] = static_cast<char>(src[x] >> 8);
        }
        // the row's padding to 4 bytes stays as the caller zeroed it
    }
}

std::string bmp_rgb565(const std::vector<std::uint16_t>& pixels, int width, int height) {
    std::string out = bmp_rgb565_header(width, height);
    const std::size_t start = out.size();
    out.resize(start + bmp_rgb565_image_bytes(width, height), '\0');
    bmp_rgb565_rows(pixels.data(), width, 0, height, out.data() + start);
    return out;
}

std::string zlib_compressed(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), ZLIB_LEVEL) != Z_OK)
        throw std::runtime_error("the map could not be compressed");
    out.resize(size);
    return out;
}

std::optional<Response> hamclock_route(const Service& service, const Request& request) {
    const std::string_view path = request.path;
    if (path.substr(0, std::strlen(PREFIX)) != PREFIX) return std::nullopt;
    const std::string_view page = path.substr(std::strlen(PREFIX));
    if (page == "fetchBandConditions.pl") return band_conditions(service, request);
    if (page == "fetchVOACAPArea.pl") return maps(service, request, MapKind::reliability);
    if (page == "fetchVOACAP-MUF.pl") return maps(service, request, MapKind::muf);
    if (page == "fetchVOACAP-TOA.pl") return maps(service, request, MapKind::take_off);
    if (page.substr(0, 5) == "maps/") return background_map_route(service.background.get(), page.substr(5));
    return std::nullopt;
}

}  // namespace serve
