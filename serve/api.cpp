// The JSON API: the ITURHFProp-service replies OpenHamClock's server asks for (/api/health,
// /api/predict/hourly, /api/bands) and SKYHOP's own /api/v1/ (locate, path, day, grid, area and
// the coverage map picture). Every reply is a pure function of the service and the request; the
// numbers are the engine's, with the band reliability estimate beside each band's budget.
// Positions are degrees, north and EAST positive, in the requests and in the replies.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "core/calendar.h"
#include "core/great_circle.h"
#include "core/numeric.h"
#include "core/setting_rules.h"
#include "engine/area.h"
#include "engine/coverage.h"
#include "engine/predict.h"
#include "map/area_picture.h"
#include "platform/data_search.h"
#include "platform/png_image.h"
#include "platform/utc_clock.h"
#include "reports/ccir_load.h"
#include "reports/predict_adapter.h"
#include "serve/api_inputs.h"
#include "serve/api_setup.h"
#include "serve/service.h"

namespace serve {

namespace {

using namespace api;

// The bands OpenHamClock names (160 to 10 m, no 60 m), each at the frequency HamClock's band
// matrix and the band table use; its server maps a reply's frequency to the nearest of 1.8, 3.5,
// 7, 10, 14, 18, 21, 24 and 28 MHz within 2 MHz.
// The names are held in place (no pointers), so the table is read-only data.
struct NamedBand {
    real freq_mhz;
    char name[5];
};
constexpr NamedBand DASHBOARD_BANDS[] = {{1.9f, "160m"},  {3.6f, "80m"},  {7.1f, "40m"},
                                         {10.12f, "30m"}, {14.2f, "20m"}, {18.1f, "17m"},
                                         {21.2f, "15m"},  {24.9f, "12m"}, {28.5f, "10m"}};

// ---- the ITURHFProp-service form ----------------------------------------------------------------

// txLat, txLon (default home), rxLat, rxLon, ssn, month, txPower, txGain, mode (default SSB).
// The dashboard that asks in this form takes the figures as SSB at 100 W from isotropic antennas, and moves them itself
// by its own margin for the operator's mode, power and antenna, which it also sends. Answering for that power and gain
// would count them twice on its screen, so they are checked and echoed but the figures stay at the reference; /api/v1/
// answers for the power asked.
Setup read_dashboard_setup(const Service& service, Params& p) {
    const Settings& s = service.settings;
    Setup setup;
    setup.de = home_station(s);
    if (p.given("txLat") || p.given("txLon")) {
        setup.de.kind = "position";
        setup.de.lat = p.number("txLat", 0, -90, 90, true);
        setup.de.lon = p.number("txLon", 0, -180, 180, true);
        setup.de.name = position_text(setup.de.lat, setup.de.lon);
        setup.de.text = setup.de.name;
    }
    setup.dx.kind = "position";
    setup.dx.lat = p.number("rxLat", 0, -90, 90, true);
    setup.dx.lon = p.number("rxLon", 0, -180, 180, true);
    setup.dx.name = setup.dx.text = position_text(setup.dx.lat, setup.dx.lon);
    setup.month = p.whole("month", 1, 1, 12, true);
    read_dashboard_ssn(service, p, setup);
    // Only echoed, so any number is taken (txPower=0 was refused, and the dashboard fell back to its
    // own estimate); held to the span the reply writes.
    bool held = false;
    setup.asked_power_w = p.held_number("txPower", DASHBOARD_REFERENCE_POWER_W, 0, MAX_POWER_W, held);
    setup.asked_gain_dbi = p.held_number("txGain", 0, -MAX_GAIN_DBI, MAX_GAIN_DBI, held);
    setup.power_w = DASHBOARD_REFERENCE_POWER_W;
    setup.mode = p.mode("mode", Mode::ssb);
    setup.site = p.noise_site("noise", service.noise_site);

    PathQuery& q = setup.query;
    q = query_of(setup, s);
    q.band_count = static_cast<int>(std::size(DASHBOARD_BANDS));
    // Isotropic antennas at both ends, the convention of the figures such a dashboard reads: it
    // adds its own margin for the operator's antenna, as it does for the power.
    for (int b = 0; b < q.band_count; ++b)
        q.bands[static_cast<std::size_t>(b)] = isotropic_band(DASHBOARD_BANDS[b].freq_mhz);
    return setup;
}

JsonObject dashboard_head(const Setup& setup, const Settings& s) {
    JsonObject o;
    o.string("model", model_name(s));
    ssn_fields(o, setup);
    if (setup.ssn_held) {
        char note[96];
        std::snprintf(note, sizeof note, "ssn held to %g, the end of the model's range 0..%g",
                      static_cast<double>(setup.ssn), MAX_SSN);
        o.number("ssnAsked", setup.asked_ssn, 1).string("ssnNote", note);
    }
    o.whole("month", setup.month).string("mode", mode_needs(setup.mode).name).number("txPower", setup.power_w, 3);
    o.number("txPowerAsked", setup.asked_power_w, 3).number("txGainAsked", setup.asked_gain_dbi, 1);
    return o;
}

Response health(const Service& service) {
    const Settings& s = service.settings;
    std::vector<std::string> bands, names;
    for (int b = 1; b <= std::min<int>(s.band_count, BAND_SLOTS); ++b) {
        const real freq = s.bands[static_cast<std::size_t>(b)].freq_mhz;
        bands.push_back(json_number(freq, 2));
        names.push_back(json_string(metre_band_label(freq)));
    }
    JsonObject data;
    data.raw("home", JsonObject{}.number("lat", s.home_lat, 4).number("lon", s.home_lon, 4).done());
    data.number("ssn", s.sunspot_number, 1).number("txPower", s.tx_power_w, 3).raw("bands", json_array(bands));
    data.raw("bandNames", json_array(names)).number("minElevation", s.min_elevation, 1);
    if (!service.sunspots.empty()) {
        const SunspotMonth& first = service.sunspots.months.front();
        const SunspotMonth& last = service.sunspots.months.back();
        char span[48];
        std::snprintf(span, sizeof span, "%04d-%02d .. %04d-%02d", first.year % 10000, first.month % 100,
                      last.year % 10000, last.month % 100);
        data.raw("sunspotTable", JsonObject{}
                                     .whole("months", static_cast<long>(service.sunspots.months.size()))
                                     .string("span", span)
                                     .done());
    }
    data.whole("atlasEntries", service.atlas.atlas_count()).whole("prefixRanges", service.atlas.range_count());
    data.string("notes", service.data_notes);
    data.string("ccirMaps", s.ccir ? s.ccir_dir : "not found");
    return json_reply(JsonObject{}
                          .string("status", "ok")
                          .string("model", model_name(s))
                          .string("version", SKYHOP_VERSION)
                          .raw("data", data.done())
                          .done());
}

Response predict_hourly(const Service& service, const Request& request) {
    Params p{request};
    const Setup setup = read_dashboard_setup(service, p);
    if (!p.ok()) return json_error(p.error);
    const std::vector<PathResult> day = predict_hours(service, setup);
    std::vector<std::string> hours;
    for (std::size_t h = 0; h < day.size(); ++h) {
        std::vector<std::string> freqs;
        for (int b = 0; b < setup.query.band_count; ++b) {
            const BandFigures f = band_figures(setup.query, day[h], b, setup.mode, setup.site);
            freqs.push_back(JsonObject{}
                                .number("freq", f.freq_mhz, 2)
                                .string("band", DASHBOARD_BANDS[b].name)
                                .whole("reliability", f.percent)
                                .number("snr", f.estimate.snr_db, 1)
                                .number("sdbw", f.sdbw, 1)
                                .done());
        }
        hours.push_back(JsonObject{}
                            .whole("hour", static_cast<long>(h))
                            .number("muf", day[h].muf, 2)
                            .number("luf", day[h].luf, 2)
                            .raw("frequencies", json_array(freqs))
                            .done());
    }
    return json_reply(dashboard_head(setup, service.settings).raw("hourly", json_array(hours)).done());
}

Response bands_now(const Service& service, const Request& request) {
    Params p{request};
    Setup setup = read_dashboard_setup(service, p);
    const real utc = p.utc_hours("hour", true);
    if (!p.ok()) return json_error(p.error);
    setup.query.local_time_h = local_time_of(setup, utc);
    const PathResult r = predict(setup.query, sea_lookup_of(service.sea_mask));
    JsonObject bands;
    for (int b = 0; b < setup.query.band_count; ++b) {
        const BandFigures f = band_figures(setup.query, r, b, setup.mode, setup.site);
        bands.raw(DASHBOARD_BANDS[b].name, JsonObject{}
                                               .number("freq", f.freq_mhz, 2)
                                               .whole("reliability", f.percent)
                                               .number("snr", f.estimate.snr_db, 1)
                                               .number("sdbw", f.sdbw, 1)
                                               .string("status", status_word(f.percent))
                                               .done());
    }
    return json_reply(dashboard_head(setup, service.settings)
                          .number("hour", utc, 2)
                          .number("muf", r.muf, 2)
                          .number("luf", r.luf, 2)
                          .raw("bands", bands.done())
                          .done());
}

// ---- SKYHOP's own /api/v1/ ----------------------------------------------------------------------

Response locate_reply(const Service& service, const Request& request) {
    const std::string* q = query_value(request, "q");
    if (q == nullptr) return json_error("q: required (a call sign, a Maidenhead locator or LAT,LON)");
    Station station;
    std::string why;
    if (!locate(service, *q, station, why)) return json_error("q: " + why);
    return json_reply(station_json(station));
}

JsonObject path_head(const Setup& setup, const Settings& s) {
    GreatCirclePath gc;
    great_circle_path(setup.de.lat, setup.de.lon, setup.dx.lat, setup.dx.lon, setup.long_path, gc);
    JsonObject o;
    o.raw("inputs", inputs_json(setup, true, s))
        .number("range_km", gc.range_km, 1)
        .number("azimuth_deg", gc.azimuth_deg, 1);
    return o;
}

JsonObject hour_json(const Setup& setup, const PathResult& r) {
    std::vector<std::string> bands;
    bands.reserve(static_cast<std::size_t>(std::max(setup.query.band_count, 0)));
    for (int b = 0; b < setup.query.band_count; ++b)
        bands.push_back(band_json(band_figures(setup.query, r, b, setup.mode, setup.site)));
    JsonObject o;
    o.whole("hops", r.hops).number("muf", r.muf, 2).number("luf", r.luf, 2).number("e_cutoff", r.e_cutoff, 2);
    o.number("elevation_deg", r.elevation, 1).raw("bands", json_array(bands));
    return o;
}

Response path_reply(const Service& service, const Request& request) {
    Params p{request};
    Setup setup = read_setup(service, p, true);
    const real utc = read_utc(service, p, setup);
    if (!p.ok()) return json_error(p.error);
    setup.query.local_time_h = local_time_of(setup, utc);
    const PathResult r = predict(setup.query, sea_lookup_of(service.sea_mask));
    JsonObject o = path_head(setup, service.settings);
    o.number("utc", r.utc, 2).number("local", setup.query.local_time_h, 2);
    const std::string hour = hour_json(setup, r).done();
    o.text += "," + hour.substr(1, hour.size() - 2);  // the hour's fields beside the path's
    return json_reply(o.done());
}

Response day_reply(const Service& service, const Request& request) {
    Params p{request};
    const Setup setup = read_setup(service, p, true);
    if (!p.ok()) return json_error(p.error);
    const std::vector<PathResult> day = predict_hours(service, setup);
    std::vector<std::string> hours;
    for (std::size_t h = 0; h < day.size(); ++h) {
        JsonObject o;
        o.whole("utc", static_cast<long>(h)).number("local", local_time_of(setup, static_cast<real>(h)), 2);
        const std::string rest = hour_json(setup, day[h]).done();
        o.text += "," + rest.substr(1, rest.size() - 2);
        hours.push_back(o.done());
    }
    return json_reply(path_head(setup, service.settings).raw("hours", json_array(hours)).done());
}

Response grid_reply(const Service& service, const Request& request) {
    Params p{request};
    const Setup setup = read_setup(service, p, true);
    if (!p.ok()) return json_error(p.error);
    const std::vector<PathResult> day = predict_hours(service, setup);
    std::vector<std::string> bands, muf, luf;
    for (int b = 0; b < setup.query.band_count; ++b) {
        std::vector<std::string> percent, classes;
        for (const PathResult& r : day) {
            const long figure = band_figures(setup.query, r, b, setup.mode, setup.site).percent;
            percent.push_back(std::to_string(figure));
            classes.push_back(json_string(signal_class_name(percent_class(figure))));
        }
        const real freq = setup.query.bands[static_cast<std::size_t>(b)].freq_mhz;
        bands.push_back(JsonObject{}
                            .number("freq", freq, 2)
                            .string("band", metre_band_label(freq))
                            .raw("reliability", json_array(percent))
                            .raw("class", json_array(classes))
                            .done());
    }
    for (const PathResult& r : day) {
        muf.push_back(json_number(r.muf, 2));
        luf.push_back(json_number(r.luf, 2));
    }
    return json_reply(path_head(setup, service.settings)
                          .raw("bands", json_array(bands))
                          .raw("muf", json_array(muf))
                          .raw("luf", json_array(luf))
                          .done());
}

// ---- the area --------------------------------------------------------------------------------

// The band an area shows: `band` names one of the band table's ("20m"), `mhz` any frequency (with
// the antennas of the table's nearest band); neither: the MUF alone. The area's query then holds
// that one band.
struct AreaSetup {
    Setup setup;
    real utc = 0;
    real step_deg = 0;
    bool with_band = false;
};

AreaSetup read_area(const Service& service, Params& p, real default_step) {
    const Settings& s = service.settings;
    AreaSetup a;
    a.setup = read_setup(service, p, false);
    a.utc = read_utc(service, p, a.setup);
    a.step_deg = p.number("step", default_step, AREA_STEP_LOWEST, AREA_STEP_MAX_DEG);
    PathQuery& q = a.setup.query;
    q.band_count = 0;
    if (p.given("band") && p.given("mhz")) p.refuse("band, mhz: give one of them");
    if (const std::string* name = p.text("band")) {
        for (int b = 1; b <= std::min<int>(s.band_count, BAND_SLOTS) && !a.with_band; ++b)
            if (metre_band_label(s.bands[static_cast<std::size_t>(b)].freq_mhz) == *name) {
                q.bands[0] = settings_query(s).bands[static_cast<std::size_t>(b - 1)];
                a.with_band = true;
            }
        if (!a.with_band) p.refuse("band: \"" + name->substr(0, 16) + "\" is not a band of the band table");
    } else if (p.given("mhz")) {
        q.bands[0] = band_with_table_antennas(s, p.number("mhz", 14.2f, BAND_LOW_MHZ, BAND_HIGH_MHZ));
        a.with_band = true;
    }
    if (a.with_band) q.band_count = 1;
    q.local_time_h = local_time_of(a.setup, a.utc);
    return a;
}

Response area_reply(const Service& service, const Request& request) {
    Params p{request};
    const AreaSetup a = read_area(service, p, AREA_JSON_STEP_DEFAULT);
    if (!p.ok()) return json_error(p.error);
    const AreaResult area = service_area(service, a.setup.query, a.step_deg);
    std::vector<std::string> muf_rows, reliability_rows;
    std::vector<std::string> muf, percent;
    for (int row = 0; row < area.grid.rows; ++row) {
        muf.clear();
        percent.clear();
        for (int column = 0; column < area.grid.columns; ++column) {
            const AreaCell& cell = area.at(row, column);
            muf.push_back(json_number(cell.muf, 1));
            if (a.with_band) {
                const real freq = a.setup.query.bands[0].freq_mhz;
                const BandReliability r =
                    band_reliability(freq, cell.muf, cell.luf, cell.prcv_db[0], a.setup.mode, a.setup.site);
                percent.push_back(std::to_string(std::lround(std::clamp(r.reliability * 100.0f, 0.0f, 100.0f))));
            }
        }
        muf_rows.push_back(json_array(muf));
        if (a.with_band) reliability_rows.push_back(json_array(percent));
    }
    JsonObject grid;
    grid.number("step_deg", area.grid.step_deg, 2).whole("rows", area.grid.rows).whole("columns", area.grid.columns);
    grid.number("lat0", area.grid.lat_deg(0), 2).number("lon0", area.grid.lon_east_deg(0), 2);
    JsonObject o;
    o.raw("inputs", inputs_json(a.setup, false, service.settings)).number("utc", area.utc, 2);
    o.number("local", a.setup.query.local_time_h, 2).raw("grid", grid.done());
    if (a.with_band) {
        const real freq = a.setup.query.bands[0].freq_mhz;
        o.raw("band", JsonObject{}.number("freq", freq, 2).string("band", metre_band_label(freq)).done());
    } else {
        o.raw("band", "null");
    }
    o.raw("muf", json_array(muf_rows));
    if (a.with_band) o.raw("reliability", json_array(reliability_rows));
    return json_reply(o.done());
}

// The home-centred coverage map skyhop-predict --area --png draws: by MUF, or with band or mhz by
// that band's signal class.
Response coverage_reply(const Service& service, const Request& request) {
    Params p{request};
    const AreaSetup a = read_area(service, p, AREA_PICTURE_STEP_DEFAULT);
    if (!p.ok()) return json_error(p.error);
    const Setup& setup = a.setup;
    const AreaResult area = service_area(service, setup.query, a.step_deg);
    CoverageMapRequest picture;
    picture.home_lat = setup.de.lat;
    picture.home_lon = setup.de.lon;
    picture.moment.month_index = static_cast<int16>(setup.month - 1);
    picture.moment.day_of_month = setup.day;
    picture.moment.local_time_h = setup.query.local_time_h;
    picture.band = a.with_band ? 0 : -1;
    picture.band_freq_mhz = a.with_band ? setup.query.bands[0].freq_mhz : 0;
    // A request that names a mode has its band classed by the reliability for it; without one, by
    // the received power.
    picture.rule.by_reliability = p.given("mode");
    picture.rule.mode = setup.mode;
    picture.rule.site = setup.site;
    // A DX station, when one is asked for, is marked with its path (the page sends the one it shows).
    if (p.given("dx")) {
        Station dx;
        place(service, p, "dx", dx);
        if (!p.ok()) return json_error(p.error);
        picture.dx_known = true;
        picture.dx_lat = dx.lat;
        picture.dx_lon = dx.lon;
        picture.dx_long_path = setup.long_path;
    }
    CoverageCaption caption;
    caption.month = setup.month;
    caption.day = static_cast<int>(setup.day);
    caption.ssn = setup.ssn;
    caption.method = method_name(service.settings);
    caption.power_w = setup.power_w;
    caption.long_path = setup.long_path;
    caption_coverage_map(picture, area, caption);
    std::vector<std::uint8_t> png;
    bool drawn = false;
    service_run(service, 1,
                [&](int) { drawn = platform::png_bytes(coverage_map_picture(area, picture, service.world), png); });
    if (!drawn) {
        Response failed = json_error("the picture could not be made");
        failed.status = 503;
        return failed;
    }
    Response response;
    response.content_type = "image/png";
    response.headers.emplace_back("Cache-Control", SHAREABLE);
    response.body.assign(png.begin(), png.end());
    return response;
}

}  // namespace

std::optional<Response> api_route(const Service& service, const Request& request) {
    const std::string& path = request.path;
    if (path != "/api" && path.rfind("/api/", 0) != 0) return std::nullopt;
    if (request.method != "GET" && request.method != "HEAD") {
        Response refused = json_error("only GET and HEAD");
        refused.status = 405;
        return refused;
    }
    if (path == "/api/health") return health(service);
    if (path == "/api/predict/hourly") return predict_hourly(service, request);
    if (path == "/api/bands") return bands_now(service, request);
    if (path == "/api/v1/locate") return locate_reply(service, request);
    if (path == "/api/v1/path") return path_reply(service, request);
    if (path == "/api/v1/day") return day_reply(service, request);
    if (path == "/api/v1/grid") return grid_reply(service, request);
    if (path == "/api/v1/area") return area_reply(service, request);
    if (path == "/api/v1/coverage.png") return coverage_reply(service, request);
    Response missing = json_error("no such endpoint: " + path.substr(0, 64));
    missing.status = 404;
    return missing;
}

}  // namespace serve
