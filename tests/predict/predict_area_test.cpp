// skyhop-predict's area map, band x hour grid and pictures, run in-process: every area cell is the
// one-path prediction for that place, the grid of one path is pinned, the pictures are read back
// pixel by pixel, and each bad input ends with status 2, one line and no file.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../fixtures/text_split.h"
#include "map/area_picture.h"
#include "predict/predict_cli.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome run(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> args;
    for (std::string w; in >> w;) args.push_back(w);
    std::ostringstream out, err;
    Outcome r;
    r.status = predict_main(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// One CSV line as name -> text, by its header.
std::map<std::string, std::string> record(const std::string& header, const std::string& line) {
    const auto names = fields(header), values = fields(line);
    std::map<std::string, std::string> r;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) r[names[i]] = values[i];
    return r;
}

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_area_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint8_t, 3> at(int x, int y) const {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

bool read_png(const fs::path& file, Rgb& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.width = static_cast<int>(image.width);
    rgb.height = static_cast<int>(image.height);
    rgb.pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.pixels.data(), 0, nullptr) != 0;
}

const std::string HOME = "--home 51.5,-0.12 --date 03-21 --utc 12:00 --all-sea ";
const std::string BANDS = "--band 7.1,10,H,0,10,H,0 --band 14.2,10,H,0,10,H,0 ";

TEST(PredictArea, CellsAreTheOnePathPredictionsOfTheirCentres) {
    const Outcome area = run(HOME + BANDS + "--area --step 10");
    ASSERT_EQ(area.status, 0) << area.err;
    const auto lines = lines_of(area.out);
    ASSERT_EQ(lines[0], "lat,lon,range_km,azimuth_deg,hops,muf,luf,e_cutoff,prcv1,open1,prcv2,open2");
    ASSERT_EQ(lines.size(), 1u + 19u * 36u);  // 10 degrees: rows -90..90, columns -180..170
    // Near home, across the Atlantic, the far south-east, the antipode's row and a pole.
    for (const char* place :
         {"50.0000,0.0000", "40.0000,-80.0000", "-30.0000,150.0000", "-50.0000,170.0000", "90.0000,-180.0000"}) {
        SCOPED_TRACE(place);
        std::string cell_line;
        for (const std::string& l : lines)
            if (l.rfind(std::string(place) + ",", 0) == 0) cell_line = l;
        ASSERT_FALSE(cell_line.empty());
        auto cell = record(lines[0], cell_line);
        const Outcome one = run(HOME + BANDS + "--dx " + cell["lat"] + "," + cell["lon"] + " --format csv");
        ASSERT_EQ(one.status, 0) << one.err;
        const auto path_lines = lines_of(one.out);
        ASSERT_EQ(path_lines.size(), 2u);
        auto path = record(path_lines[0], path_lines[1]);
        for (const char* name : {"hops", "muf", "luf", "e_cutoff", "prcv1", "open1", "prcv2", "open2"})
            EXPECT_EQ(cell[name], path[name]) << name;
    }
}

TEST(PredictArea, JsonHoldsTheGridAndEveryCell) {
    const Outcome area = run(HOME + BANDS + "--area --step 10 --format json");
    ASSERT_EQ(area.status, 0) << area.err;
    EXPECT_NE(area.out.find("\"grid\": {\"step_deg\": 10.0000, \"rows\": 19, \"columns\": 36, \"utc\": 12.0000"),
              std::string::npos);
    EXPECT_EQ(area.out.find("dx_lat"), std::string::npos);  // an area has no DX
    std::size_t cells = 0;
    for (std::size_t at = area.out.find("{\"lat\": "); at != std::string::npos;
         at = area.out.find("{\"lat\": ", at + 1))
        ++cells;
    EXPECT_EQ(cells, 19u * 36u);
    EXPECT_NE(area.out.find("{\"lat\": -90.0000, \"lon\": -180.0000, \"range_km\": "), std::string::npos);
    EXPECT_NE(area.out.find("\"bands\": [{\"prcv\": "), std::string::npos);
}

TEST(PredictArea, BandHourGridOfOnePath) {
    const Outcome grid =
        run("--home 51.5,-0.12 --dx 40,-75 --date 03-21 --ssn 100 --all-sea --band 3.6,10,H,0,10,H,0 " + BANDS +
            "--band 21.2,10,H,0,10,H,0 --band 28.5,10,H,0,10,H,0 --format grid");
    ASSERT_EQ(grid.status, 0) << grid.err;
    std::ifstream golden(std::string(SKYHOP_SOURCE_DIR) + "/tests/fixtures/grid-london-newyork.txt", std::ios::binary);
    std::ostringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(grid.out, expected.str());
}

// London to 40 N 20 E at SSN 100: 10 m opens by power above the MUF in the morning, the case a grid
// once showed as strong. By the power no cell above the hour's MUF is strong; with --mode the cells
// follow the reliability for it. Both grids are pinned.
TEST(PredictArea, GridClassesAgreeWithTheMufAndTheReliability) {
    const std::string line = "--home 51.5,-0.12 --dx 40,20 --date 03-21 --all-sea --ssn 100 " + BANDS +
                             "--band 21.2,10,H,0,10,H,0 --band 28.5,10,H,0,10,H,0";
    const Outcome csv = run(line + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = lines_of(csv.out);
    ASSERT_GE(rows.size(), 25u);  // the header, then UTC 0, 1, ..., 24
    struct Form {
        std::string flags, fixture;
    };
    for (const Form& form : {Form{"", "grid-london-40n20e.txt"}, Form{" --mode SSB", "grid-london-40n20e-ssb.txt"}}) {
        SCOPED_TRACE(form.fixture);
        const Outcome grid = run(line + " --format grid" + form.flags);
        ASSERT_EQ(grid.status, 0) << grid.err;
        std::ifstream golden(std::string(SKYHOP_SOURCE_DIR) + "/tests/fixtures/" + form.fixture, std::ios::binary);
        std::ostringstream expected;
        expected << golden.rdbuf();
        EXPECT_EQ(grid.out, expected.str());
        const std::vector<std::string> text = lines_of(grid.out);
        ASSERT_GE(text.size(), 8u);
        int loud_above_muf = 0;
        for (int b = 0; b < 4; ++b) {
            const std::string& cells = text[4 + static_cast<std::size_t>(b)];
            ASSERT_EQ(cells.size(), 16u + 3u * 24u) << cells;
            for (int h = 0; h < 24; ++h) {
                auto r = record(rows[0], rows[static_cast<std::size_t>(h) + 1]);
                const std::string n = std::to_string(b + 1);
                if (std::stod(r["f" + n]) <= std::stod(r["muf"])) continue;
                EXPECT_NE(cells[16 + 3 * static_cast<std::size_t>(h) + 2], '#') << "band " << n << " UTC " << h;
                if (r["open" + n] == "1" && std::stod(r["prcv" + n]) >= 30) ++loud_above_muf;
            }
        }
        EXPECT_GT(loud_above_muf, 0) << "the path no longer shows the case: an open band above the MUF at 30 dB";
    }
}

TEST(PredictArea, PicturesAreReadableAtTheirMarksAndSwatches) {
    const fs::path dir = scratch("pictures");
    const Outcome muf = run(HOME + BANDS + "--area --step 2 --png " + (dir / "muf.png").string());
    ASSERT_EQ(muf.status, 0) << muf.err;
    EXPECT_EQ(muf.out, "");  // the picture alone unless a --format is asked for too
    Rgb rgb;
    ASSERT_TRUE(read_png(dir / "muf.png", rgb));
    EXPECT_EQ(rgb.width, PICTURE_WIDTH);
    EXPECT_EQ(rgb.height, PICTURE_HEIGHT);
    const MapPlacement& at = COVERAGE_MAP;
    // Home: white ring around a black centre, in the middle of the map at home's latitude.
    const int hx = at.pixel_x(0), hy = at.pixel_y(51.5f);
    EXPECT_EQ(rgb.at(hx, hy), (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(rgb.at(hx + 4, hy), HOME_MARK_RGB);
    // The antipode on the map's edge.
    EXPECT_EQ(rgb.at(at.pixel_x(180) - 2, at.pixel_y(-51.5f)), ANTIPODE_MARK_RGB);
    // The legend's swatches in the order of the steps.
    const int entry = at.map_width / MUF_STEP_COUNT;
    for (int k = 0; k < MUF_STEP_COUNT; ++k)
        EXPECT_EQ(rgb.at(at.map_left + k * entry + entry / 2, at.legend_top + 8), muf_step_rgb(k)) << k;

    const Outcome band = run(HOME + BANDS + "--area --step 2 --band 14.2 --png " + (dir / "band.png").string());
    ASSERT_EQ(band.status, 0) << band.err;
    ASSERT_TRUE(read_png(dir / "band.png", rgb));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(rgb.at(at.map_left + s * (at.map_width / 4) + 40, at.legend_top + 8),
                  signal_class_rgb(static_cast<SignalClass>(s)))
            << s;

    // With --mode the map classes the band by its reliability for CW: the same swatches, other cells.
    const Outcome by_mode =
        run(HOME + BANDS + "--area --step 2 --band 14.2 --mode CW --png " + (dir / "band-cw.png").string());
    ASSERT_EQ(by_mode.status, 0) << by_mode.err;
    Rgb cw;
    ASSERT_TRUE(read_png(dir / "band-cw.png", cw));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(cw.at(at.map_left + s * (at.map_width / 4) + 40, at.legend_top + 8),
                  signal_class_rgb(static_cast<SignalClass>(s)))
            << s;
    int cells_changed = 0;
    for (int y = at.map_top; y < at.map_top + at.map_height; y += 7)
        for (int x = at.map_left; x < at.map_left + at.map_width; x += 7) cells_changed += cw.at(x, y) != rgb.at(x, y);
    EXPECT_GT(cells_changed, 0);
    // No DX given: no path and no DX mark anywhere.
    ASSERT_TRUE(read_png(dir / "muf.png", rgb));
    bool path_ink = false;
    for (int y = 0; y < rgb.height && !path_ink; ++y)
        for (int x = 0; x < rgb.width && !path_ink; ++x) path_ink = rgb.at(x, y) == DX_PATH_RGB;
    EXPECT_FALSE(path_ink);

    const Outcome plot =
        run("--home 51.5,-0.12 --dx 40,-75 --date 03-21 --all-sea " + BANDS + "--plot " + (dir / "plot.png").string());
    ASSERT_EQ(plot.status, 0) << plot.err;
    ASSERT_TRUE(read_png(dir / "plot.png", rgb));
    EXPECT_EQ(rgb.width, PICTURE_WIDTH);
    fs::remove_all(dir);
}

TEST(PredictArea, ADxGivenWithTheMapIsMarkedWithItsPath) {
    // From London (51.5 N, 0.12 W) to 40 N 75 W: the DX mark (white centre, path-coloured ring in a
    // black rim) at its place, and the path through points of the great circle, short or long.
    const fs::path dir = scratch("dx-map");
    const MapPlacement& at = COVERAGE_MAP;
    const auto near_path = [&](const Rgb& rgb, real map_x, real lat) {
        const int px = at.pixel_x(map_x), py = at.pixel_y(lat);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (rgb.at(px + dx, py + dy) == DX_PATH_RGB) return true;
        return false;
    };
    struct Case {
        const char* flags;
        real mid_x, mid_lat;  // a point of the path half way (relative to the home meridian)
    };
    // The short path's midpoint, and the long path's (the short one's antipode).
    const Case cases[] = {{"", -41.97f, 52.19f}, {"--long ", 138.03f, -52.19f}};
    for (const Case& c : cases) {
        const std::string png = (dir / "map.png").string();
        const Outcome r = run(HOME + BANDS + "--area --step 5 --dx 40,-75 " + c.flags + "--png " + png);
        ASSERT_EQ(r.status, 0) << r.err;
        Rgb rgb;
        ASSERT_TRUE(read_png(png, rgb));
        const int x = at.pixel_x(-75 + 0.12f), y = at.pixel_y(40);
        EXPECT_EQ(rgb.at(x, y), HOME_MARK_RGB) << c.flags;
        EXPECT_EQ(rgb.at(x + 5, y), DX_PATH_RGB) << c.flags;
        EXPECT_EQ(rgb.at(x + 7, y), (std::array<std::uint8_t, 3>{0, 0, 0})) << c.flags;
        EXPECT_TRUE(near_path(rgb, c.mid_x, c.mid_lat)) << c.flags;
        // and not the other path
        EXPECT_FALSE(near_path(rgb, cases[&c == &cases[0] ? 1 : 0].mid_x, cases[&c == &cases[0] ? 1 : 0].mid_lat))
            << c.flags;
    }
    fs::remove_all(dir);
}

TEST(PredictArea, BadInputEndsWithStatus2OneLineAndNoFile) {
    const fs::path dir = scratch("bad");
    const std::string png = (dir / "map.png").string();
    fs::create_directories(dir / "taken.png");
    struct Case {
        std::string line;
        const char* error;
    };
    const Case cases[] = {
        {HOME + "--area --step 0 --png " + png, "skyhop-predict: --step: must be 0.5 to 10 degrees\n"},
        {HOME + "--area --step 1000 --png " + png, "skyhop-predict: --step: must be 0.5 to 10 degrees\n"},
        {HOME + BANDS + "--area --step 10 --band 21.2 --png " + png,
         "skyhop-predict: --band 21.2: not in the band table (7.10, 14.20 MHz)\n"},
        {HOME + BANDS + "--area --step 10 --band 14.21 --png " + png,
         "skyhop-predict: --band 14.21: not in the band table (7.10, 14.20 MHz)\n"},
        {HOME + "--area --step 10 --png " + (dir / "no-folder" / "map.png").string(), nullptr},
        {HOME + "--area --step 10 --png " + (dir / "taken.png").string(), nullptr},
        {HOME + "--area --step 10 --band 14.2",
         "skyhop-predict: --band 14.2: a lone frequency is the band --png colours by; give --png FILE\n"},
        {HOME + "--dx 40,-75 --png " + png,
         "skyhop-predict: --png: only with --area (for one path over the 24 hours, give --plot FILE)\n"},
        {HOME + "--dx 40,-75 --step 2", "skyhop-predict: --step: only with --area\n"},
        {HOME + "--dx 40,-75 --threads 2",
         "skyhop-predict: --threads: only with --batch or --area (one path is one engine run at a time)\n"},
        {HOME + "--area --threads 0", "skyhop-predict: --threads: expected a whole number 1..1024, got \"0\"\n"},
        {HOME + "--area --threads 2.5", "skyhop-predict: --threads: expected a whole number 1..1024, got \"2.5\"\n"},
        {"--home 51.5,-0.12 --date 03-21 --all-sea --area",
         "skyhop-predict: --area: needs the moment, --utc HH:MM or --local HH:MM\n"},
        {HOME + "--area --dx 40,-75", "skyhop-predict: --dx: not with --area (the map covers every place)\n"},
        {HOME + "--area --plot " + png, "skyhop-predict: --plot: not with --area (give --png FILE for the map)\n"},
        {HOME + "--area --format table", "skyhop-predict: --format: --area writes csv or json\n"},
        {HOME + "--dx 40,-75 --plot " + png,
         "skyhop-predict: --plot: draws the 24 hours; leave out --utc and --local\n"},
        {HOME + "--dx 40,-75 --format grid",
         "skyhop-predict: --format grid: covers the 24 hours; leave out --utc and --local\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome r = run(c.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        if (c.error) {
            EXPECT_EQ(r.err, c.error);
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.err.rfind("skyhop-predict: ", 0) == 0) << r.err;
        // Nothing written: no picture, no temporary beside it.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "taken.png") left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
    }
    fs::remove_all(dir);
}

}  // namespace
