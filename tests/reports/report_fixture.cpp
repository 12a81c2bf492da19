// The headless platform for the report tests (see report_fixture.h).
#include "report_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "map/sea_mask.h"
#include "platform/screen.h"
#include "platform/start.h"

namespace report_test {

namespace {
bool started = false;
std::string printer_path;
std::size_t printed_offset = 0;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

void start_headless() {
    if (started) return;
    started = true;
    // ctest runs every test in a process of its own, possibly side by side: one directory each,
    // named after the first test the process runs, so reruns reuse it.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "reports";
    const auto dir = std::filesystem::path(SKYHOP_BINARY_DIR) / "reports-work" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string keys = (dir / "keys.txt").string();
    printer_path = (dir / "SKYHOP.PRN").string();
    std::ofstream(keys).close();
    std::filesystem::remove(printer_path);
    std::vector<std::string> args = {"skyhop", "--headless", "--keys", keys, "--printer", printer_path};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = 0;
    ASSERT_TRUE(platform::start(static_cast<int>(args.size()), argv.data(), status)) << status;
    printed_offset = 0;
}

std::string take_printed() {
    // The printer file is a buffered stream of the platform: flushing every open stream of the
    // process writes it out without reaching into the platform.
    std::fflush(nullptr);
    const std::string all = read_all(printer_path);
    if (all.size() < printed_offset) return "";
    std::string fresh = all.substr(printed_offset);
    printed_offset = all.size();
    return fresh;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string grid_text(int row, int first, int last) {
    std::string text;
    for (int col = first; col <= last; ++col) text += platform::char_at(row, col);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

ProgramState report_state() {
    ProgramState state;
    state.video_mode = 0;  // the headless screen starts in text mode: 25 rows, both colours set
    state.text_rows = 25;
    state.home_lat = 40;
    state.home_lon = -75;
    state.sunspot_number = 100;
    state.method_code = 2;
    state.min_elevation = 3;
    state.tx_power_w = 100;
    state.month_index = 5;
    state.day_of_month = 15;
    state.local_time_h = 14;
    state.day_text = "15";
    state.hour_text = "14";
    state.minute_text = "00";
    return state;
}

void set_candidate(ProgramState& state, const std::string& prefix, const std::string& name, real lat, real lon) {
    state.cand_prefix[1] = prefix;
    state.cand_name[1] = name;
    state.cand_lat[1] = lat;
    state.cand_lon[1] = lon;
    state.selection = 1;
}

void set_four_bands(ProgramState& state) {
    const real freqs[] = {7.1f, 14.2f, 21.2f, 28.5f};
    state.band_count = 4;
    for (int b = 1; b <= 4; ++b) {
        BandEntry& band = state.bands[b];
        band.freq_mhz = freqs[b - 1];
        band.wavelength_m = 300 / band.freq_mhz;
        band.home_height_m = band.dx_height_m = 10;
        band.home_pol = band.dx_pol = "H";
        band.home_vertical = band.dx_vertical = false;
        band.home_gain_dbi = band.dx_gain_dbi = 2.1f;
    }
}

}  // namespace report_test
