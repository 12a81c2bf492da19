// The library's calls over the engine: a query checked as skyhop-predict checks its flags, turned
// into the engine's query in single precision exactly as the program does, and the rows formed
// as its one-moment and 24-hour runs form them. Every formula is the engine's.
#include "skyhop/skyhop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <sstream>

#include "atlas/atlas.h"
#include "core/calendar.h"
#include "core/great_circle.h"
#include "core/locator.h"
#include "core/numeric.h"
#include "core/setting_rules.h"
#include "core/sunspot_table.h"
#include "engine/area.h"
#include "engine/ccir.h"
#include "engine/predict.h"
#include "engine/reliability.h"
#include "engine/sea_lookup.h"
#include "platform/ccir_files.h"
#include "platform/cpus.h"
#include "platform/data_search.h"
#include "platform/files.h"
#include "platform/sunspot_file.h"
#include "platform/utc_clock.h"
#include "reports/ccir_load.h"

namespace skyhop {

struct SeaMaskWords {
    ::SeaMask mask;
};

struct AtlasTables {
    ::Atlas atlas;
};

namespace {

// skyhop-predict's limits, which the engine is proven finite over: the settings' rules.
constexpr double MAX_SSN = setting_rule::SUNSPOT_NUMBER.high, MAX_FLUX = 350,
                 MAX_POWER_W = setting_rule::TX_POWER_W.high;
constexpr double MIN_ELEV_HIGH = setting_rule::MIN_ELEVATION_DEG.high,
                 MAX_HEIGHT_M = setting_rule::ANTENNA_HEIGHT_M.high, MAX_GAIN_DBI = setting_rule::ANTENNA_GAIN_DBI.high;
constexpr double BAND_LOW_MHZ = setting_rule::BAND_MHZ.low, BAND_HIGH_MHZ = setting_rule::BAND_MHZ.high;
constexpr std::size_t MAX_SEA_MASK_BYTES = 1 << 20;
constexpr const char* SEA_MASK_NAME = "SEA-MAP.DAT";

bool in_range(double value, double low, double high) { return value >= low && value <= high; }

[[noreturn]] void fail(const std::string& text) { throw Error(text); }

// A number as the program prints the value it parsed: in single precision, shortest form.
std::string number_text(double value) {
    std::ostringstream t;
    t << static_cast<real>(value);
    return t.str();
}

void check_position(const char* field, double lat, double lon) {
    if (!in_range(lat, -90, 90)) fail(std::string(field) + ": latitude " + number_text(lat) + " outside -90..90");
    if (!in_range(lon, -180, 180)) fail(std::string(field) + ": longitude " + number_text(lon) + " outside -180..180");
}

void check_band(const Band& b, std::size_t number) {
    const std::string field = "band " + std::to_string(number) + ": ";
    if (!in_range(b.freq_mhz, BAND_LOW_MHZ, BAND_HIGH_MHZ)) fail(field + "frequency must be 1 to 100 MHz");
    if (!in_range(b.home_height_m, 0, MAX_HEIGHT_M) || !in_range(b.dx_height_m, 0, MAX_HEIGHT_M))
        fail(field + "antenna heights must be 0 to 100 m");
    if (!in_range(b.home_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI) ||
        !in_range(b.dx_gain_dbi, -MAX_GAIN_DBI, MAX_GAIN_DBI))
        fail(field + "gains must be numbers of dBi, -100 to 100");
}

// The flags' checks, in the order skyhop-predict meets them on a command line in the usage's order.
void check(const Query& q, bool needs_moment) {
    check_position("home", q.home_lat, q.home_lon);
    check_position("dx", q.dx_lat, q.dx_lon);
    if (q.month < 1 || q.month > 12) fail("date: month " + std::to_string(q.month) + " outside 1..12");
    if (!month_day_exists(q.month, q.day))
        fail("date: no day " + std::to_string(q.day) + " in month " + std::to_string(q.month));
    if (needs_moment && !in_range(q.time_h, 0, 24))
        fail(std::string(q.local_time ? "local" : "utc") + ": expected a time from 00:00 to 24:00, got " +
             number_text(q.time_h));
    if (q.flux) {
        if (!in_range(*q.flux, 0, MAX_FLUX)) fail("flux: solar flux must be 0 to 350");
    } else if (!in_range(q.ssn, 0, MAX_SSN)) {
        fail("ssn: sunspot number must be 0 to 300");
    }
    if (q.method != 0 && q.method != 1 && q.method != 2 && q.method != 3 && q.method != -1 && q.method != -2 &&
        q.method != -3)
        fail("method: must be 1, 2, 3, -1, -2 or -3");
    if (!in_range(q.power_w, 0, MAX_POWER_W)) fail("power: power must be 0 to 10000 W");
    if (!in_range(q.min_elev_deg, 0, MIN_ELEV_HIGH)) fail("min_elev: minimum elevation must be 0 to 60 degrees");
    if (q.bands.size() > static_cast<std::size_t>(MAX_BANDS)) fail("band: at most 10 bands");
    for (std::size_t b = 0; b < q.bands.size(); ++b) check_band(q.bands[b], b + 1);
    if (q.ground == Ground::MASK && !q.sea_mask.loaded())
        fail("sea_mask: none loaded (load_sea_mask), and neither all-sea nor all-land chosen");
}

// The method and maps of a query: 0 takes the maps' method where they load, else MAXIMUF; 3 and
// -3 need them.
int16 method_of(const Query& q, const CcirMaps*& maps) {
    maps = nullptr;
    if (q.method != 0 && q.method != 3 && q.method != -3) return static_cast<int16>(q.method);
    // Read once a process for each folder asked, as skyhop-predict reads them.
    const std::shared_ptr<const CcirLoad> load = shared_ccir_load(q.ccir_dir);
    if (load->maps) {
        maps = load->maps.get();
        return static_cast<int16>(q.method == 0 ? 3 : q.method);
    }
    if (q.method == 0 && load->search.found.empty()) return 1;
    fail("method: " + load->error);
}

// The engine's query, each value in single precision as skyhop-predict parses it.
PathQuery engine_query(const Query& q) {
    PathQuery e;
    e.method_code = method_of(q, e.ccir);
    e.tx_lat_deg = static_cast<real>(q.home_lat);
    e.tx_lon_east_deg = static_cast<real>(q.home_lon);
    e.rx_lat_deg = static_cast<real>(q.dx_lat);
    e.rx_lon_east_deg = static_cast<real>(q.dx_lon);
    e.long_path = q.long_path;
    e.month = static_cast<int16>(q.month);
    e.day = static_cast<real>(q.day);
    e.ssn = q.flux ? sunspot_number_of_flux(static_cast<real>(*q.flux)) : static_cast<real>(q.ssn);
    e.min_elevation_deg = static_cast<real>(q.min_elev_deg);
    e.tx_power_w = static_cast<real>(q.power_w);
    e.extra_hops = 0;  // as the reports predict
    e.band_count = static_cast<int>(q.bands.size());
    for (std::size_t b = 0; b < q.bands.size(); ++b) {
        const Band& in = q.bands[b];
        BandInput& out = e.bands[b];
        out.freq_mhz = static_cast<real>(in.freq_mhz);
        out.wavelength_m = 300.0f / out.freq_mhz;  // as the band table derives it
        out.home_height_m = static_cast<real>(in.home_height_m);
        out.dx_height_m = static_cast<real>(in.dx_height_m);
        out.home_vertical = in.home_vertical;
        out.dx_vertical = in.dx_vertical;
        out.home_gain_dbi = static_cast<real>(in.home_gain_dbi);
        out.dx_gain_dbi = static_cast<real>(in.dx_gain_dbi);
    }
    return e;
}

SeaLookup sea_lookup(const Query& q) {
    switch (q.ground) {
        case Ground::ALL_SEA:
            return ALL_SEA;
        case Ground::ALL_LAND:
            return ALL_LAND;
        case Ground::MASK:
            break;
    }
    return sea_lookup_of(q.sea_mask.words->mask);
}

// One prediction's record, made at home local time `local` (GMT `gmt`).
Result result_of(const PathQuery& query, const PathResult& r, real gmt, real local) {
    Result out;
    out.gmt = gmt;
    out.local_time = local;
    out.utc = r.utc;
    out.hops = r.hops;
    out.muf = r.muf;
    out.luf = r.luf;
    out.e_cutoff = r.e_cutoff;
    out.elevation_deg = r.elevation;
    for (int b = 0; b < query.band_count; ++b) {
        const ::BandResult& v = r.bands[static_cast<std::size_t>(b)];
        const real freq = query.bands[static_cast<std::size_t>(b)].freq_mhz;
        out.bands.push_back({freq, v.ltx, v.lrx, v.lref, v.labs, v.prcv, band_open(freq, v.prcv, r.muf, r.luf)});
    }
    return out;
}

real local_time_of(const Query& q) {
    const real t = static_cast<real>(q.time_h);
    return q.local_time ? t : home_local_time(t, static_cast<real>(q.home_lon));
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string found_or_fail(const char* name) {
    const platform::DataSearch search = platform::find_data_file(name);
    if (search.found.empty()) fail(std::string(name) + " not found in " + joined(search.searched));
    return search.found;
}

void read_atlas_file(const std::string& path, bool ranges, ::Atlas& atlas) {
    platform::SeqReader file;
    if (!platform::seq_open(file, path)) fail(file.error);  // it names the file and why
    if (ranges)
        read_range_records(file, atlas);
    else
        read_atlas_records(file, atlas);
}

Atlas atlas_from(const std::string& atlas_path, const std::string& range_path, const std::string& alias_path) {
    auto tables = std::make_shared<AtlasTables>();
    read_atlas_file(atlas_path, false, tables->atlas);
    read_atlas_file(range_path, true, tables->atlas);
    read_alias_file(alias_path, tables->atlas, "skyhop");
    return {tables};
}

}  // namespace

const char* version() { return SKYHOP_VERSION; }

std::string ccir_folder(const std::string& ccir_dir) { return platform::find_ccir_dir(ccir_dir).found; }

bool SeaMask::is_sea(double lat_deg, double lon_east_deg) const {
    if (!words) return false;
    return ::is_sea(words->mask, static_cast<real>(lat_deg), positive_mod(-static_cast<real>(lon_east_deg), 360.0f));
}

Moment now() {
    const platform::UtcMoment m = platform::utc_now();
    return {m.year, m.month, m.day, m.hour + m.minute / 60.0, platform::moment_text(m)};
}

Query at_now(Query query, const Moment& moment) {
    if (query.month != 0) return query;
    query.month = moment.month;
    query.day = moment.day;
    query.time_h = moment.utc_h;
    query.local_time = false;
    return query;
}

Query at_now(Query query) { return query.month != 0 ? query : at_now(std::move(query), now()); }

Result predict(const Query& given) {
    const Query q = at_now(given);
    check(q, true);
    PathQuery query = engine_query(q);
    query.local_time_h = local_time_of(q);
    Result r = result_of(query, ::predict(query, sea_lookup(q)), 0, query.local_time_h);
    r.gmt = r.utc;  // a single moment's row is labelled with the UTC computed, as the program's
    return r;
}

std::vector<Result> day(const Query& given) {
    const Query q = at_now(given);
    check(q, false);
    const PathQuery query = engine_query(q);
    const SeaLookup sea = sea_lookup(q);
    // GMT 0 to 24, the carry passed from hour to hour as the 24-hour report passes it; the path's
    // hour-invariant work is done once for the table.
    std::array<real, 25> local{};
    for (int hour = 0; hour <= 24; ++hour)
        local[static_cast<std::size_t>(hour)] = home_local_time(static_cast<real>(hour), query.tx_lon_east_deg);
    const std::vector<PathResult> hours = predict_day(query, sea, local);
    std::vector<Result> rows;
    rows.reserve(hours.size());
    for (std::size_t hour = 0; hour < hours.size(); ++hour)
        rows.push_back(result_of(query, hours[hour], static_cast<real>(hour), local[hour]));
    return rows;
}

Path path(const Query& q) {
    check_position("home", q.home_lat, q.home_lon);
    check_position("dx", q.dx_lat, q.dx_lon);
    GreatCirclePath p;
    const real lat = static_cast<real>(q.dx_lat), lon = static_cast<real>(q.dx_lon);
    great_circle_path(static_cast<real>(q.home_lat), static_cast<real>(q.home_lon), lat, lon, q.long_path, p);
    return {p.range_km, p.range_nm, p.azimuth_deg};
}

Reliability reliability(const Result& result, std::size_t band, std::string_view mode_name,
                        std::string_view noise_name) {
    Mode mode = Mode::ssb;
    NoiseSite site = NoiseSite::residential;
    if (!mode_from_name(mode_name, mode)) fail("mode: must be CW, SSB, AM, RTTY, FT8, FT4 or WSPR");
    if (!noise_site_from_name(noise_name, site)) fail("noise: must be city, residential, rural or quiet-rural");
    if (band >= result.bands.size())
        fail("band: " + std::to_string(band) + " is not a band of the result (it has " +
             std::to_string(result.bands.size()) + ", numbered from 0)");
    // A result's numbers are the engine's single-precision values widened, so narrowing them again
    // gives skyhop-predict's figures exactly.
    const BandResult& b = result.bands[band];
    const BandReliability r = band_reliability(static_cast<real>(b.freq_mhz), static_cast<real>(result.muf),
                                               static_cast<real>(result.luf), static_cast<real>(b.prcv), mode, site);
    return {r.p_below_muf, r.noise_dbw, r.snr_db, r.p_snr, r.reliability};
}

double Area::lat_deg(int row) const { return area_grid(static_cast<real>(step_deg)).lat_deg(row); }
double Area::lon_deg(int column) const { return area_grid(static_cast<real>(step_deg)).lon_east_deg(column); }

Area area(const Query& given, double step_deg, unsigned threads) {
    const Query q = at_now(given);
    check(q, true);
    if (!in_range(step_deg, AREA_STEP_MIN_DEG, AREA_STEP_MAX_DEG)) fail("step: must be 0.5 to 10 degrees");
    PathQuery query = engine_query(q);
    query.local_time_h = local_time_of(q);
    const AreaResult r = predict_area(query, sea_lookup(q), static_cast<real>(step_deg),
                                      threads == 0 ? platform::usable_cpus() : threads);
    Area out;
    out.step_deg = r.grid.step_deg;
    out.rows = r.grid.rows;
    out.columns = r.grid.columns;
    out.utc = r.utc;
    out.band_count = r.band_count;
    out.cells.reserve(r.cells.size());
    for (const ::AreaCell& c : r.cells) {
        AreaCell cell;
        cell.muf = c.muf;
        cell.luf = c.luf;
        cell.e_cutoff = c.e_cutoff;
        cell.elevation_deg = c.elevation_deg;
        cell.range_km = c.range_km;
        cell.azimuth_deg = c.azimuth_deg;
        cell.hops = c.hops;
        cell.open_bands = c.open_bands;
        std::copy(c.prcv_db.begin(), c.prcv_db.end(), cell.prcv_db.begin());
        out.cells.push_back(cell);
    }
    return out;
}

SeaMask load_sea_mask(const std::string& path) {
    std::string bytes, why;
    // Only a regular file of a sane size: a FIFO would block, /dev/zero never ends.
    if (!platform::read_regular_file(path, MAX_SEA_MASK_BYTES, bytes, why)) fail(path + ": cannot be read: " + why);
    auto words = std::make_shared<SeaMaskWords>();
    const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!parse_sea_mask(image, words->mask, why)) fail(path + ": damaged: not a sea mask image");
    return {words};
}

SeaMask load_sea_mask() { return load_sea_mask(found_or_fail(SEA_MASK_NAME)); }

SunspotTable load_sunspot_table(const std::string& path) {
    const platform::SunspotLoad load = platform::load_sunspot_table(path);
    if (!load.fault.empty()) fail(path + ": " + load.fault);
    SunspotTable table;
    table.months.reserve(load.table.months.size());
    for (const ::SunspotMonth& m : load.table.months)
        table.months.push_back({m.year, m.month, m.r12, m.kind == SunspotKind::predicted});
    return table;
}

SunspotTable load_sunspot_table() { return load_sunspot_table(found_or_fail(platform::SUNSPOT_TABLE_NAME)); }

std::optional<SunspotMonth> sunspot_month(const SunspotTable& table, int year, int month) {
    // The months are in order, each once (as the header says and the loader gives them): a halving
    // search, where every query without a sunspot number of the Python module looks one up.
    const auto before = [](const SunspotMonth& m, std::pair<int, int> key) { return std::pair(m.year, m.month) < key; };
    const auto it = std::lower_bound(table.months.begin(), table.months.end(), std::pair(year, month), before);
    if (it == table.months.end() || it->year != year || it->month != month) return std::nullopt;
    return *it;
}

int year_nearest_today(int month) {
    if (month < 1 || month > 12) fail("month: " + std::to_string(month) + " outside 1..12");
    const platform::UtcDate today = platform::utc_today();
    return nearest_year_of_month(month, today.year, today.month, today.day);
}

Atlas load_atlas(const std::string& folder) {
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return atlas_from(dir + "SKYHOP.ATL", dir + "PREFIX.ATL", dir + "ALIAS.ATL");
}

Atlas load_atlas() {
    return atlas_from(found_or_fail("SKYHOP.ATL"), found_or_fail("PREFIX.ATL"),
                      platform::find_data_file("ALIAS.ATL").found);
}

std::optional<Station> locate(const Atlas& atlas, std::string_view call) {
    if (!atlas.tables) fail("atlas: none loaded (load_atlas)");
    const ::Atlas& t = atlas.tables->atlas;
    const CallMatch m = locate_call(t, std::string(call));
    const auto n = static_cast<std::size_t>(m.index);
    // The atlas files hold longitudes west positive; a station's is east positive.
    switch (m.source) {
        case CallMatch::Source::atlas:
            return Station{t.record(n).prefix, t.record(n).name, t.record(n).lat, -t.record(n).lon, false};
        case CallMatch::Source::range:
            return Station{t.range(n).low + "-" + t.range(n).high, t.range(n).name, t.range(n).lat, -t.range(n).lon,
                           true};
        case CallMatch::Source::alias:
            return Station{alias_shown(t.aliases[n].key), t.aliases[n].name, t.aliases[n].lat, -t.aliases[n].lon,
                           false};
        case CallMatch::Source::none:
            break;
    }
    return std::nullopt;
}

std::optional<Position> locator(std::string_view text) {
    real lat = 0, lon = 0;
    if (!parse_locator(text, lat, lon)) return std::nullopt;
    return Position{lat, lon};
}

}  // namespace skyhop
