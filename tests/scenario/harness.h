// Runs the real skyhop program headless in a scratch directory with a key script, and reads back
// its text-grid snapshots and printer file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace scenario {

struct Run {
    std::filesystem::path dir;
    int status = -1;
    std::string stdout_text, stderr_text;
    std::string snapshot(const std::string& name) const;  // name.txt, whole grid
    std::vector<std::string> snapshot_rows(const std::string& name) const;
    std::string row(const std::string& name, int row) const;  // 1-based, trimmed
    std::string printer() const;                              // SKYHOP.PRN
    bool exists(const std::string& file) const;
};

// A scratch directory holding the data files: the shipped ones, or small fixtures.
std::filesystem::path make_workdir(const std::string& test_name);
void copy_shipped(const std::filesystem::path& dir, const std::vector<std::string>& names);
// The shipped SKYHOP.DEF with the method item of its last line set to `method` (1, 2, -1, -2):
// expected screens and printer files made with one model stay valid whatever the shipped default.
void copy_shipped_defaults(const std::filesystem::path& dir, int method);
void copy_fixture(const std::filesystem::path& dir, const std::string& fixture, const std::string& as);
void write_file(const std::filesystem::path& path, const std::string& text);
std::string read_file(const std::filesystem::path& path);

// A snapshot's palette PNG as the colour numbers of its pixels; empty when it cannot be read.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> index;  // one palette index a pixel
    int at(int x, int y) const { return index.empty() ? -1 : index[static_cast<std::size_t>(y * width + x)]; }
};
Image read_palette_png(const std::string& path);

// The clock keeps UTC: 19:00 UTC is 14:00 at the shipped home meridian, 75 degrees west, the
// moment the expected screens and printer files are made for.
inline constexpr const char* CLOCK = "06-15-2026 19:00:00";

// Runs skyhop --headless --keys <script> --clock <clock> in dir.
Run run_skyhop(const std::filesystem::path& dir, const std::string& keys, const std::string& clock = CLOCK,
               const std::vector<std::string>& extra_args = {});

}  // namespace scenario
