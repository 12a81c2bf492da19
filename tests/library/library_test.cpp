// libskyhop through its public header, held against skyhop-predict: the same rows for the same
// query (every column to the 4 decimals the CSV prints), the same message for the same fault, an
// area cell equal to the one-path prediction to its centre, and the loaders' faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../fixtures/text_split.h"
#include "predict/predict_cli.h"
#include "skyhop/skyhop.h"

namespace {

namespace fs = std::filesystem;

const std::string DATA = std::string(SKYHOP_SOURCE_DIR) + "/data/";

struct Cli {
    int status;
    std::string out, err;
};
Cli cli(const std::string& line) {
    std::ostringstream out, err;
    const int status = predict_main(words(line), out, err);
    return {status, out.str(), err.str()};
}

std::string fixed4(double value) {
    if (value > -0.00005 && value < 0.00005) value = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// A row as skyhop-predict's CSV prints it.
std::string csv_row(const skyhop::Result& r) {
    std::string line = fixed4(r.gmt) + "," + fixed4(r.local_time) + "," + fixed4(r.utc) + "," + std::to_string(r.hops) +
                       "," + fixed4(r.muf) + "," + fixed4(r.luf) + "," + fixed4(r.e_cutoff) + "," +
                       fixed4(r.elevation_deg);
    for (const skyhop::BandResult& b : r.bands)
        line += "," + fixed4(b.freq_mhz) + "," + fixed4(b.ltx) + "," + fixed4(b.lrx) + "," + fixed4(b.lref) + "," +
                fixed4(b.labs) + "," + fixed4(b.prcv) + "," + (b.open ? "1" : "0");
    return line + "\n";
}

std::string csv_rows(const std::vector<skyhop::Result>& rows) {
    std::string text;
    for (const skyhop::Result& r : rows) text += csv_row(r);
    return text;
}

std::string without_header(const std::string& csv) { return csv.substr(csv.find('\n') + 1); }

// The long path at solar flux 150, MINIMUF with end hops only, two bands of mixed antennas, the
// shipped sea mask: as many of the query's fields as one case can carry.
skyhop::Query reference_query() {
    skyhop::Query q;
    q.home_lat = 40.5, q.home_lon = -75;
    q.dx_lat = -33.9, q.dx_lon = 151.2;
    q.long_path = true;
    q.month = 12, q.day = 1;
    q.flux = 150;
    q.method = -2;
    q.power_w = 400;
    q.min_elev_deg = 5;
    q.bands = {{7.1, 10, 10, false, false, 2, 2}, {14.2, 15, 10, false, true, 6, 0}};
    q.sea_mask = skyhop::load_sea_mask(DATA + "SEA-MAP.DAT");
    return q;
}
const std::string REFERENCE_FLAGS =
    "--home 40.5,-75 --dx -33.9,151.2 --long --date 12-01 --flux 150 --method -2 "
    "--power 400 --min-elev 5 --band 7.1,10,H,2,10,H,2 --band 14.2,15,H,6,10,V,0 "
    "--format csv --sea-mask " +
    DATA + "SEA-MAP.DAT";

TEST(Library, RowsAreSkyhopPredicts) {
    skyhop::Query q = reference_query();
    const Cli table = cli(REFERENCE_FLAGS);
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<skyhop::Result> rows = skyhop::day(q);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(csv_rows(rows), without_header(table.out));

    q.time_h = 14.5;
    EXPECT_EQ(csv_row(skyhop::predict(q)), without_header(cli(REFERENCE_FLAGS + " --utc 14:30").out));
    q.local_time = true;
    EXPECT_EQ(csv_row(skyhop::predict(q)), without_header(cli(REFERENCE_FLAGS + " --local 14:30").out));

    // No band at all (a defaults file's empty table): the row's own columns, no band's.
    q.bands.clear();
    const std::string no_bands = csv_row(skyhop::predict(q));
    const std::string one_band = without_header(cli(REFERENCE_FLAGS + " --local 14:30").out);
    EXPECT_EQ(no_bands.substr(0, no_bands.size() - 1), one_band.substr(0, no_bands.size() - 1));
    EXPECT_TRUE(skyhop::predict(q).bands.empty());

    const skyhop::Path p = skyhop::path(reference_query());
    EXPECT_NEAR(p.range_km, 2 * 3.14159265 * 6364 - 16000, 400);  // the long way round, about 24 000 km
    EXPECT_GE(p.azimuth_deg, 0);
    EXPECT_LT(p.azimuth_deg, 360);
}

// Method 3, the CCIR maps: the library's rows are skyhop-predict's with the same folder; without a
// method the maps' where they are found, else MAXIMUF; 3 without them is refused with the message.
TEST(Library, CcirMapsAsSkyhopPredict) {
    skyhop::Query q = reference_query();
    q.ccir_dir = std::string(SKYHOP_BINARY_DIR) + "/no-ccir-here";
    q.method = 3;
    try {
        (void)skyhop::day(q);
        if (!skyhop::ccir_folder(q.ccir_dir).empty()) GTEST_SKIP() << "CCIR maps are installed on this machine";
        ADD_FAILURE() << "method 3 without maps ran";
    } catch (const skyhop::Error& e) {
        EXPECT_NE(std::string(e.what()).find("skyhop-predict --get-ccir"), std::string::npos) << e.what();
    }
    std::string dir;
    for (const char* up : {"/../shared/data/ccir", "/../../shared/data/ccir"}) {
        const std::string d = std::string(SKYHOP_SOURCE_DIR) + up;
        if (std::ifstream(d + "/fof2CCIR.asc").good()) dir = d;
    }
    if (dir.empty()) GTEST_SKIP() << "the CCIR coefficient files are not beside the source tree";
    q.ccir_dir = dir;
    EXPECT_FALSE(skyhop::ccir_folder(dir).empty());
    const std::string flags =
        "--home 40.5,-75 --dx -33.9,151.2 --long --date 12-01 --flux 150 --power 400 "
        "--min-elev 5 --band 7.1,10,H,2,10,H,2 --band 14.2,15,H,6,10,V,0 --format csv --ccir " +
        dir;
    for (const int method : {3, -3}) {
        q.method = method;
        const Cli table = cli(flags + " --method " + std::to_string(method));
        ASSERT_EQ(table.status, 0) << table.err;
        EXPECT_EQ(csv_rows(skyhop::day(q)), without_header(table.out)) << method;
    }
    q.method = 0;  // not told: the maps' method
    EXPECT_EQ(csv_rows(skyhop::day(q)), without_header(cli(flags).out));
}

TEST(Library, FaultsSaySkyhopPredictsMessage) {
    struct Case {
        const char* flags;  // replacing the reference's value of that flag
        std::function<void(skyhop::Query&)> set;
    };
    const Case cases[] = {
        {"--home 91,-75", [](skyhop::Query& q) { q.home_lat = 91; }},
        {"--home 40,-180.5", [](skyhop::Query& q) { q.home_lon = -180.5; }},
        {"--dx 51.5,200", [](skyhop::Query& q) { q.dx_lon = 200; }},
        {"--date 13-01", [](skyhop::Query& q) { q.month = 13; }},
        {"--date 02-30", [](skyhop::Query& q) { q.month = 2, q.day = 30; }},
        {"--ssn 301", [](skyhop::Query& q) { q.ssn = 301; }},
        {"--flux 351", [](skyhop::Query& q) { q.flux = 351; }},
        {"--method 4", [](skyhop::Query& q) { q.method = 4; }},
        {"--power 10001", [](skyhop::Query& q) { q.power_w = 10001; }},
        {"--min-elev 61", [](skyhop::Query& q) { q.min_elev_deg = 61; }},
    };
    for (const Case& c : cases) {
        const std::string flag = words(c.flags)[0];
        skyhop::Query q;
        q.home_lat = 40, q.home_lon = -75, q.dx_lat = 51.5, q.dx_lon = 0, q.month = 6, q.day = 15;
        q.ground = skyhop::Ground::ALL_SEA;
        c.set(q);
        std::string message;
        try {
            skyhop::predict(q);
        } catch (const skyhop::Error& e) {
            message = e.what();
        }
        // The command line: the flag at fault, the rest of the base query.
        std::string command = c.flags;
        for (const char* other : {"--home 40,-75", "--dx 51.5,0", "--date 06-15"})
            if (flag != words(other)[0]) command += std::string(" ") + other;
        const Cli run = cli(command + " --all-sea");
        ASSERT_EQ(run.status, 2) << command;
        ASSERT_FALSE(message.empty()) << command;
        // The library names the field as the flag is named, "_" for "-" (min_elev, --min-elev).
        std::replace(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(message.find(':')), '_', '-');
        EXPECT_EQ("skyhop-predict: --" + message + "\n", run.err) << command;
    }
    skyhop::Query q;
    q.ground = skyhop::Ground::ALL_LAND;
    q.bands.assign(11, skyhop::Band{});
    EXPECT_THROW(skyhop::day(q), skyhop::Error);
    q.bands = {skyhop::Band{0.5}};
    try {
        skyhop::day(q);
        ADD_FAILURE() << "a 0.5 MHz band";
    } catch (const skyhop::Error& e) {
        EXPECT_STREQ(e.what(), "band 1: frequency must be 1 to 100 MHz");
    }
    q = skyhop::Query{};  // the mask chosen but none loaded
    EXPECT_THROW(skyhop::predict(q), skyhop::Error);
}

TEST(Library, AreaCellIsThePathToItsCentre) {
    skyhop::Query q = reference_query();
    q.long_path = false;
    q.time_h = 18;
    const skyhop::Area map = skyhop::area(q, 10, 2);
    ASSERT_EQ(map.rows, 19);
    ASSERT_EQ(map.columns, 36);
    ASSERT_EQ(map.cells.size(), 19u * 36u);
    for (const auto& [row, column] : {std::pair{9, 18}, std::pair{14, 3}, std::pair{0, 0}}) {
        skyhop::Query to_cell = q;
        to_cell.dx_lat = map.lat_deg(row);
        to_cell.dx_lon = map.lon_deg(column);
        const skyhop::Result r = skyhop::predict(to_cell);
        const skyhop::AreaCell& cell = map.at(row, column);
        EXPECT_EQ(cell.muf, r.muf) << row << "," << column;
        EXPECT_EQ(cell.hops, r.hops);
        EXPECT_EQ(cell.prcv_db[1], r.bands[1].prcv);
        EXPECT_EQ((cell.open_bands >> 1) & 1U, r.bands[1].open ? 1U : 0U);
    }
    EXPECT_THROW(skyhop::area(q, 0.1), skyhop::Error);
}

// A query without a month is taken at the clock's moment: at_now() gives the month, the day and
// the UTC time, and predict(), day() and area() take the query so; one with a month is left alone.
TEST(Library, WithoutAMonthTheClocksMoment) {
    skyhop::Query q;
    q.home_lat = 40, q.home_lon = -75, q.dx_lat = 51.5, q.dx_lon = 0;
    q.ground = skyhop::Ground::ALL_SEA;
    q.time_h = 3, q.local_time = true;
    const skyhop::Moment moment{2027, 1, 2, 15.5, "2027-01-02T15:30Z"};
    const skyhop::Query at = skyhop::at_now(q, moment);
    EXPECT_EQ(at.month, 1);
    EXPECT_EQ(at.day, 2);
    EXPECT_EQ(at.time_h, 15.5);
    EXPECT_FALSE(at.local_time);
    skyhop::Query dated = q;
    dated.month = 6, dated.day = 15;
    EXPECT_EQ(skyhop::at_now(dated, moment).time_h, 3);
    EXPECT_TRUE(skyhop::at_now(dated, moment).local_time);

    // The same moment read around the call: then it is the one predict() took.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const skyhop::Moment before = skyhop::now();
        const skyhop::Result by_clock = skyhop::predict(q);
        const std::vector<skyhop::Result> day = skyhop::day(q);
        if (skyhop::now().text != before.text) continue;
        EXPECT_EQ(before.text.size(), 17u) << before.text;
        const skyhop::Result typed = skyhop::predict(skyhop::at_now(q, before));
        EXPECT_EQ(by_clock.utc, typed.utc);
        EXPECT_EQ(by_clock.muf, typed.muf);
        EXPECT_EQ(day.size(), 25u);
        EXPECT_EQ(day[12].muf, skyhop::day(skyhop::at_now(q, before))[12].muf);
        break;
    }
}

TEST(Library, LoadersAndLookups) {
    const skyhop::Atlas atlas = skyhop::load_atlas(DATA);
    struct Case {
        const char* call;
        const char* prefix;
        double lat, lon;  // east positive
        bool from_range;
    };
    const Case cases[] = {
        {"VP8LP", "VP8", -51.63, -58.72, false},
        {"dl1abc", "DL", 51.0, 10.0, false},
        {"JA1", "JA1", 35.68, 139.69, false},
        {"K1ABC", "W1", 42.36, -71.06, false},
        {"DR1ABC", "DA-DR", 51.0, 10.0, true},
        // ALIAS.ATL: an exact call and an alias prefix of cty.dat.
        {"3Y0J", "3Y0J", -54.42, 3.38, false},
        {"UA0ABC", "UA0A", 55.88, 84.08, false},
    };
    for (const Case& c : cases) {
        const std::optional<skyhop::Station> s = skyhop::locate(atlas, c.call);
        ASSERT_TRUE(s) << c.call;
        EXPECT_EQ(s->prefix, c.prefix);
        EXPECT_NEAR(s->lat, c.lat, 0.005) << c.call;
        EXPECT_NEAR(s->lon, c.lon, 0.005) << c.call;
        EXPECT_EQ(s->from_range, c.from_range) << c.call;
    }
    EXPECT_FALSE(skyhop::locate(atlas, "QQ1ABC"));
    EXPECT_THROW(skyhop::locate(skyhop::Atlas{}, "DL1ABC"), skyhop::Error);
    ASSERT_TRUE(skyhop::locator("FN20"));
    EXPECT_EQ(skyhop::locator("FN20")->lat, 40.5);
    EXPECT_EQ(skyhop::locator("FN20")->lon, -75);
    EXPECT_FALSE(skyhop::locator("JA1"));

    const fs::path dir = fs::temp_directory_path() / ("skyhop_library_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "SEA-MAP.DAT", std::ios::binary) << "not a mask";
    struct Fault {
        std::function<void()> load;
        std::string message;
    };
    const Fault faults[] = {
        {[&] { skyhop::load_sea_mask((dir / "SEA-MAP.DAT").string()); },
         (dir / "SEA-MAP.DAT").string() + ": damaged: not a sea mask image"},
        {[&] { skyhop::load_sea_mask((dir / "none").string()); }, (dir / "none").string() + ": cannot be read: "},
        {[&] { skyhop::load_sea_mask(dir.string()); }, dir.string() + ": cannot be read: not a regular file"},
        {[&] { skyhop::load_atlas(dir.string()); }, (dir / "SKYHOP.ATL").string() + " not found"},
    };
    for (const Fault& f : faults) {
        try {
            f.load();
            ADD_FAILURE() << f.message;
        } catch (const skyhop::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(f.message, 0), 0u) << e.what();
        }
    }
    fs::remove_all(dir);

    const skyhop::SeaMask mask = skyhop::load_sea_mask(DATA + "SEA-MAP.DAT");
    EXPECT_TRUE(mask.is_sea(0, -30));   // mid Atlantic
    EXPECT_FALSE(mask.is_sea(50, 10));  // Germany
    EXPECT_FALSE(skyhop::SeaMask{}.is_sea(0, -30));
    EXPECT_STREQ(skyhop::version(), SKYHOP_VERSION);
}

// SUNSPOT.TBL through the library: the shipped table's months, observed and predicted, none outside
// it, and a file that does not read refused with its line.
TEST(Library, SunspotTable) {
    const skyhop::SunspotTable table = skyhop::load_sunspot_table(DATA + "SUNSPOT.TBL");
    ASSERT_FALSE(table.months.empty());
    const std::optional<skyhop::SunspotMonth> observed = skyhop::sunspot_month(table, 2024, 10);
    ASSERT_TRUE(observed.has_value());
    EXPECT_FALSE(observed->predicted);
    EXPECT_GT(observed->r12, 0);
    const std::optional<skyhop::SunspotMonth> last =
        skyhop::sunspot_month(table, table.months.back().year, table.months.back().month);
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(last->predicted);
    EXPECT_FALSE(skyhop::sunspot_month(table, 2100, 1).has_value());
    EXPECT_FALSE(skyhop::sunspot_month(table, 2024, 13).has_value());
    try {
        skyhop::load_sunspot_table(DATA + "SKYHOP.ATL");
        ADD_FAILURE() << "an atlas read as a sunspot table";
    } catch (const skyhop::Error& e) {
        EXPECT_NE(std::string(e.what()).find("SKYHOP.ATL: line 1: expected"), std::string::npos) << e.what();
    }
    const int year = skyhop::year_nearest_today(6);
    EXPECT_GE(year, 2026);
    EXPECT_THROW(skyhop::year_nearest_today(13), skyhop::Error);
}

}  // namespace
