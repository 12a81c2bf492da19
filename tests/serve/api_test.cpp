// The JSON API through api_route: each endpoint's shape, its numbers against skyhop-predict's for
// the same path and moment, and bad input answered 400 with a JSON error.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "predict/predict_cli.h"
#include "serve/command.h"
#include "serve/http.h"
#include "serve/service.h"

namespace {

const std::string DATA = std::string(SKYHOP_SOURCE_DIR) + "/data/";

// The service as the server loads it, from the shipped data files.
std::unique_ptr<serve::Service> load_service() {
    auto service = std::make_unique<serve::Service>();
    serve::load_service(*service, DATA);
    EXPECT_GT(service->atlas.atlas_count(), 0) << service->data_notes;
    // A fixed today, which picks the year of a month asked without one: the replies without an ssn
    // then read the same month of SUNSPOT.TBL whenever the test runs.
    service->today = [] { return platform::UtcDate{2026, 6, 15}; };
    // And a fixed now, which a request without a month or a utc takes.
    service->now = [] { return platform::UtcMoment{2026, 6, 15, 15, 30}; };
    return service;
}

const serve::Service& service() {
    static const std::unique_ptr<serve::Service> loaded = load_service();
    return *loaded;
}

// "/api/v1/path?dx=VP8LP&utc=14" as the connection code hands it over (already decoded).
serve::Request get(const std::string& target) {
    serve::Request r;
    r.method = "GET";
    r.target = target;
    const std::size_t q = target.find('?');
    r.path = target.substr(0, q);
    if (q != std::string::npos) {
        std::stringstream pairs(target.substr(q + 1));
        std::string pair;
        while (std::getline(pairs, pair, '&')) {
            const std::size_t eq = pair.find('=');
            r.query.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
        }
    }
    return r;
}

serve::Response answer(const std::string& target) {
    const auto reply = serve::api_route(service(), get(target));
    EXPECT_TRUE(reply.has_value()) << target;
    return reply.value_or(serve::Response{});
}

json_test::Value json_of(const std::string& target, int status = 200) {
    const serve::Response reply = answer(target);
    EXPECT_EQ(reply.status, status) << target << "\n" << reply.body;
    EXPECT_EQ(reply.content_type, "application/json") << target;
    json_test::Value v;
    EXPECT_TRUE(json_test::parse(reply.body, v)) << "not JSON: " << reply.body.substr(0, 400);
    return v;
}

// skyhop-predict's CSV rows for the same request, as columns by name.
struct CsvRows {
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;
    double at(std::size_t row, const std::string& name) const {
        for (std::size_t c = 0; c < names.size(); ++c)
            if (names[c] == name) return rows.at(row).at(c);
        ADD_FAILURE() << "no column " << name;
        return NAN;
    }
};
CsvRows predict_csv(const std::string& flags) {
    std::vector<std::string> args = {"--defaults",         DATA + "SKYHOP.DEF", "--sea-mask",
                                     DATA + "SEA-MAP.DAT", "--format",          "csv"};
    std::stringstream words(flags);
    for (std::string w; words >> w;) args.push_back(w);
    std::ostringstream out, err;
    EXPECT_EQ(predict_main(args, out, err), 0) << err.str();
    CsvRows csv;
    std::stringstream lines(out.str());
    std::string line;
    for (bool header = true; std::getline(lines, line); header = false) {
        std::stringstream cells(line);
        std::vector<double> row;
        for (std::string cell; std::getline(cells, cell, ',');) {
            if (header)
                csv.names.push_back(cell);
            else
                row.push_back(std::stod(cell));
        }
        if (!header) csv.rows.push_back(row);
    }
    return csv;
}

TEST(ApiHealth, NamesTheModelAndTheData) {
    const json_test::Value v = json_of("/api/health");
    EXPECT_EQ(v["status"].text, "ok");
    EXPECT_EQ(v["model"].text, std::string("SKYHOP ") + SKYHOP_VERSION + " MAXIMUF 3.0");  // SKYHOP.DEF's method 1
    EXPECT_EQ(v["version"].text, SKYHOP_VERSION);
    EXPECT_EQ(v["data"]["ssn"].number, 100);
    EXPECT_EQ(v["data"]["bands"].size(), 8U);
    EXPECT_GT(v["data"]["atlasEntries"].number, 300);
    EXPECT_EQ(v["data"]["ccirMaps"].text, "not found");  // the tests' service loads no maps
}

// With the CCIR maps the server's method is theirs: /api/health names the folder and the model,
// and a path's MUF is the maps' (skyhop-predict's with the same maps and method).
TEST(ApiHealth, NamesTheCcirMapsInUse) {
    std::string dir;
    for (const char* up : {"/../shared/data/ccir", "/../../shared/data/ccir"}) {
        const std::string d = std::string(SKYHOP_SOURCE_DIR) + up;
        if (std::ifstream(d + "/fof2CCIR.asc").good()) dir = d;
    }
    if (dir.empty()) GTEST_SKIP() << "the CCIR coefficient files are not beside the source tree";
    serve::Service with_maps;
    serve::load_service(with_maps, DATA);
    serve::use_ccir_maps(with_maps, dir);
    EXPECT_EQ(with_maps.settings.method_code, 3);
    const auto reply = serve::api_route(with_maps, get("/api/health"));
    ASSERT_TRUE(reply.has_value());
    json_test::Value v;
    ASSERT_TRUE(json_test::parse(reply->body, v)) << reply->body;
    EXPECT_EQ(v["model"].text, std::string("SKYHOP ") + SKYHOP_VERSION + " CCIR maps");
    EXPECT_EQ(v["data"]["ccirMaps"].text, std::filesystem::path(dir).lexically_normal().string());
    // A folder without them leaves the method as it was, and says nothing when nothing asked.
    serve::Service without;
    serve::load_service(without, DATA);
    serve::use_ccir_maps(without, std::string(SKYHOP_BINARY_DIR) + "/no-ccir-here");
    EXPECT_EQ(without.settings.method_code, 1);
}

// The 24 hours of OpenHamClock's request: each hour's MUF and every band as skyhop-predict gives
// the same path with the bands the client names and isotropic antennas (txGain=0 changes nothing:
// the client adds its antenna's gain itself).
TEST(ApiHourly, TheClientsShapeWithSkyhopPredictsNumbers) {
    const json_test::Value v =
        json_of("/api/predict/hourly?txLat=40&txLon=-75&rxLat=35.7&rxLon=139.7&ssn=71&month=6&txPower=100&txGain=0");
    EXPECT_EQ(v["ssn"].number, 71);
    EXPECT_EQ(v["ssnSource"].text, "request");
    EXPECT_EQ(v["mode"].text, "SSB");
    ASSERT_EQ(v["hourly"].size(), 24U);
    // 160..10 m without 60 m: the client takes each frequency for the nearest of these, within 2 MHz.
    const double client_band_mhz[] = {1.8, 3.5, 7, 10, 14, 18, 21, 24, 28};
    const CsvRows csv = predict_csv(
        "--home 40,-75 --dx 35.7,139.7 --date 06-15 --ssn 71 --power 100 --mode SSB --isotropic "
        "--band 1.9,10,H,2.1,10,H,2.1 --band 3.6,10,H,2.1,10,H,2.1 --band 7.1,10,H,2.1,10,H,2.1 "
        "--band 10.12,10,H,2.1,10,H,2.1 --band 14.2,10,H,2.1,10,H,2.1 --band 18.1,10,H,2.1,10,H,2.1 "
        "--band 21.2,10,H,2.1,10,H,2.1 --band 24.9,10,H,2.1,10,H,2.1 --band 28.5,10,H,2.1,10,H,2.1");
    for (std::size_t h = 0; h < 24; ++h) {
        const json_test::Value& hour = v["hourly"][h];
        EXPECT_EQ(hour["hour"].number, static_cast<double>(h));
        EXPECT_NEAR(hour["muf"].number, csv.at(h, "muf"), 0.006) << "UTC " << h;
        ASSERT_EQ(hour["frequencies"].size(), 9U);
        for (std::size_t b = 0; b < 9; ++b) {
            const json_test::Value& f = hour["frequencies"][b];
            const std::string n = std::to_string(b + 1);
            std::size_t nearest = 0;
            for (std::size_t k = 1; k < 9; ++k)
                if (std::fabs(f["freq"].number - client_band_mhz[k]) <
                    std::fabs(f["freq"].number - client_band_mhz[nearest]))
                    nearest = k;
            EXPECT_EQ(nearest, b) << f["freq"].number << " MHz";
            EXPECT_LT(std::fabs(f["freq"].number - client_band_mhz[b]), 2.0);
            EXPECT_NEAR(f["reliability"].number, 100 * csv.at(h, "rel" + n), 1.0) << "UTC " << h << " band " << n;
            EXPECT_NEAR(f["sdbw"].number, csv.at(h, "prcv" + n) - 143.0103, 0.06);
        }
    }
}

TEST(ApiBands, OneHourAsTheHourlyReplyHasIt) {
    const std::string path = "txLat=51.5&txLon=-0.1&rxLat=-33.9&rxLon=151.2&month=11&txPower=400";
    const json_test::Value hourly = json_of("/api/predict/hourly?" + path);
    const json_test::Value now = json_of("/api/bands?" + path + "&hour=9");
    // No ssn: both read SUNSPOT.TBL's November nearest the service's today.
    EXPECT_EQ(now["ssnSource"].text, "table");
    EXPECT_EQ(now["ssnMonth"].text, "2026-11");
    EXPECT_EQ(now["ssnSource"].text, hourly["ssnSource"].text);
    EXPECT_EQ(now["ssn"].number, hourly["ssn"].number);
    EXPECT_EQ(now["muf"].number, hourly["hourly"][9]["muf"].number);
    const char* names[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m"};
    ASSERT_EQ(now["bands"].size(), 9U);
    for (std::size_t b = 0; b < 9; ++b) {
        const json_test::Value& band = now["bands"][names[b]];
        EXPECT_EQ(band["reliability"].number, hourly["hourly"][9]["frequencies"][b]["reliability"].number) << names[b];
        const double r = band["reliability"].number;
        EXPECT_EQ(band["status"].text, r >= 66 ? "GOOD" : r >= 33 ? "FAIR" : r >= 10 ? "POOR" : "CLOSED");
    }
}

// The dashboard moves these figures by its own margin for the operator's power and antenna gain,
// so they stay at 100 W from the band table's antennas whatever it sends; it sees what it asked.
TEST(ApiBands, FiguresStayAtTheReferencePowerTheClientAdjustsFrom) {
    const std::string path = "/api/bands?txLat=51.5&txLon=-0.1&rxLat=40.7&rxLon=-74&month=12&hour=14";
    const json_test::Value plain = json_of(path);
    const json_test::Value strong = json_of(path + "&txPower=1000&txGain=6");
    EXPECT_EQ(plain["txPower"].number, 100);
    EXPECT_EQ(strong["txPower"].number, 100);
    EXPECT_EQ(strong["txPowerAsked"].number, 1000);
    EXPECT_EQ(strong["txGainAsked"].number, 6);
    for (const char* band : {"40m", "20m", "15m", "10m"}) {
        EXPECT_EQ(strong["bands"][band]["reliability"].number, plain["bands"][band]["reliability"].number) << band;
        EXPECT_EQ(strong["bands"][band]["sdbw"].number, plain["bands"][band]["sdbw"].number) << band;
    }
}

TEST(ApiLocate, CallsLocatorsAndPositions) {
    struct Case {
        const char* q;
        const char* kind;
        double lat, lon;  // east positive
    };
    const Case cases[] = {
        {"FN20", "locator", 40.5, -75},
        {"io91wm", "locator", 51.5208, -0.125},
        {"40.5,-75.25", "position", 40.5, -75.25},
        {"40N,75W", "position", 40, -75},
        {"33.9S, 151.2E", "position", -33.9, 151.2},
    };
    for (const Case& c : cases) {
        const json_test::Value v = json_of(std::string("/api/v1/locate?q=") + c.q);
        EXPECT_EQ(v["kind"].text, c.kind) << c.q;
        EXPECT_NEAR(v["lat"].number, c.lat, 0.001) << c.q;
        EXPECT_NEAR(v["lon"].number, c.lon, 0.001) << c.q;
    }
    // A call by the atlas: the Falklands (SKYHOP.ATL's VP8, 51.63 S 58.72 W).
    const json_test::Value vp8 = json_of("/api/v1/locate?q=vp8lp");
    EXPECT_EQ(vp8["kind"].text, "call");
    EXPECT_EQ(vp8["text"].text, "VP8LP");
    EXPECT_NEAR(vp8["lat"].number, -51.63, 0.001);
    EXPECT_NEAR(vp8["lon"].number, -58.72, 0.001);
    EXPECT_FALSE(vp8["name"].text.empty());
    // A call by ALIAS.ATL: 3Y0J is Bouvet (54.42 S 3.38 E), not Norway.
    const json_test::Value bouvet = json_of("/api/v1/locate?q=3Y0J");
    EXPECT_EQ(bouvet["kind"].text, "call");
    EXPECT_EQ(bouvet["name"].text, "Bouvet");
    EXPECT_NEAR(bouvet["lat"].number, -54.42, 0.001);
    EXPECT_NEAR(bouvet["lon"].number, 3.38, 0.001);
}

// Without a month a request takes the service clock's date, and without a utc too its moment; the
// inputs say so. Given both, the reply is as it always was.
TEST(ApiNow, TheClockFillsWhatIsNotGiven) {
    struct Case {
        const char* asked;
        const char* same_as;  // the request with the clock's reading typed in
        const char* from_clock;
    };
    const Case cases[] = {
        {"/api/v1/path?dx=JA1", "/api/v1/path?dx=JA1&month=6&day=15&utc=15:30", "date and utc"},
        {"/api/v1/path?dx=JA1&utc=9", "/api/v1/path?dx=JA1&month=6&day=15&utc=9", "date"},
        {"/api/v1/day?dx=JA1", "/api/v1/day?dx=JA1&month=6&day=15", "date"},
        {"/api/v1/area?step=10", "/api/v1/area?step=10&month=6&day=15&utc=15:30", "date and utc"},
    };
    for (const Case& c : cases) {
        const json_test::Value by_clock = json_of(c.asked), typed = json_of(c.same_as);
        EXPECT_EQ(by_clock["inputs"]["now"].text, "2026-06-15T15:30Z") << c.asked;
        EXPECT_EQ(by_clock["inputs"]["fromClock"].text, c.from_clock) << c.asked;
        EXPECT_FALSE(typed["inputs"].has("now")) << c.same_as;
        EXPECT_EQ(by_clock["muf"].number, typed["muf"].number) << c.asked;
        EXPECT_EQ(by_clock["utc"].number, typed["utc"].number) << c.asked;
        EXPECT_EQ(by_clock["hours"].size(), typed["hours"].size()) << c.asked;
        EXPECT_EQ(by_clock["cells"].size(), typed["cells"].size()) << c.asked;
        EXPECT_EQ(by_clock["inputs"]["ssn"].number, typed["inputs"]["ssn"].number) << c.asked;
    }
}

// One moment of one path, and the 24 hours of another, against skyhop-predict with the band table
// of SKYHOP.DEF: the same stations (a call placed by the atlas), the same moment.
TEST(ApiPath, OneMomentAsSkyhopPredictGivesIt) {
    const json_test::Value v = json_of("/api/v1/path?dx=VP8LP&month=6&day=15&utc=14:00&mode=CW");
    // The reply's sunspot number is SUNSPOT.TBL's June nearest the service's today; skyhop-predict
    // is given it, its own today being the clock's.
    EXPECT_EQ(v["inputs"]["ssnSource"].text, "table");
    EXPECT_EQ(v["inputs"]["ssnMonth"].text, "2026-06");
    EXPECT_EQ(v["inputs"]["ssnKind"].text, "predicted");
    const CsvRows csv =
        predict_csv("--dx VP8LP --date 06-15 --utc 14:00 --mode CW --ssn " + std::to_string(v["inputs"]["ssn"].number));
    EXPECT_EQ(v["inputs"]["dx"]["kind"].text, "call");
    EXPECT_EQ(v["inputs"]["de"]["kind"].text, "home");
    EXPECT_EQ(v["hops"].number, csv.at(0, "hops"));
    EXPECT_NEAR(v["muf"].number, csv.at(0, "muf"), 0.006);
    EXPECT_NEAR(v["luf"].number, csv.at(0, "luf"), 0.006);
    EXPECT_NEAR(v["e_cutoff"].number, csv.at(0, "e_cutoff"), 0.006);
    EXPECT_NEAR(v["elevation_deg"].number, csv.at(0, "elevation"), 0.06);
    EXPECT_NEAR(v["local"].number, csv.at(0, "local_time"), 0.006);
    EXPECT_GT(v["range_km"].number, 10000);
    ASSERT_EQ(v["bands"].size(), 8U);
    for (std::size_t b = 0; b < 8; ++b) {
        const json_test::Value& band = v["bands"][b];
        const std::string n = std::to_string(b + 1);
        EXPECT_NEAR(band["freq"].number, csv.at(0, "f" + n), 0.006);
        EXPECT_NEAR(band["prcv"].number, csv.at(0, "prcv" + n), 0.06);
        EXPECT_EQ(band["open"].flag, csv.at(0, "open" + n) == 1) << "band " << n;
        EXPECT_NEAR(band["reliability"].number, 100 * csv.at(0, "rel" + n), 1.0) << "band " << n;
    }
}

TEST(ApiDay, TheDayAndTheGridAsSkyhopPredictsTable) {
    const std::string query = "de=FN20&dx=JA1ABC&month=3&day=21&ssn=40&power=1000&mode=FT8&path=LP";
    const json_test::Value day = json_of("/api/v1/day?" + query);
    const json_test::Value grid = json_of("/api/v1/grid?" + query);
    const CsvRows csv = predict_csv("--home FN20 --dx JA1ABC --date 03-21 --ssn 40 --power 1000 --long --mode FT8");
    EXPECT_EQ(day["inputs"]["ssnSource"].text, "request");
    EXPECT_EQ(day["inputs"]["path"].text, "LP");
    ASSERT_EQ(day["hours"].size(), 24U);
    ASSERT_EQ(grid["muf"].size(), 24U);
    ASSERT_EQ(grid["bands"].size(), 8U);
    for (std::size_t h = 0; h < 24; ++h) {
        const json_test::Value& hour = day["hours"][h];
        EXPECT_EQ(hour["utc"].number, static_cast<double>(h));
        EXPECT_NEAR(hour["muf"].number, csv.at(h, "muf"), 0.006) << "UTC " << h;
        EXPECT_NEAR(grid["muf"][h].number, csv.at(h, "muf"), 0.006) << "UTC " << h;
        EXPECT_NEAR(hour["luf"].number, csv.at(h, "luf"), 0.006) << "UTC " << h;
        for (std::size_t b = 0; b < 8; ++b) {
            const std::string n = std::to_string(b + 1);
            EXPECT_NEAR(hour["bands"][b]["prcv"].number, csv.at(h, "prcv" + n), 0.06);
            EXPECT_NEAR(hour["bands"][b]["reliability"].number, 100 * csv.at(h, "rel" + n), 1.0);
            EXPECT_EQ(grid["bands"][b]["reliability"][h].number, hour["bands"][b]["reliability"].number);
            // The page colours each cell by its class, the reliability's step at the percent shown.
            const double r = grid["bands"][b]["reliability"][h].number;
            EXPECT_EQ(grid["bands"][b]["class"][h].text, r >= 66   ? "strong"
                                                         : r >= 33 ? "fair"
                                                         : r >= 10 ? "weak"
                                                                   : "closed")
                << "UTC " << h << " band " << n;
        }
    }
}

// An area cell holds what the path to its centre gives, and the reply is bounded by its step.
TEST(ApiArea, CellsAreThePathsToTheirCentres) {
    const json_test::Value area = json_of("/api/v1/area?month=12&utc=18&step=10&band=20m&ssn=150");
    EXPECT_EQ(area["grid"]["rows"].number, 19);
    EXPECT_EQ(area["grid"]["columns"].number, 36);
    EXPECT_EQ(area["band"]["band"].text, "20m");
    ASSERT_EQ(area["muf"].size(), 19U);
    ASSERT_EQ(area["reliability"].size(), 19U);
    for (std::size_t row = 0; row < 19; ++row) {
        ASSERT_EQ(area["muf"][row].size(), 36U);
        ASSERT_EQ(area["reliability"][row].size(), 36U);
    }
    struct Cell {
        std::size_t row, column;
    };
    for (const Cell c : {Cell{13, 10}, Cell{5, 31}, Cell{9, 0}}) {
        const double lat = -90 + 10.0 * static_cast<double>(c.row), lon = -180 + 10.0 * static_cast<double>(c.column);
        const json_test::Value path =
            json_of("/api/v1/path?month=12&utc=18&ssn=150&dx=" + std::to_string(lat) + "," + std::to_string(lon));
        EXPECT_NEAR(area["muf"][c.row][c.column].number, path["muf"].number, 0.051) << lat << "," << lon;
        EXPECT_EQ(area["reliability"][c.row][c.column].number, path["bands"][3]["reliability"].number)
            << lat << "," << lon;  // band 4 of SKYHOP.DEF is 14.2 MHz
    }
    EXPECT_FALSE(json_of("/api/v1/area?month=12&utc=18&step=10").has("reliability"));  // the MUF alone
}

TEST(ApiCoverage, TheHomeCentredMapAsAPng) {
    for (const char* query :
         {"month=6&utc=12&step=10", "month=6&utc=12&step=10&band=20m&de=JA1ABC", "month=6&utc=12&step=10&mhz=50.1"}) {
        const serve::Response r = answer(std::string("/api/v1/coverage.png?") + query);
        EXPECT_EQ(r.status, 200) << query << r.body.substr(0, 200);
        EXPECT_EQ(r.content_type, "image/png");
        ASSERT_GT(r.body.size(), 24U);
        EXPECT_EQ(r.body.substr(1, 3), "PNG");
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(r.body[i]); };
        EXPECT_EQ((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19), 1280);  // IHDR width
    }
    // With a mode the band's classes follow the reliability for it, which the map shows.
    const std::string by_power = answer("/api/v1/coverage.png?month=6&utc=12&step=10&band=20m").body;
    const std::string by_reliability = answer("/api/v1/coverage.png?month=6&utc=12&step=10&band=20m&mode=CW").body;
    EXPECT_EQ(by_reliability.substr(1, 3), "PNG");
    EXPECT_NE(by_reliability, by_power);
}

TEST(ApiCoverage, ADxIsMarkedWithItsPathAndAStationThatIsNoneIsRefused) {
    const std::string plain = answer("/api/v1/coverage.png?month=6&utc=12&step=10").body;
    const serve::Response marked = answer("/api/v1/coverage.png?month=6&utc=12&step=10&dx=VP8LP");
    EXPECT_EQ(marked.status, 200) << marked.body.substr(0, 200);
    EXPECT_EQ(marked.content_type, "image/png");
    EXPECT_NE(marked.body, plain);
    const serve::Response long_path = answer("/api/v1/coverage.png?month=6&utc=12&step=10&dx=VP8LP&path=LP");
    EXPECT_EQ(long_path.status, 200);
    EXPECT_NE(long_path.body, marked.body);
    const serve::Response refused = answer("/api/v1/coverage.png?month=6&utc=12&step=10&dx=%23NOWHERE");
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.find("dx"), std::string::npos) << refused.body;
}

// Every refusal is a 400 with {"error": ...} naming the parameter, and nothing is predicted.
// OpenHamClock, refused, shows its own estimate without telling its user: what can be answered is
// (a sunspot number beyond the model's range is held to its end and the reply says so; the power
// and the gain are only echoed), and only a position off the globe is refused.
TEST(ApiDashboard, ASunspotNumberOrPowerOutsideTheRangeIsAnsweredAndNamed) {
    const std::string path = "txLat=51.5&txLon=-0.1&rxLat=40.7&rxLon=-74&month=12";
    const struct {
        const char* extra;
        double ssn;    // the number used
        double asked;  // ssnAsked, or NAN when the reply has none
        double power;  // txPowerAsked
    } cases[] = {
        {"&ssn=350", 300, 350, 100},
        {"&ssn=300", 300, NAN, 100},
        {"&ssn=-5", 0, -5, 100},
        {"&ssn=1000&txPower=0", 300, 1000, 0},
        {"&ssn=71&txPower=0.0005&txGain=-3", 71, NAN, 0.0005},
    };
    for (const auto& c : cases) {
        for (const char* endpoint : {"/api/predict/hourly?", "/api/bands?hour=14&"}) {
            const std::string target = endpoint + path + c.extra;
            const json_test::Value v = json_of(target);
            EXPECT_EQ(v["ssn"].number, c.ssn) << target;
            EXPECT_EQ(v["ssnSource"].text, "request") << target;
            EXPECT_EQ(v.has("ssnAsked"), !std::isnan(c.asked)) << target;
            if (!std::isnan(c.asked)) {
                EXPECT_EQ(v["ssnAsked"].number, c.asked) << target;
                EXPECT_NE(v["ssnNote"].text.find("held"), std::string::npos) << target;
            }
            EXPECT_NEAR(v["txPowerAsked"].number, c.power, 0.0005) << target;
            EXPECT_EQ(v["txPower"].number, 100) << target;
        }
    }
    // Held to 300, the figures are 300's.
    const std::string held = answer("/api/predict/hourly?" + path + "&ssn=350").body,
                      top = answer("/api/predict/hourly?" + path + "&ssn=300").body;
    EXPECT_EQ(held.substr(held.find("\"hourly\"")), top.substr(top.find("\"hourly\"")));
}

TEST(ApiRefusals, BadInputIsAJsonError) {
    struct Case {
        const char* target;
        const char* names;  // what the error must mention
    };
    const Case cases[] = {
        {"/api/predict/hourly?rxLat=10&rxLon=10", "month"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=13", "month"},
        {"/api/predict/hourly?rxLat=91&rxLon=10&month=1", "rxLat"},
        {"/api/predict/hourly?rxLat=10&month=1", "rxLon"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=1&ssn=abc", "ssn"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=1&ssn=nan", "ssn"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=1&ssn=1e999", "ssn"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=1&ssn=0x10", "ssn"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=1&txPower=abc", "txPower"},
        {"/api/bands?rxLat=10&rxLon=181&month=1&hour=1&ssn=400", "rxLon"},
        {"/api/bands?txLat=-90.5&txLon=0&rxLat=10&rxLon=10&month=1&hour=1", "txLat"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=1&txLat=10", "txLon"},
        {"/api/predict/hourly?rxLat=10&rxLon=10&month=1.5", "month"},
        {"/api/bands?rxLat=10&rxLon=10&month=1", "hour"},
        {"/api/bands?rxLat=10&rxLon=10&month=1&hour=24", "hour"},
        {"/api/v1/locate", "q"},
        {"/api/v1/locate?q=", "q"},
        {"/api/v1/locate?q=QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", "q"},
        {"/api/v1/locate?q=91,0", "q"},
        {"/api/v1/locate?q=1,2,3", "q"},
        {"/api/v1/locate?q=%3Cscript%3E", "q"},
        {"/api/v1/path?month=6&utc=12", "dx"},
        {"/api/v1/path?dx=JA1&month=6", "utc"},  // the clock gives the moment only with the date
        {"/api/v1/path?dx=JA1&month=6&utc=12:60", "utc"},
        {"/api/v1/path?dx=JA1&month=6&utc=-1", "utc"},
        {"/api/v1/path?dx=JA1&month=2&day=30&utc=1", "day"},
        {"/api/v1/path?dx=JA1&month=6&utc=1&mode=PSK31", "mode"},
        {"/api/v1/path?dx=JA1&month=6&utc=1&path=XP", "path"},
        {"/api/v1/path?dx=JA1&month=6&utc=1&noise=loud", "noise"},
        {"/api/v1/path?dx=JA1&de=nowhere!&month=6&utc=1", "de"},
        {"/api/v1/area?month=6&utc=1&step=0.5", "step"},
        {"/api/v1/area?month=6&utc=1&band=6m", "band"},
        {"/api/v1/area?month=6&utc=1&mhz=200", "mhz"},
        {"/api/v1/area?month=6&utc=1&mhz=14.2&band=20m", "band"},
        {"/api/v1/coverage.png?month=6&utc=1&mhz=0.5", "mhz"},
        {"/api/v1/coverage.png?month=6", "utc"},
    };
    for (const Case& c : cases) {
        const json_test::Value v = json_of(c.target, 400);
        EXPECT_NE(v["error"].text.find(c.names), std::string::npos) << c.target << ": " << v["error"].text;
    }
}

// A request without ssn gets SUNSPOT.TBL's number for the occurrence of its month nearest today
// (UTC), observed or predicted; outside the table SKYHOP.DEF's; and each reply says which.
TEST(ApiSunspots, TheTableThenSkyhopDefAndTheRepliesSayWhich) {
    serve::Service s = service();
    ASSERT_FALSE(s.sunspots.empty()) << s.data_notes;
    const struct {
        platform::UtcDate (*today)();
        std::string target;
        std::string source, month, kind;
    } cases[] = {
        {[] {
             return platform::UtcDate{2024, 10, 20};
         },
         "/api/v1/path?dx=JA1&month=10&utc=12", "table", "2024-10", "observed"},
        {[] {
             return platform::UtcDate{2026, 6, 15};
         },
         "/api/v1/path?dx=JA1&month=1&utc=12", "table", "2026-01", "predicted"},
        {[] {
             return platform::UtcDate{2026, 6, 15};
         },
         "/api/predict/hourly?rxLat=10&rxLon=10&month=12", "table", "2025-12", "predicted"},
        {[] {
             return platform::UtcDate{2100, 1, 1};
         },
         "/api/v1/path?dx=JA1&month=6&utc=12", "SKYHOP.DEF", "", ""},
        {[] {
             return platform::UtcDate{2100, 1, 1};
         },
         "/api/bands?rxLat=10&rxLon=10&month=6&hour=3", "SKYHOP.DEF", "", ""},
        {[] {
             return platform::UtcDate{2024, 10, 20};
         },
         "/api/v1/path?dx=JA1&month=10&utc=12&ssn=50", "request", "", ""},
    };
    for (const auto& c : cases) {
        s.today = c.today;
        const auto reply = serve::api_route(s, get(c.target));
        ASSERT_TRUE(reply.has_value()) << c.target;
        json_test::Value v;
        ASSERT_TRUE(json_test::parse(reply->body, v)) << reply->body.substr(0, 400);
        const json_test::Value& inputs = v.has("inputs") ? v["inputs"] : v;
        EXPECT_EQ(inputs["ssnSource"].text, c.source) << c.target;
        EXPECT_EQ(inputs.has("ssnMonth"), !c.month.empty()) << c.target;
        real r12 = 0;
        SunspotKind kind = SunspotKind::observed;
        if (c.source == "table") {
            EXPECT_EQ(inputs["ssnMonth"].text, c.month) << c.target;
            EXPECT_EQ(inputs["ssnKind"].text, c.kind) << c.target;
            ASSERT_TRUE(sunspot_for_month(s.sunspots, std::stoi(c.month.substr(0, 4)), std::stoi(c.month.substr(5)),
                                          r12, kind));
            EXPECT_NEAR(inputs["ssn"].number, r12, 0.05) << c.target;
        } else if (c.source == "SKYHOP.DEF") {
            EXPECT_EQ(inputs["ssn"].number, s.settings.sunspot_number) << c.target;
        } else {
            EXPECT_EQ(inputs["ssn"].number, 50) << c.target;
        }
    }
    // The health reply names the table's span.
    const json_test::Value health = json_of("/api/health");
    EXPECT_GT(health["data"]["sunspotTable"]["months"].number, 12 * 200);
    EXPECT_EQ(health["data"]["sunspotTable"]["span"].text.substr(0, 7), "1749-07");
}

TEST(ApiRoute, LeavesOtherPathsAndRefusesOtherMethods) {
    EXPECT_FALSE(serve::api_route(service(), get("/")).has_value());
    EXPECT_FALSE(serve::api_route(service(), get("/ham/HamClock/fetchBandConditions.pl")).has_value());
    EXPECT_FALSE(serve::api_route(service(), get("/apiary")).has_value());
    EXPECT_EQ(json_of("/api/v2/path", 404)["error"].text.substr(0, 16), "no such endpoint");
    serve::Request post = get("/api/health");
    post.method = "POST";
    const auto refused = serve::api_route(service(), post);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 405);
}

}  // namespace
