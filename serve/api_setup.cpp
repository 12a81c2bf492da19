// A request's setup for the JSON API, the figures of one band and the JSON pieces the replies
// share (serve/api_setup.h).
#include "serve/api_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/calendar.h"
#include "core/numeric.h"
#include "engine/coverage.h"
#include "map/area_picture.h"
#include "reports/ccir_load.h"
#include "reports/predict_adapter.h"

namespace serve::api {

namespace {

// prcv is dB over the power of 0.5 uV across 50 ohms, (0.5e-6)^2 / 50 = 5e-15 W: -143.0103 dBW.
const double PRCV_REFERENCE_DBW = 10.0 * std::log10(5e-15);

}  // namespace

// A band's class by its reliability, taken as the whole percent the reply shows beside it, so the
// two agree at the steps (a reliability of 9.6 % shows as 10 and is weak, not closed).
SignalClass percent_class(long percent) { return reliability_class(static_cast<real>(percent) / 100.0f); }

// The MUF model of the method in force: |1| MAXIMUF 3.0, |3| with the maps the CCIR maps, any
// other MINIMUF 3.5.
std::string method_name(const Settings& settings) {
    return method_model_name(settings.method_code, settings.ccir != nullptr);
}

std::string model_name(const Settings& settings) {
    return std::string("SKYHOP ") + SKYHOP_VERSION + " " + method_name(settings);
}

// The dashboard's status word of a band: its class by the reliability, in the dashboard's words.
const char* status_word(long percent) {
    constexpr const char* WORDS[] = {"CLOSED", "POOR", "FAIR", "GOOD"};
    return WORDS[static_cast<int>(percent_class(percent))];
}

platform::UtcMoment clock_now(const Service& service) { return service.now ? service.now() : platform::utc_now(); }

// The request's utc; without it and a month, the clock's hour and minute (UTC). A month without a
// utc is refused as before.
real read_utc(const Service& service, Params& p, Setup& setup) {
    if (p.given("utc") || !setup.date_from_clock) return p.utc_hours("utc", true);
    const platform::UtcMoment now = clock_now(service);
    setup.now = platform::moment_text(now);
    setup.utc_from_clock = true;
    return static_cast<real>(now.hour) + static_cast<real>(now.minute) / 60.0f;
}

// The engine's query of a request's setup: the settings in force (method, minimum elevation,
// bands) with the request's stations, moment, sunspot number, power and path.
PathQuery query_of(const Setup& setup, const Settings& s) {
    PathQuery q = settings_query(s);
    q.tx_lat_deg = setup.de.lat;
    q.tx_lon_east_deg = setup.de.lon;
    q.rx_lat_deg = setup.dx.lat;
    q.rx_lon_east_deg = setup.dx.lon;
    q.long_path = setup.long_path;
    q.month = static_cast<int16>(setup.month);
    q.day = setup.day;
    q.ssn = setup.ssn;
    q.tx_power_w = setup.power_w;
    q.extra_hops = 0;  // as the reports predict
    return q;
}

void place(const Service& service, Params& p, std::string_view name, Station& station) {
    std::string why;
    if (!locate(service, *p.text(name), station, why)) p.refuse(std::string(name) + ": " + why);
}

namespace {

// The request's ssn, else the month's number of SUNSPOT.TBL, else SKYHOP.DEF's. Both forms send a
// month without a year: the table is read for the occurrence of that month nearest to today's UTC
// date. The month is read before.
void read_ssn(const Service& service, Params& p, Setup& setup) {
    setup.ssn_given = p.given("ssn");
    if (setup.ssn_given) {
        setup.ssn = p.number("ssn", 0, MIN_SSN, MAX_SSN);
        setup.ssn_choice.source = SsnSource::request;
        return;
    }
    setup.ssn_choice = unrequested_ssn(service, 0, setup.month);
    setup.ssn = setup.ssn_choice.ssn;
}

}  // namespace

// The dashboard form's ssn: held to the engine's range rather than refused. OpenHamClock, refused
// (ssn=350 once was), shows its own estimate in place of ours and never says so to its user; the
// reply names the number used and the one asked.
void read_dashboard_ssn(const Service& service, Params& p, Setup& setup) {
    if (!p.given("ssn")) {
        read_ssn(service, p, setup);
        return;
    }
    setup.ssn_given = true;
    setup.ssn_choice.source = SsnSource::request;
    setup.ssn = p.held_number("ssn", 0, MIN_SSN, MAX_SSN, setup.ssn_held);
    if (setup.ssn_held) setup.asked_ssn = static_cast<real>(std::strtod(p.text("ssn")->c_str(), nullptr));
}

// "ssnSource" ("request", "table" or "SKYHOP.DEF") after the number, and for the table the month
// read and its kind: "ssnMonth": "2027-01", "ssnKind": "observed" or "predicted".
void ssn_fields(JsonObject& o, const Setup& setup) {
    o.number("ssn", setup.ssn, 1).string("ssnSource", ssn_source_name(setup.ssn_choice.source));
    if (setup.ssn_choice.source != SsnSource::table) return;
    char month[16];
    std::snprintf(month, sizeof month, "%04d-%02d", setup.ssn_choice.year % 10000, setup.ssn_choice.month % 100);
    o.string("ssnMonth", month).string("ssnKind", sunspot_kind_name(setup.ssn_choice.kind));
}

// The /api/v1/ form: de (default home), dx, month, day, ssn, power, mode, noise, path.
Setup read_setup(const Service& service, Params& p, bool with_dx) {
    const Settings& s = service.settings;
    Setup setup;
    setup.de = home_station(s);
    if (p.given("de")) place(service, p, "de", setup.de);
    if (with_dx) {
        if (p.given("dx"))
            place(service, p, "dx", setup.dx);
        else
            p.refuse("dx: required (a call sign, a Maidenhead locator or LAT,LON)");
    }
    // Without a month, the clock's UTC date (its day unless one is given).
    if (p.given("month")) {
        setup.month = p.whole("month", 1, 1, 12, true);
        setup.day = static_cast<real>(p.whole("day", DEFAULT_DAY, 1, 31));
    } else {
        const platform::UtcMoment now = clock_now(service);
        setup.now = platform::moment_text(now);
        setup.date_from_clock = true;
        setup.month = now.month;
        setup.day = static_cast<real>(p.whole("day", now.day, 1, 31));
    }
    if (p.ok() && !month_day_exists(setup.month, static_cast<int>(setup.day)))
        p.refuse("day: no day " + std::to_string(static_cast<int>(setup.day)) + " in month " +
                 std::to_string(setup.month));
    read_ssn(service, p, setup);
    setup.power_w = p.number("power", s.tx_power_w, MIN_POWER_W, MAX_POWER_W);
    setup.mode = p.mode("mode", Mode::ssb);
    setup.site = p.noise_site("noise", service.noise_site);
    setup.long_path = p.long_path("path");

    setup.query = query_of(setup, s);
    return setup;
}

// The home local time of a UTC hour, the engine's moment.
real local_time_of(const Setup& setup, real utc) { return home_local_time(utc, setup.de.lon); }

std::string station_json(const Station& s) {
    JsonObject o;
    o.string("text", s.text).string("kind", s.kind).string("name", s.name);
    if (!s.prefix.empty()) o.string("prefix", s.prefix);
    return o.number("lat", s.lat, 4).number("lon", s.lon, 4).done();
}

std::string inputs_json(const Setup& setup, bool with_dx, const Settings& s) {
    JsonObject o;
    o.raw("de", station_json(setup.de));
    if (with_dx) o.raw("dx", station_json(setup.dx));
    o.whole("month", setup.month).whole("day", static_cast<long>(setup.day));
    if (!setup.now.empty()) {
        o.string("now", setup.now).string("fromClock", setup.utc_from_clock ? "date and utc" : "date");
    }
    ssn_fields(o, setup);
    o.number("power_w", setup.power_w, 3).string("mode", mode_needs(setup.mode).name);
    o.string("noise", noise_site_name(setup.site)).string("path", setup.long_path ? "LP" : "SP");
    o.string("model", model_name(s)).flag("lon_east_positive", true);
    return o.done();
}

BandFigures band_figures(const PathQuery& q, const PathResult& r, int b, Mode mode, NoiseSite site) {
    BandFigures f;
    f.freq_mhz = q.bands[static_cast<std::size_t>(b)].freq_mhz;
    f.prcv_db = r.bands[static_cast<std::size_t>(b)].prcv;
    f.open = band_open(f.freq_mhz, f.prcv_db, r.muf, r.luf);
    f.estimate = band_reliability(f.freq_mhz, r.muf, r.luf, f.prcv_db, mode, site);
    f.percent = std::lround(std::clamp(f.estimate.reliability * 100.0f, 0.0f, 100.0f));
    f.sdbw = f.prcv_db + PRCV_REFERENCE_DBW;
    return f;
}

std::string band_json(const BandFigures& f) {
    return JsonObject{}
        .number("freq", f.freq_mhz, 2)
        .string("band", metre_band_label(f.freq_mhz))
        .number("prcv", f.prcv_db, 1)
        .flag("open", f.open)
        .whole("reliability", f.percent)
        .number("snr", f.estimate.snr_db, 1)
        .number("sdbw", f.sdbw, 1)
        .done();
}

std::vector<PathResult> predict_hours(const Service& service, const Setup& setup) {
    std::array<real, 24> local{};
    for (int h = 0; h < 24; ++h) local[static_cast<std::size_t>(h)] = local_time_of(setup, static_cast<real>(h));
    return predict_day(setup.query, sea_lookup_of(service.sea_mask), local);
}

}  // namespace serve::api
