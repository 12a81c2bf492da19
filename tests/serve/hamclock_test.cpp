// The HamClock endpoints as the client reads them: the 26-line band matrix, the zlib-compressed BMP
// pairs with their X-2Z-lengths, the refusals, and the real `skyhop serve` program's start and end.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

#include "core/numeric.h"
#include "reports/predict_adapter.h"
#include "serve/command.h"
#include "serve/hamclock.h"
#include "serve/routes.h"
#include "serve_test_support.h"
#include "shipped_service.h"

namespace {

using namespace serve_test;

// SUNSPOT.TBL's number for a month as the settings line writes it, rounded.
std::string table_ssn(int year, int month) {
    real r12 = -1;
    SunspotKind kind = SunspotKind::observed;
    EXPECT_TRUE(sunspot_for_month(shipped_service().sunspots, year, month, r12, kind)) << year << "-" << month;
    return std::to_string(std::lround(r12));
}

serve::Response answer(const std::string& target) {
    serve::ResponseCache cache;
    return serve::route_request(shipped_service(), parsed_request(target), cache);
}

const std::string BC = "/ham/HamClock/fetchBandConditions.pl?";
// London (DE) to New York (DX), as the client writes the query.
const std::string LONDON_NEW_YORK =
    "YEAR=2026&MONTH=12&RXLAT=40.700&RXLNG=-74.000&TXLAT=51.500&TXLNG=-0.100&UTC=16&PATH=0&POW=100&MODE=19&TOA=3.0";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(HamClockBands, TheMatrixReadsAsTheClientReadsIt) {
    const serve::Response r = answer(BC + LONDON_NEW_YORK);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.content_type, "text/plain; charset=ISO-8859-1");
    const std::vector<std::string> lines = lines_of(r.body);
    ASSERT_EQ(lines.size(), 26U);
    // No SSN: SUNSPOT.TBL's December 2026, marked T.
    EXPECT_EQ(lines[1], "100W,CW,TOA>3,SP,S=" + table_ssn(2026, 12) + "T");
    for (int i = 0; i < 24; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i) + 2];
        // The client's own reading: the hour, then 80 m, 60 m skipped, and the seven others.
        int hour = -1;
        float rel[8];
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %f,%*f,%f,%f,%f,%f,%f,%f,%f", &hour, &rel[0], &rel[1], &rel[2], &rel[3],
                              &rel[4], &rel[5], &rel[6], &rel[7]),
                  9)
            << line;
        EXPECT_EQ(hour, (i + 1) % 24) << line;
        for (const float v : rel) EXPECT_TRUE(v >= 0 && v <= 1) << line;
        EXPECT_LT(line.size(), 99U);  // the client's line buffer is 100 bytes
    }
    // Line 1 is the asked hour's row.
    EXPECT_EQ(lines[0], lines[2 + 15].substr(3));
    // Something propagates on a transatlantic path in a day at SSN 100.
    EXPECT_NE(r.body.find("0.9"), std::string::npos);
}

TEST(HamClockBands, EachRowIsItsUtcHourWhereverHomeIs) {
    // A home far east of Greenwich: its local time is UTC + 10 h, and a row filed under the wrong
    // clock would be the prediction of another hour.
    serve::BandConditionsQuery q;
    q.home_lat = -33.9f;
    q.home_lon = 151.2f;
    q.dx_lat = 35.7f;
    q.dx_lon = 139.7f;
    q.month = 6;
    q.ssn = 80;
    PathQuery probe = settings_query(shipped_service().settings);
    probe.tx_lat_deg = q.home_lat;
    probe.tx_lon_east_deg = q.home_lon;
    probe.rx_lat_deg = q.dx_lat;
    probe.rx_lon_east_deg = q.dx_lon;
    probe.month = 6;
    probe.day = 15;
    probe.ssn = 80;
    probe.band_count = 1;
    for (const int hour : {0, 7, 13, 23}) {
        q.utc_hour = hour;
        probe.local_time_h = positive_mod(static_cast<real>(hour) + q.home_lon / 15.0f, 24.0f);
        const PathResult r = predict(probe, sea_lookup_of(shipped_service().sea_mask));
        EXPECT_NEAR(r.utc, static_cast<real>(hour), 0.01) << hour;
    }
    // And the rows move with the hour: Sydney to Tokyo is not the same at every hour of the day.
    const std::vector<std::string> lines = lines_of(serve::band_conditions_text(shipped_service(), q));
    std::set<std::string> distinct(lines.begin() + 2, lines.end());
    EXPECT_GT(distinct.size(), 4U);
}

TEST(HamClockBands, SunspotNumberFromTheRequestTheTableOrTheSettings) {
    // The same path in the request's YEAR and MONTH: inside SUNSPOT.TBL, observed or predicted,
    // and outside it (the year 2100), where SKYHOP.DEF's number is taken.
    const std::string PATH =
        "&RXLAT=40.700&RXLNG=-74.000&TXLAT=51.500&TXLNG=-0.100&UTC=16&PATH=0&POW=100&MODE=19&TOA=3.0";
    const struct {
        std::string query;
        std::string settings_line;
        std::string source;
    } cases[] = {
        {"YEAR=2026&MONTH=12", "100W,CW,TOA>3,SP,S=" + table_ssn(2026, 12) + "T", "table"},
        {"YEAR=2024&MONTH=10", "100W,CW,TOA>3,SP,S=" + table_ssn(2024, 10) + "T", "table"},
        {"YEAR=2100&MONTH=12", "100W,CW,TOA>3,SP,S=100D", "SKYHOP.DEF"},  // the shipped SKYHOP.DEF's 100
        {"YEAR=2026&MONTH=12&SSN=71", "100W,CW,TOA>3,SP,S=71", "request"},
        {"YEAR=2100&MONTH=12&ohb-ssn=12", "100W,CW,TOA>3,SP,S=12", "request"},
        {"YEAR=2026&MONTH=12&SSN=5&ohb-ssn=12", "100W,CW,TOA>3,SP,S=5", "request"},
    };
    for (const auto& c : cases) {
        const std::string extra = c.query;
        const serve::Response r = answer(BC + c.query + PATH);
        ASSERT_EQ(r.status, 200) << extra;
        EXPECT_EQ(lines_of(r.body)[1], c.settings_line) << extra;
        bool found = false;
        for (const auto& [name, value] : r.headers) found |= name == "X-SSN-Source" && value == c.source;
        EXPECT_TRUE(found) << extra;
    }
    // The maps say where their number came from the same way.
    for (const auto& [query, source] :
         {std::pair{"YEAR=2026&MONTH=12", "table"}, std::pair{"YEAR=2100&MONTH=12", "SKYHOP.DEF"},
          std::pair{"YEAR=2026&MONTH=12&SSN=80", "request"}}) {
        const serve::Response map = answer(std::string("/ham/HamClock/fetchVOACAP-MUF.pl?") + query +
                                           "&UTC=16&TXLAT=51.5&TXLNG=-0.1&PATH=0&WATTS=100&MHZ=0&TOA=3.0&MODE=19");
        ASSERT_EQ(map.status, 200) << map.body;
        bool found = false;
        for (const auto& [name, value] : map.headers) found |= name == "X-SSN-Source" && value == source;
        EXPECT_TRUE(found) << query;
    }
    // Power, mode, angle and path change the settings line and the values.
    const serve::Response lp = answer(BC +
                                      "YEAR=2026&MONTH=12&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16&PATH=1"
                                      "&POW=5&MODE=13&TOA=10&ANTDEINDEX=2&INFOREQUEST=1");
    ASSERT_EQ(lp.status, 200) << lp.body;
    EXPECT_EQ(lines_of(lp.body)[1], "5W,FT8,TOA>10,LP,S=" + table_ssn(2026, 12) + "T");
    EXPECT_NE(lines_of(lp.body)[2], lines_of(answer(BC + LONDON_NEW_YORK).body)[2]);
}

// The client shows 27 characters of the settings line: every request it can send fits, with the
// longest power, mode names, two-digit angles, either path and three-digit numbers from each source.
TEST(HamClockBands, TheSettingsLineFitsTheClientsTwentySevenCharacters) {
    const char* const sources[][2] = {
        {"YEAR=2024&MONTH=10", "table"},       // 161, observed
        {"YEAR=2100&MONTH=12", "SKYHOP.DEF"},  // SKYHOP.DEF's 100
        {"YEAR=2026&MONTH=12&SSN=300", "request"},
    };
    std::size_t longest = 0;
    std::string longest_line;
    for (const char* pow : {"1", "100", "1000"})
        for (const int mode : {19, 22, 38, 49, 3, 13, 17})
            for (const char* toa : {"3.0", "15", "60"})
                for (const int path : {0, 1})
                    for (const auto& [query, source] : sources) {
                        const serve::Response r =
                            answer(BC + query +
                                   "&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16&PATH=" + std::to_string(path) +
                                   "&POW=" + pow + "&MODE=" + std::to_string(mode) + "&TOA=" + toa);
                        ASSERT_EQ(r.status, 200) << r.body;
                        const std::string line = lines_of(r.body)[1];
                        EXPECT_LE(line.size(), 27U) << line << " (" << source << ")";
                        if (line.size() > longest) {
                            longest = line.size();
                            longest_line = line;
                        }
                    }
    EXPECT_EQ(longest_line, "1000W,RTTY,TOA>15,SP,S=161T");  // 27: the limit is met, not merely kept
}

// A request without YEAR reads the table for the occurrence of its month nearest today (UTC).
TEST(HamClockBands, AMonthWithoutAYearIsTheOneNearestToday) {
    serve::Service s = shipped_service();
    s.today = [] { return platform::UtcDate{2026, 6, 15}; };
    serve::ResponseCache cache;
    for (const auto& [month, year] : {std::pair{1, 2026}, std::pair{12, 2025}, std::pair{11, 2026}}) {
        const serve::Response r =
            serve::route_request(s,
                                 parsed_request(BC + "MONTH=" + std::to_string(month) +
                                                "&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16"),
                                 cache);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(lines_of(r.body)[1], "100W,CW,TOA>3,SP,S=" + table_ssn(year, month) + "T") << month;
    }
}

// Every power a request gives is taken from 0.001 to 10000 W, both ends included: the bound was
// once the single-precision 0.001f, above the documented 0.001 itself, so each endpoint refused
// its own lowest power.
TEST(PowerBounds, EachEndpointTakesBothEndsAndNothingBeyond) {
    const std::string map =
        "/ham/HamClock/fetchVOACAP-MUF.pl?YEAR=2026&MONTH=12&UTC=16&TXLAT=51.5&TXLNG=-0.1&PATH=0"
        "&MODE=19&TOA=3&WIDTH=660&HEIGHT=330&MHZ=0&WATTS=";
    const std::string matrix = BC + "YEAR=2026&MONTH=12&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16&MODE=19&POW=";
    const std::string path = "/api/v1/path?dx=40.7,-74&month=12&utc=16&power=";
    const struct {
        const char* power;
        int status;
    } cases[] = {{"0.001", 200}, {"10000", 200}, {"0.0009999", 400}, {"10000.001", 400}, {"0", 400}};
    for (const auto& c : cases)
        for (const std::string& base : {matrix, map, path}) {
            const serve::Response r = answer(base + c.power);
            EXPECT_EQ(r.status, c.status) << base << c.power << ": " << r.body.substr(0, 200);
        }
}

// SKYHOP.DEF's numbers under their rules, once in four answers: a sunspot number of 1000 and a
// longitude of 1E+38 are held to 300 and 180 where the file is read, so the reply names the number
// the engine used and the moment asked stays the moment answered.
TEST(SettingRules, ANumberOutsideItsRangeInSkyhopDefIsHeldAndNamedInEveryReply) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("skyhop-rules-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : {"SKYHOP.ATL", "PREFIX.ATL", "SEA-MAP.DAT", "WORLD.ALL"})
        fs::copy_file(fs::path(SKYHOP_SOURCE_DIR "/data") / name, dir / name, fs::copy_options::overwrite_existing);
    std::string def;
    {
        std::ifstream in(SKYHOP_SOURCE_DIR "/data/SKYHOP.DEF", std::ios::binary);
        std::getline(in, def);  // the adapter's line
        def += "\n 40  1E+38  1000  20\r\n";
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        def += rest.substr(rest.find('\n') + 1);
    }
    std::ofstream(dir / "SKYHOP.DEF", std::ios::binary) << def;
    serve::Service service;
    serve::load_service(service, dir.string());
    fs::remove_all(dir);
    EXPECT_FLOAT_EQ(service.settings.sunspot_number, 300);
    EXPECT_FLOAT_EQ(service.settings.home_lon, 180);
    EXPECT_NE(service.data_notes.find("sunspot number 1000 held to 300"), std::string::npos) << service.data_notes;
    serve::ResponseCache none({0, 0});
    auto reply = [&](const std::string& target) { return serve::route_request(service, parsed_request(target), none); };
    const serve::Response health = reply("/api/health");
    EXPECT_NE(health.body.find("\"ssn\":300.0"), std::string::npos) << health.body;
    // No SUNSPOT.TBL in the folder: the number is SKYHOP.DEF's, as used.
    const serve::Response path = reply("/api/v1/path?dx=51.5,0&month=12&utc=12");
    EXPECT_NE(path.body.find("\"utc\":12.00"), std::string::npos) << path.body.substr(0, 400);
    EXPECT_NE(path.body.find("\"ssn\":300.0,\"ssnSource\":\"SKYHOP.DEF\""), std::string::npos)
        << path.body.substr(0, 400);
    const serve::Response matrix =
        reply(BC + "YEAR=2026&MONTH=12&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16&POW=100&MODE=19&TOA=3");
    EXPECT_NE(matrix.body.find("S=300D"), std::string::npos) << matrix.body.substr(0, 200);
}

TEST(HamClockRefusals, BadNumbersAndSizesAre400WithALine) {
    const std::string map =
        "/ham/HamClock/fetchVOACAPArea.pl?YEAR=2026&MONTH=12&UTC=16&TXLAT=51.5&TXLNG=-0.1&PATH=0"
        "&WATTS=100&MHZ=14.10&TOA=3.0&MODE=19";
    const struct {
        std::string target;
        const char* names;  // what the line must name
    } cases[] = {
        {BC + "YEAR=2026&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16", "MONTH"},
        {BC + "MONTH=13&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16", "MONTH"},
        {BC + "MONTH=12&RXLAT=91&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16", "RXLAT"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=abc&UTC=16", "TXLNG"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0x10&UTC=16", "TXLNG"},
        {BC + "MONTH=12&RXLAT=nan&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16", "RXLAT"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=25", "UTC"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16&MODE=5", "MODE"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16&POW=0", "POW"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16&TOA=90", "TOA"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16&PATH=2", "PATH"},
        {BC + "MONTH=12&RXLAT=40&RXLNG=-74&TXLAT=51&TXLNG=0&UTC=16&SSN=1e9", "SSN"},
        {map + "&WIDTH=661&HEIGHT=330", "WIDTH"},
        {map + "&WIDTH=660&HEIGHT=331", "WIDTH x HEIGHT"},
        {map + "&WIDTH=1320&HEIGHT=330", "WIDTH x HEIGHT"},
        {map + "&WIDTH=3300&HEIGHT=1650", "WIDTH"},
        {map + "&WIDTH=0&HEIGHT=0", "WIDTH"},
    };
    for (const auto& c : cases) {
        const serve::Response r = answer(c.target);
        EXPECT_EQ(r.status, 400) << c.target;
        EXPECT_EQ(r.body.rfind("400 Bad Request: ", 0), 0U) << r.body;
        EXPECT_NE(r.body.find(c.names), std::string::npos) << r.body;
        EXPECT_EQ(r.body.find('\n'), r.body.size() - 1) << r.body;
    }
    EXPECT_EQ(answer("/ham/HamClock/fetchNothing.pl").status, 404);
}

// ---- the map pairs ----------------------------------------------------------------------------

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

std::string inflated(const std::string& z, std::size_t expected) {
    std::string out(expected + 16, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(z.data()),
                         static_cast<uLong>(z.size())),
              Z_OK);
    out.resize(size);
    return out;
}

// The pixels of one BMP, after its headers are checked as the client checks them.
std::vector<std::uint16_t> bmp_pixels(const std::string& bmp, int width, int height) {
    const std::size_t image = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2;
    EXPECT_EQ(bmp.size(), 122 + image);
    if (bmp.size() != 122 + image) return {};
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(le32(bmp, 2), bmp.size());  // the client checks size = offset + rows
    EXPECT_EQ(le32(bmp, 10), 122U);
    EXPECT_EQ(le32(bmp, 14), 108U);  // BITMAPV4HEADER
    EXPECT_EQ(static_cast<int>(le32(bmp, 18)), width);
    EXPECT_EQ(static_cast<int>(le32(bmp, 22)), -height);  // top-down, which the client requires
    EXPECT_EQ(le16(bmp, 26), 1);
    EXPECT_EQ(le16(bmp, 28), 16);
    EXPECT_EQ(le32(bmp, 30), 3U);  // BI_BITFIELDS
    EXPECT_EQ(le32(bmp, 34), image);
    EXPECT_EQ(le32(bmp, 54), 0xF800U);
    EXPECT_EQ(le32(bmp, 58), 0x07E0U);
    EXPECT_EQ(le32(bmp, 62), 0x001FU);
    std::vector<std::uint16_t> pixels(image / 2);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = le16(bmp, 122 + 2 * i);
    return pixels;
}

struct Pair {
    std::vector<std::uint16_t> day, night;
};

Pair decoded_pair(const serve::Response& r, int width, int height) {
    Pair pair;
    std::string lengths;
    for (const auto& [name, value] : r.headers)
        if (name == "X-2Z-lengths") lengths = value;
    long n1 = 0, n2 = 0;
    EXPECT_EQ(std::sscanf(lengths.c_str(), "%ld %ld", &n1, &n2), 2) << lengths;
    EXPECT_EQ(static_cast<std::size_t>(n1 + n2), r.body.size());
    if (n1 <= 0 || n2 <= 0 || static_cast<std::size_t>(n1 + n2) != r.body.size()) return pair;
    const std::size_t bytes = 122 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2;
    pair.day = bmp_pixels(inflated(r.body.substr(0, static_cast<std::size_t>(n1)), bytes), width, height);
    pair.night = bmp_pixels(inflated(r.body.substr(static_cast<std::size_t>(n1)), bytes), width, height);
    return pair;
}

// Whether a colour lies on the scale (within one step of each RGB565 channel of a colour swept
// finely along it).
bool on_scale(const std::set<std::uint16_t>& swept, std::uint16_t c) {
    for (const std::uint16_t s : swept) {
        const int dr = std::abs((s >> 11) - (c >> 11)), dg = std::abs(((s >> 5) & 63) - ((c >> 5) & 63)),
                  db = std::abs((s & 31) - (c & 31));
        if (dr <= 1 && dg <= 1 && db <= 1) return true;
    }
    return false;
}

TEST(HamClockMaps, EachKindIsAPairOfTopDownRgb565BmpsInItsScale) {
    const struct {
        const char* page;
        serve::MapKind kind;
        const char* mhz;
        int zoom;
    } cases[] = {
        {"fetchVOACAPArea.pl", serve::MapKind::reliability, "14.10", 1},
        {"fetchVOACAP-MUF.pl", serve::MapKind::muf, "0.00", 1},
        {"fetchVOACAP-TOA.pl", serve::MapKind::take_off, "7.10", 1},
        {"fetchVOACAPArea.pl", serve::MapKind::reliability, "28.20", 2},
    };
    for (const auto& c : cases) {
        const int width = 660 * c.zoom, height = 330 * c.zoom;
        const std::string target =
            std::string("/ham/HamClock/") + c.page +
            "?YEAR=2026&MONTH=12&UTC=16&TXLAT=51.500&TXLNG=-0.100&PATH=0&WATTS=100&WIDTH=" + std::to_string(width) +
            "&HEIGHT=" + std::to_string(height) + "&MHZ=" + c.mhz + "&TOA=3.0&MODE=19&TOA=3.0";
        const serve::Response r = answer(target);
        ASSERT_EQ(r.status, 200) << target << ": " << r.body;
        EXPECT_EQ(r.content_type, "application/octet-stream");
        const Pair pair = decoded_pair(r, width, height);
        ASSERT_EQ(pair.day.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) << c.page;
        ASSERT_EQ(pair.night.size(), pair.day.size());

        const std::vector<serve::ScalePoint> scale = serve::map_scale(c.kind);
        std::set<std::uint16_t> swept;
        for (int i = 0; i <= 4096; ++i)
            swept.insert(
                serve::rgb565(serve::scale_rgb(scale, scale.front().value + (scale.back().value - scale.front().value) *
                                                                                static_cast<real>(i) / 4096)));
        const std::set<std::uint16_t> used(pair.day.begin(), pair.day.end());
        EXPECT_GT(used.size(), 3U) << c.page << ": a map of one colour shows nothing";
        for (const std::uint16_t colour : used)
            EXPECT_TRUE(on_scale(swept, colour) || colour == serve::rgb565(serve::WORLD_LINE_RGB))
                << c.page << " " << colour;
        // WORLD.ALL's coastlines are drawn: some pixels have their colour, most do not.
        const auto lines = std::count(pair.day.begin(), pair.day.end(), serve::rgb565(serve::WORLD_LINE_RGB));
        EXPECT_GT(lines, 1000) << c.page;
        EXPECT_LT(lines, static_cast<long>(pair.day.size() / 10)) << c.page;
        for (std::size_t i = 0; i < pair.day.size(); i += 97)
            EXPECT_EQ(pair.night[i], (pair.day[i] >> 1) & 0x7BEF) << c.page << " pixel " << i;
    }
}

TEST(HamClockMaps, TheReliabilityMapFollowsTheBand) {
    auto map = [](const char* mhz) {
        return answer(std::string("/ham/HamClock/fetchVOACAPArea.pl?YEAR=2026&MONTH=6&UTC=3&TXLAT=40&TXLNG=-75"
                                  "&PATH=0&WATTS=100&WIDTH=660&HEIGHT=330&TOA=3&MODE=38&MHZ=") +
                      mhz)
            .body;
    };
    EXPECT_NE(map("3.60"), map("28.20"));
}

TEST(HamClockMaps, ColourScalesHoldTheirPoints) {
    const struct {
        serve::MapKind kind;
        real value;
        std::uint32_t rgb;
    } cases[] = {
        {serve::MapKind::reliability, -5, 0x666666}, {serve::MapKind::reliability, 0, 0x666666},
        {serve::MapKind::reliability, 21, 0xEE6766}, {serve::MapKind::reliability, 50, 0xEEEE44},
        {serve::MapKind::reliability, 90, 0x44CC44}, {serve::MapKind::reliability, 100, 0x44CC44},
        {serve::MapKind::take_off, 0, 0x0000F0},     {serve::MapKind::take_off, 30, 0xF00000},
        {serve::MapKind::take_off, 90, 0xF00000},    {serve::MapKind::muf, 0, 0x000000},
        {serve::MapKind::muf, 35, 0xE93323},         {serve::MapKind::muf, 100, 0xE93323},
        {serve::MapKind::muf, NAN, 0x000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serve::scale_rgb(serve::map_scale(c.kind), c.value), c.rgb)
            << static_cast<int>(c.kind) << " " << c.value;
    EXPECT_EQ(serve::rgb565(0xFFFFFF), 0xFFFF);
    EXPECT_EQ(serve::rgb565(0xF80000), 0xF800);
    EXPECT_EQ(serve::rgb565(0x00FC00), 0x07E0);
    EXPECT_EQ(serve::rgb565(0x0000F8), 0x001F);
}

// ---- the program --------------------------------------------------------------------------------

TEST(ServeProgram, ListensPrintsItsPortAnswersAndEndsCleanlyOnEachSignal) {
    const auto folder = data_folder("program");
    for (const int signal_number : {SIGTERM, SIGINT}) {
        Program program;
        ASSERT_TRUE(program.start(folder, {"--listen", "127.0.0.1:0", "--threads", "2"})) << program.first_line;
        EXPECT_EQ(program.first_line,
                  "skyhop serve: listening on http://127.0.0.1:" + std::to_string(program.port) + "/");
        const Reply r = get(program.port, BC + LONDON_NEW_YORK);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("Cache-Control"), "public, max-age=600");
        EXPECT_EQ(r.header("X-Cache"), "miss");
        EXPECT_EQ(lines_of(r.body).size(), 26U);
        const Reply again = get(program.port, BC + LONDON_NEW_YORK);
        EXPECT_EQ(again.header("X-Cache"), "hit");
        EXPECT_EQ(again.body, r.body);
        EXPECT_EQ(get(program.port, "/nothing/here").status, 404);
        EXPECT_EQ(program.stop(signal_number), 0) << signal_number;
    }
    std::filesystem::remove_all(folder);
}

// The receiving site's noise is the server's setting: a quieter site clears more of each mode's
// need, so no hour's figure falls and some rise; a JSON request may still name its own site.
TEST(ServeProgram, NoiseSiteSetsTheBandMatrixAndTheJsonDefault) {
    const auto folder = data_folder("noise");
    auto matrix_sum = [&](const char* site, std::string& body) {
        Program program;
        EXPECT_TRUE(program.start(folder, {"--listen", "127.0.0.1:0", "--noise", site})) << program.first_line;
        body = get(program.port, BC + LONDON_NEW_YORK).body;
        const Reply json = get(program.port, "/api/bands?txLat=51.5&txLon=-0.1&rxLat=40.7&rxLon=-74&month=12&hour=2");
        EXPECT_EQ(json.status, 200);
        const Reply named = get(
            program.port, "/api/bands?txLat=51.5&txLon=-0.1&rxLat=40.7&rxLon=-74&month=12&hour=2&noise=residential");
        EXPECT_EQ(program.stop(SIGTERM), 0);
        double sum = 0;
        const auto rows = lines_of(body);
        for (std::size_t i = 2; i < rows.size(); ++i) {
            std::istringstream row(rows[i].substr(rows[i].find(' ') + 1));
            for (std::string cell; std::getline(row, cell, ',');) sum += std::stod(cell);
        }
        return std::make_tuple(sum, json.body, named.body);
    };
    std::string residential_body, quiet_body;
    const auto [residential, residential_json, residential_named] = matrix_sum("residential", residential_body);
    const auto [quiet, quiet_json, quiet_named] = matrix_sum("quiet-rural", quiet_body);
    EXPECT_GT(quiet, residential + 0.5);
    EXPECT_NE(quiet_json, residential_json);
    EXPECT_EQ(quiet_named, residential_named);
    std::filesystem::remove_all(folder);
}

TEST(ServeProgram, RefusesReachableAddressesWithoutPublicAndBadOptions) {
    const auto folder = data_folder("refusals");
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--listen 0.0.0.0:0", "give --public"},
        {"--listen 192.0.2.1:8073", "give --public"},
        {"--listen [::]:0", "give --public"},
        {"--listen 127.0.0.1:99999", "port must be"},
        {"--threads 0", "--threads"},
        {"--max-connections x", "--max-connections"},
        {"--noise loud", "--noise"},
        {"--frobnicate", "unknown option"},
        // Each option matched whole: "--listenX" once took the next argument as its value.
        {"--listenX 127.0.0.1:0", "--listenX: unknown option"},
        {"--threadsX=2", "--threadsX: unknown option"},
        // A repeated option once let the last one win silently.
        {"--threads 2 --threads 3", "--threads: given twice"},
        {"--listen 127.0.0.1:0 --listen=127.0.0.1:1", "--listen: given twice"},
        {"--public=yes", "--public: takes no value"},
        {"--compute-threads", "--compute-threads: needs a value"},
        {"--compute-threads 0", "--compute-threads: must be 1 to 256"},
    };
    for (const auto& c : cases)
        for (const char* program : {SKYHOP_BINARY_DIR "/skyhop' serve ", SKYHOP_BINARY_DIR "/skyhop-serve' "}) {
            const std::string err = (folder / "err.txt").string();
            const std::string command =
                "cd '" + folder.string() + "' && '" + program + c.args + " >/dev/null 2>'" + err + "'";
            const int status = std::system(command.c_str());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args;
            std::ifstream in(err);
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first.rfind("skyhop serve: ", 0), 0U) << c.args << ": " << first;
            EXPECT_NE(first.find(c.says), std::string::npos) << c.args << ": " << first;
        }
    std::filesystem::remove_all(folder);
}

// skyhop-serve is the service's program: the same server with the same options, and none of the
// window's libraries loaded (`skyhop serve` loads SDL2 and its own at every start).
TEST(ServeProgram, SkyhopServeAnswersAndLoadsNoWindowLibrary) {
    const auto folder = data_folder("own-program");
    Program program;
    program.binary = SKYHOP_BINARY_DIR "/skyhop-serve";
    ASSERT_TRUE(program.start(folder, {"--listen", "127.0.0.1:0", "--compute-threads", "2"})) << program.first_line;
    const Reply r = get(program.port, BC + LONDON_NEW_YORK);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(lines_of(r.body).size(), 26U) << r.body;
    std::ifstream maps("/proc/" + std::to_string(program.pid) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find("libmicrohttpd"), std::string::npos);
    EXPECT_EQ(mapped.find("libSDL2"), std::string::npos);
    EXPECT_EQ(mapped.find("libX11"), std::string::npos);
    EXPECT_EQ(program.stop(), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
