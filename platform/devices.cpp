// The line printer (a file the program appends to) and the clock. The clock keeps UTC, never the
// computer's zone time: a computer that keeps UTC (a shack display, a server) or another zone than
// the home station's gave the home a moment hours away from the real one. The headless clock moves
// only by the key script's {WAIT}, so a scripted run prints the same dates and times every time.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "platform/clock.h"
#include "platform/internal.h"
#include "platform/key_script.h"
#include "platform/picture.h"
#include "platform/printer.h"
#include "platform/utc_clock.h"

namespace platform {

namespace {

struct Printer {
    std::string file_name = "SKYHOP.PRN";
    std::FILE* file = nullptr;
    bool failed = false;      // reported once; printing goes on without a file
    PrinterMark lost = 0;     // pieces of printing lost so far, for printer_failed_since
    std::string lost_reason;  // why, in a few words
    int column = 0;           // characters on the current line
    int width = 80;
};

Printer& printer() {
    static Printer p;
    return p;
}

// The reason a printer file failed, short enough for the report panel after "Print failed: ".
std::string short_reason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "no folder";
        case ENOSPC:
        case EDQUOT:
            return "disk full";
        case EACCES:
        case EPERM:
            return "no access";
        case EROFS:
            return "read-only";
        case EISDIR:
            return "a folder";
        case EFBIG:
            return "too large";
        case EIO:
            return "I/O error";
        case ENXIO:
            return "no reader";
        default:
            return std::strerror(error);
    }
}

void printer_lost(Printer& p, int error) {
    if (error == 0) error = EIO;
    p.failed = true;
    ++p.lost;
    p.lost_reason = short_reason(error);
    std::fprintf(stderr, "skyhop: writing the printer file %s failed (%s); printing goes nowhere\n",
                 p.file_name.c_str(), std::strerror(error));
}

// The printer file opened for appending without waiting: a FIFO that nobody reads would hold the
// open (and the whole program: no key, no window close) for ever, so it fails at once with ENXIO.
// Once open, writes wait as a printer's do.
std::FILE* open_printer_file(const std::string& name) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "ab");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

void printer_put(const std::string& bytes) {
    Printer& p = printer();
    if (p.failed) {
        ++p.lost;
        return;
    }
    if (p.file == nullptr) {
        p.file = open_printer_file(p.file_name);
        if (p.file == nullptr) {
            const int error = errno;
            p.failed = true;
            ++p.lost;
            p.lost_reason = short_reason(error);
            std::fprintf(stderr, "skyhop: cannot write the printer file %s (%s); printing goes nowhere\n",
                         p.file_name.c_str(), std::strerror(error));
            return;
        }
    }
    // Flushed at each line end and form feed: a printer has nothing to take back, and a crash
    // loses no printed line; the pieces of a line (a report prints a row in a dozen) wait in the
    // buffer so that a line is one write, not one a piece.
    errno = 0;
    const bool line_done = bytes.find_first_of("\n\f") != std::string::npos;
    if (std::fwrite(bytes.data(), 1, bytes.size(), p.file) != bytes.size() || (line_done && std::fflush(p.file) != 0))
        printer_lost(p, errno);
}

// What a report ends with may be a line still open: it is written before the report asks whether
// its printing went through.
void printer_flush_open_line(Printer& p) {
    if (p.file == nullptr || p.failed) return;
    errno = 0;
    if (std::fflush(p.file) != 0) printer_lost(p, errno);
}

}  // namespace

void detail::printer_flush() {
    Printer& p = printer();
    if (p.file != nullptr) std::fflush(p.file);
}

void set_printer_file(const std::string& name) {
    Printer& p = printer();
    if (p.file != nullptr) std::fclose(p.file);
    p.file = nullptr;
    p.failed = false;
    p.lost_reason.clear();
    p.column = 0;
    p.file_name = name;
}

const std::string& printer_file_name() { return printer().file_name; }

PrinterMark printer_mark() { return printer().lost; }

bool printer_failed_since(PrinterMark mark, std::string& why) {
    Printer& p = printer();
    printer_flush_open_line(p);
    if (p.lost == mark) return false;
    why = p.lost_reason;
    return true;
}

void printer_print(std::string_view text) {
    Printer& p = printer();
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\n';
            p.column = 0;
        } else if (c == '\f') {
            out += '\f';
            p.column = 0;
        } else {
            // A full line wraps before the next character, so a line exactly as wide as the
            // printer followed by a line end is one line, not two.
            if (p.column >= p.width) {
                out += '\n';
                p.column = 0;
            }
            out += c;
            ++p.column;
        }
    }
    printer_put(out);
}

void printer_print_line(std::string_view text) {
    printer_print(text);
    printer_print("\n");
}

void printer_print_using(std::string_view picture, const std::vector<PictureArg>& args, bool line_end) {
    printer_print(format_picture(picture, args));
    if (line_end) printer_print("\n");
}

void printer_tab(int column) {
    Printer& p = printer();
    // A column beyond the line width counts round the line, as the printer's own tab does.
    if (column > p.width) column = (column - 1) % p.width + 1;
    if (column < 1) column = 1;
    if (p.column + 1 > column) printer_print("\n");
    printer_print(std::string(column - 1 - p.column, ' '));
}

void printer_set_width(int columns) {
    if (columns >= 1 && columns <= 255) printer().width = columns;
}

void printer_form_feed() { printer_print("\f"); }

// As the console prints a number item on the printer: the plain form followed by one blank.
void printer_print_number(float value) { printer_print(number_text(value) + " "); }

// ---- clock --------------------------------------------------------------------------------------

namespace {

struct Clock {
    bool base_set = false;
    double base = 0;    // UTC seconds since 1970-01-01 at start
    double waited = 0;  // seconds added by {WAIT}
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

Clock& the_clock() {
    static Clock c;
    return c;
}

std::string two(long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld", v);
    return buf;
}

}  // namespace

double detail::clock_seconds() {
    Clock& c = the_clock();
    if (!c.base_set) {
        c.base = system_utc_seconds();
        c.base_set = true;
        c.started = std::chrono::steady_clock::now();
    }
    double t = c.base + c.waited;
    if (backend() == Backend::WINDOW)
        t += std::chrono::duration<double>(std::chrono::steady_clock::now() - c.started).count();
    return t;
}

void detail::advance_clock(double seconds) { the_clock().waited += seconds; }

double clock_utc_seconds() { return detail::clock_seconds(); }

bool set_clock(std::string_view text) {
    // "MM-DD-YYYY HH:MM:SS", a UTC moment
    unsigned mo, d, h, mi, s;
    long y;
    char tail;
    const std::string t(text);
    if (std::sscanf(t.c_str(), "%2u-%2u-%4ld %2u:%2u:%2u%c", &mo, &d, &y, &h, &mi, &s, &tail) != 6) return false;
    if (y < 1 || y > 9999 || h > 23 || mi > 59 || s > 59) return false;
    if (!date_exists(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d)))
        return false;  // 02-30 and the like
    const long days = days_from_civil(y, mo, d);
    Clock& c = the_clock();
    c.base = days * 86400.0 + h * 3600.0 + mi * 60.0 + s;
    c.base_set = true;
    c.waited = 0;
    c.started = std::chrono::steady_clock::now();
    return true;
}

std::string clock_date() {
    const long secs = static_cast<long>(std::floor(detail::clock_seconds()));
    long y;
    unsigned m, d;
    civil_from_days(secs >= 0 ? secs / 86400 : (secs - 86399) / 86400, y, m, d);
    // Room for any unsigned and long the compiler can imagine here, though the clock gives
    // "MM-DD-YYYY": a smaller buffer warns of truncation once civil_from_days is inlined.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02u-%02u-%04ld", m, d, y);
    return buf;
}

std::string clock_time() {
    const long secs = static_cast<long>(std::floor(detail::clock_seconds()));
    const long in_day = ((secs % 86400) + 86400) % 86400;
    return two(in_day / 3600) + ":" + two(in_day / 60 % 60) + ":" + two(in_day % 60);
}

void short_wait_ms(int ms) {
    if (detail::backend() == detail::Backend::WINDOW && ms > 0) detail::window_pause(ms);
}

}  // namespace platform
