// The HamClock band matrix against the engine, through the server's own routing: each served row is
// the engine's prediction at the UTC hour it is filed under, for a home far from Greenwich, and a
// sunspot number taken from the settings (no request number, no SUNSPOT.TBL month) is held to its
// rule before the engine and the settings line see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/predict.h"
#include "engine/reliability.h"
#include "reports/predict_adapter.h"
#include "serve/command.h"
#include "serve/hamclock.h"
#include "serve/routes.h"
#include "shipped_service.h"

namespace {

using serve_test::parsed_request;
using serve_test::shipped_service;

serve::Response answer(const serve::Service& service, const std::string& target) {
    serve::ResponseCache none({0, 0});
    return serve::route_request(service, parsed_request(target), none);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::string BC = "/ham/HamClock/fetchBandConditions.pl?";

// Sydney (DE, UTC + 10 h by its meridian) to Tokyo (DX) in June at SSN 80, CW (19 dB-Hz), 100 W,
// 3 degrees, as the client asks; the asked hour is 5 UTC.
const std::string SYDNEY_TOKYO =
    "YEAR=2026&MONTH=6&RXLAT=35.700&RXLNG=139.700&TXLAT=-33.900&TXLNG=151.200&UTC=5&PATH=0&POW=100&MODE=19&TOA=3.0"
    "&SSN=80";

// The matrix row the engine gives at `utc`: the nine bands with isotropic antennas at both ends,
// the settings' method, each band's reliability for 19 dB-Hz to two decimals.
std::string engine_row(const serve::Service& service, int utc) {
    PathQuery q = settings_query(service.settings);
    q.tx_lat_deg = -33.9f;
    q.tx_lon_east_deg = 151.2f;
    q.rx_lat_deg = 35.7f;
    q.rx_lon_east_deg = 139.7f;
    q.long_path = false;
    q.month = 6;
    q.day = 15;
    q.ssn = 80;
    q.min_elevation_deg = 3;
    q.tx_power_w = 100;
    q.extra_hops = 0;
    q.band_count = static_cast<int>(serve::HAMCLOCK_BANDS_MHZ.size());
    for (std::size_t b = 0; b < serve::HAMCLOCK_BANDS_MHZ.size(); ++b)
        q.bands[b] = isotropic_band(serve::HAMCLOCK_BANDS_MHZ[b]);
    q.local_time_h = home_local_time(static_cast<real>(utc), q.tx_lon_east_deg);
    const PathResult r = predict(q, sea_lookup_of(service.sea_mask));
    EXPECT_NEAR(r.utc, static_cast<real>(utc), 0.001f);
    std::string row;
    for (std::size_t b = 0; b < serve::HAMCLOCK_BANDS_MHZ.size(); ++b) {
        const real p = band_reliability(serve::HAMCLOCK_BANDS_MHZ[b], r.muf, r.luf, r.bands[b].prcv,
                                        needs_in_db_hz("CW", 19), service.noise_site)
                           .reliability;
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(p));
        row += (b > 0 ? "," : "") + std::string(text);
    }
    return row;
}

TEST(HamClockRows, EachServedRowIsTheEngineAtItsUtcHour) {
    const serve::Response r = answer(shipped_service(), BC + SYDNEY_TOKYO);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::vector<std::string> lines = lines_of(r.body);
    ASSERT_EQ(lines.size(), 26U);
    EXPECT_EQ(lines[0], engine_row(shipped_service(), 5)) << "the asked hour's row";
    std::vector<std::string> rows;
    for (int i = 1; i <= 24; ++i) {
        const int utc = i % 24;
        SCOPED_TRACE(testing::Message() << "UTC " << utc);
        const std::string row = engine_row(shipped_service(), utc);
        EXPECT_EQ(lines[static_cast<std::size_t>(i + 1)], std::to_string(utc) + " " + row);
        rows.push_back(row);
    }
    // The path's day: hours differ, so a row filed under another hour would show.
    std::sort(rows.begin(), rows.end());
    EXPECT_GT(std::unique(rows.begin(), rows.end()) - rows.begin(), 6);
}

// A number from the settings outside its rule (a service whose settings were made in code, not by
// SKYHOP.DEF's reader, which holds them already) is held to it: 1000 to 300, -500 to the -103.78 a
// flux of 0 gives. The reply names the held number and predicts with it.
TEST(HamClockRows, TheSettingsNumberIsHeldToItsRule) {
    // The year 2100 lies outside SUNSPOT.TBL: the settings' number is the one taken.
    const std::string matrix =
        BC + "YEAR=2100&MONTH=12&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16&POW=100&MODE=19&TOA=3";
    // The JSON API takes the month nearest the service's today, put in 2100 as well.
    const std::string path = "/api/v1/path?dx=40.7,-74&month=12&utc=16";
    const struct {
        real given, held;
        const char* settings_line;
        const char* json;
    } cases[] = {
        {1000, 300, "100W,CW,TOA>3,SP,S=300D", "\"ssn\":300.0,\"ssnSource\":\"SKYHOP.DEF\""},
        {-500, -103.78f, "100W,CW,TOA>3,SP,S=-104D", "\"ssn\":-103.8,\"ssnSource\":\"SKYHOP.DEF\""},
        {1e30f, 300, "100W,CW,TOA>3,SP,S=300D", "\"ssn\":300.0,\"ssnSource\":\"SKYHOP.DEF\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "settings number " << c.given);
        serve::Service given = shipped_service();
        given.settings.sunspot_number = c.given;
        given.today = [] { return platform::UtcDate{2100, 6, 15}; };
        serve::Service held = given;
        held.settings.sunspot_number = c.held;
        const serve::Response a = answer(given, matrix);
        const serve::Response b = answer(held, matrix);
        ASSERT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(lines_of(a.body)[1], c.settings_line);
        EXPECT_EQ(a.body, b.body);
        const serve::Response json = answer(given, path);
        ASSERT_EQ(json.status, 200) << json.body.substr(0, 300);
        EXPECT_NE(json.body.find(c.json), std::string::npos) << json.body.substr(0, 400);
        EXPECT_EQ(json.body, answer(held, path).body);
    }
}

}  // namespace
