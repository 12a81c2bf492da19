// Start-up and end of the platform: the command-line options (they belong to the platform only;
// the operator's settings live in SKYHOP.DEF), the backend choice, snapshots, and the two ways out.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/internal.h"
#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/options.h"
#include "platform/png_image.h"
#include "platform/screen.h"
#include "platform/start.h"
#include "platform/surface.h"

namespace platform {

namespace detail {

namespace {
Backend the_backend = Backend::HEADLESS;
}

Backend backend() { return the_backend; }
void set_backend(Backend b) { the_backend = b; }

// The standard 16-colour palette; palette index = colour number.
const std::uint8_t PALETTE_RGB[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

// The PNG is made in memory and saved as every file is (a temporary name, synced, renamed), so a
// snapshot keeps a linked or private file's identity as SKYHOP.DEF does. A byte a pixel, the
// 16 colours' palette.
bool write_png(const std::string& name, std::string& error) {
    const Screen& s = screen();
    PaletteImage image;
    image.width = s.width;
    image.height = s.height;
    image.pixels = s.pixels;
    image.bit_depth = 8;
    for (const auto& rgb : PALETTE_RGB) image.palette.push_back({rgb[0], rgb[1], rgb[2]});
    std::vector<std::uint8_t> bytes;
    if (!png_bytes(image, bytes)) {
        error = "writing snapshot " + name + " failed";
        return false;
    }
    std::string why;
    if (!write_binary(name, bytes, why)) {
        error = "cannot write snapshot " + name + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

// A snapshot goes where the key script was typed in, not into the working folder.
bool write_snapshot(const std::string& given_name, std::string& error) {
    const std::string name = from_command_folder(given_name);
    if (!write_png(name + ".png", error)) return false;
    std::vector<std::uint8_t> text;
    const std::string grid = text_grid();
    text.assign(grid.begin(), grid.end());
    return write_binary(name + ".txt", text, error);
}

}  // namespace detail

bool snapshot(const std::string& name, std::string& error) { return detail::write_snapshot(name, error); }

namespace {

std::string& command_folder() {
    static std::string folder;
    return folder;
}

}  // namespace

void set_command_folder(const std::string& folder) { command_folder() = folder; }

std::string from_command_folder(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || path.is_absolute() || command_folder().empty()) return name;
    return (std::filesystem::path(command_folder()) / path).string();
}

namespace {

const char* const HELP =
    "Usage: skyhop [options]\n"
    "       skyhop serve [serve options]\n"
    "                      answer the JSON API, the shack dashboards and the page over HTTP\n"
    "                      instead of opening the screen (skyhop serve --help lists its options)\n"
    "  --headless          run without a window; keys come from --keys FILE or standard input\n"
    "  --keys FILE         key script for the headless run (implies --headless)\n"
    "  --clock \"MM-DD-YYYY HH:MM:SS\"\n"
    "                      start the clock at this UTC moment (default: the system clock)\n"
    "  --printer FILE      printer output file, appended (default SKYHOP.PRN)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n";

// Whether what was printed on standard output reached it: a full disk or a closed output must
// not pass for success (skyhop --help >/dev/full). Says so in one line on standard error.
bool output_written() {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    const int why = errno;
    std::fprintf(stderr, "skyhop: cannot write to standard output: %s\n", why ? std::strerror(why) : "write error");
    return false;
}

const OptionRule OPTIONS[] = {
    {"--help"}, {"-h"}, {"--version"}, {"--headless"}, {"--keys", true}, {"--clock", true}, {"--printer", true},
};

}  // namespace

namespace {

// Anything the program does not catch ends it with a message naming the error.
[[noreturn]] void uncaught() {
    std::string what = "unexpected program error";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
    }
    fatal_error(what);
}

}  // namespace

bool start(int argc, char** argv, int& exit_status) {
    std::set_terminate(uncaught);
    bool headless = false;
    std::string keys_file;
    bool keys_given = false;
    // Repeats are allowed: the last --keys, --clock or --printer given counts.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    for (const Option& option : read_options(args, OPTIONS)) {
        const std::string& arg = option.flag;
        const std::string& v = option.value;
        if (option.fault != OptionFault::NONE) {
            std::fprintf(stderr, "skyhop: unknown or incomplete option %s (try --help)\n", option.text.c_str());
            exit_status = 2;
            return false;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(HELP, stdout);
            exit_status = output_written() ? 0 : 1;
            return false;
        } else if (arg == "--version") {
            std::printf("skyhop %s\n", SKYHOP_VERSION);
            exit_status = output_written() ? 0 : 1;
            return false;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--keys") {
            keys_file = v;
            keys_given = true;
            headless = true;
        } else if (arg == "--clock") {
            if (!set_clock(v)) {
                std::fprintf(stderr, "skyhop: --clock wants \"MM-DD-YYYY HH:MM:SS\", not \"%s\"\n", v.c_str());
                exit_status = 2;
                return false;
            }
        } else if (arg == "--printer") {
            // Taken from the folder it was typed in (the program may have moved into its working
            // folder), and kept absolute: without a command folder, the current one now.
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(from_command_folder(v), ec);
            set_printer_file(ec ? v : absolute.string());
        }
    }
    if (headless) {
        // The script is read as its keys are taken, never gathered whole: standard input may be a
        // pipe that another program writes key by key, or an endless source.
        int fd = STDIN_FILENO;
        if (keys_given) {
            fd = ::open(from_command_folder(keys_file).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                std::fprintf(stderr, "skyhop: cannot read the key script %s: %s\n", keys_file.c_str(),
                             std::strerror(errno));
                exit_status = 2;
                return false;
            }
        }
        std::string error;
        if (!open_key_script(fd, keys_given ? keys_file : "", error)) {
            std::fprintf(stderr, "skyhop: %s%s%s\n", keys_given ? keys_file.c_str() : "", keys_given ? ": " : "",
                         error.c_str());
            exit_status = 2;
            return false;
        }
        detail::set_backend(detail::Backend::HEADLESS);
        return true;
    }
    std::string error;
    if (!detail::window_open(error)) {
        std::fprintf(stderr, "skyhop: cannot open a window (%s); use --headless to run without one\n", error.c_str());
        exit_status = 1;
        return false;
    }
    detail::set_backend(detail::Backend::WINDOW);
    return true;
}

void end_program(int status) {
    detail::printer_flush();
    if (detail::backend() == detail::Backend::WINDOW) detail::window_close();
    std::fflush(stdout);
    std::exit(status);
}

void fatal_error(std::string_view what) {
    const std::string message = "Run-time error: " + std::string(what);
    std::fprintf(stderr, "skyhop: %s\n", message.c_str());
    print_line();
    print_line(message);
    if (detail::backend() == detail::Backend::WINDOW) {
        print("Press any key to end the program");
        // Keys are read straight from the window: no timer runs over the message.
        while (detail::window_key(500) == KEY_NONE) detail::window_present();
    }
    end_program(1);
}

}  // namespace platform
