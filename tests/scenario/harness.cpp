/*
 * Each scenario gets its own directory under the build tree, is filled with data files there, and
 * hands a key script to the program through a shell command. What comes back is plain files:
 * captured output, text grids, the printer file and PNGs, which Run reads from its directory when
 * asked. So a later run in the same directory can change what an earlier Run returns, except for
 * the status and output text already stored in it.
 */
#include "harness.h"

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace scenario {

// Binary mode keeps CR LF as two characters. A file that cannot be opened reads as "", so a
// missing snapshot or printer file looks the same as an empty one.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Whatever an earlier run left under this name is deleted first, so two directories needed at once
// must have different names.
fs::path make_workdir(const std::string& test_name) {
    const fs::path dir = fs::path(SKYHOP_BINARY_DIR) / "scenario-work" / test_name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void copy_shipped(const fs::path& dir, const std::vector<std::string>& names) {
    for (const auto& name : names)
        fs::copy_file(fs::path(SKYHOP_SOURCE_DIR) / "data" / name, dir / name, fs::copy_options::overwrite_existing);
}

void copy_shipped_defaults(const fs::path& dir, int method) {
    std::string text = read_file(fs::path(SKYHOP_SOURCE_DIR) / "data" / "SKYHOP.DEF");
    // Line 23 ends "..., <sign position><digit> " and CR LF; the method is its last item.
    const std::size_t line_end = text.rfind("\r\n");
    // The search runs backwards from the last CR LF, so spaces after the digit are skipped.
    const std::size_t digit = text.find_last_of("0123456789", line_end);
    if (line_end == std::string::npos || digit == std::string::npos || digit == 0) {
        write_file(dir / "SKYHOP.DEF", text);  // not the layout: the test will say so
        return;
    }
    const std::size_t sign = digit - 1;
    // Two characters replace two, which keeps the line's length: method -2 turns " 1" into "-2",
    // and method 2 turns it into " 2".
    text.replace(sign, 2, std::string(method < 0 ? "-" : " ") + static_cast<char>('0' + std::abs(method) % 10));
    write_file(dir / "SKYHOP.DEF", text);
}

void copy_fixture(const fs::path& dir, const std::string& fixture, const std::string& as) {
    fs::copy_file(fs::path(SKYHOP_SOURCE_DIR) / "tests" / "fixtures" / fixture, dir / as,
                  fs::copy_options::overwrite_existing);
}

std::string Run::snapshot(const std::string& name) const { return read_file(dir / (name + ".txt")); }

std::vector<std::string> Run::snapshot_rows(const std::string& name) const {
    std::vector<std::string> rows;
    std::istringstream in(snapshot(name));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

// Rows count from 1; a row outside the snapshot gives "" rather than an error.
std::string Run::row(const std::string& name, int row) const {
    const auto rows = snapshot_rows(name);
    if (row < 1 || row > static_cast<int>(rows.size())) return "";
    return rows[static_cast<std::size_t>(row - 1)];
}

std::string Run::printer() const { return read_file(dir / "SKYHOP.PRN"); }

bool Run::exists(const std::string& file) const { return fs::exists(dir / file); }

namespace {
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // A single quote cannot stand inside single quotes, so the string is closed, an escaped
        // quote added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}
}  // namespace

Run run_skyhop(const fs::path& dir, const std::string& keys, const std::string& clock,
               const std::vector<std::string>& extra_args) {
    Run run;
    run.dir = dir;
    write_file(dir / "keys.txt", keys);
    std::string cmd = "cd " + quote(dir.string()) + " && " + quote(std::string(SKYHOP_BINARY_DIR) + "/skyhop") +
                      " --headless --keys keys.txt --clock " + quote(clock);
    for (const auto& a : extra_args) cmd += " " + quote(a);
    // These names are relative and opened after the cd, so both files land in dir.
    cmd += " >stdout.txt 2>stderr.txt </dev/null";
    const int raw = std::system(cmd.c_str());
    // -1 means the shell could not be started or did not exit normally.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.stdout_text = read_file(dir / "stdout.txt");
    run.stderr_text = read_file(dir / "stderr.txt");
    return run;
}

// The PNG is read untransformed: each byte is the colour number.
Image read_palette_png(const std::string& path) {
    Image image;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the partly filled image is dropped for an empty
    // one.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Image{};
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // Pixels under 8 bits are spread to one a byte, so 4-bit 0x3A gives 3 and 10; the buffer size
    // below relies on this.
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    png_read_update_info(png, info);
    image.index.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // The row pointers lead into index itself, so it must not be resized before the read; at width
    // 640, row 2 starts at 1280.
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            &image.index[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

}  // namespace scenario
