// The date and time of the prediction: the clock or a typed date and time, both held as texts,
// and the numbers every redraw derives from them for the map, the reports and the engine.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "config/config.h"
#include "core/calendar.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/screen.h"
#include "platform/console.h"

namespace {

// The month index exactly as derive_date_time takes it (the number less one, then rounded).
long month_index_of(const std::string& date_text) { return round_half_even(leading_number(date_text, 0) - 1.0f); }

// A run of `fewest` to `most` digits at text[i]; its value, and i moved past it.
bool digits_at(const std::string& text, std::size_t& i, std::size_t fewest, std::size_t most, int& value) {
    std::size_t n = 0;
    value = 0;
    while (i < text.size() && n < most && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++n;
    }
    return n >= fewest && !(i < text.size() && text[i] >= '0' && text[i] <= '9');
}

// "A", a separator, "B" with one or two digits for A and `b_fewest` to 2 for B, and nothing else.
bool two_fields(const std::string& text, char separator, std::size_t b_fewest, int& a, int& b) {
    std::size_t i = 0;
    if (!digits_at(text, i, 1, 2, a) || i >= text.size() || text[i] != separator) return false;
    ++i;
    return digits_at(text, i, b_fewest, 2, b) && i == text.size();
}

std::string two_digits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The typed date is read by its fields, not by its columns (6-15 is June 15, not June 5), and only
// a day that exists is taken (Feb 29 too: the year is not asked).
enum class Entry { Taken, BadForm, NoSuchValue };

Entry typed_date(const std::string& text, std::string& date_text) {
    int month = 0, day = 0;
    if (!two_fields(text, '-', 1, month, day)) return Entry::BadForm;
    if (!month_day_exists(month, day)) return Entry::NoSuchValue;
    date_text = two_digits(month) + "-" + two_digits(day);
    return Entry::Taken;
}

// H:MM or HH:MM, minutes always two digits (9:45 is 09:45, and 9:5 is refused as unclear). A
// trailing Z (15:30Z, 15:30 z) makes it a UTC time; the stored text then ends in "Z" and
// select_date_time turns it into home time.
Entry typed_time(const std::string& text, std::string& time_text) {
    std::string clock = text;
    bool utc = false;
    if (!clock.empty() && (clock.back() == 'Z' || clock.back() == 'z')) {
        utc = true;
        clock.pop_back();
        while (!clock.empty() && clock.back() == ' ') clock.pop_back();
    }
    int hour = 0, minute = 0;
    if (!two_fields(clock, ':', 2, hour, minute)) return Entry::BadForm;
    if (hour > 23 || minute > 59) return Entry::NoSuchValue;
    time_text = two_digits(hour) + ":" + two_digits(minute) + (utc ? "Z" : "");
    return Entry::Taken;
}

constexpr double SECONDS_PER_DAY = 86400;
constexpr double SECONDS_PER_DEGREE = 240;  // 15 degrees of longitude to the hour

// The civil date and time of a count of seconds since 1970-01-01 00:00 (UTC, or home time when
// the home's offset is added), as the clock's texts "MM-DD-YYYY" and "HH:MM:SS".
void clock_texts_of(double seconds, std::string& date_text, std::string& time_text) {
    if (!std::isfinite(seconds)) seconds = 0;
    const auto whole = static_cast<long long>(std::floor(seconds));
    const long long days = static_cast<long long>(std::floor(static_cast<double>(whole) / SECONDS_PER_DAY));
    const long long in_day = whole - days * 86400;
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    char date[48], time[48];
    std::snprintf(date, sizeof date, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", in_day / 3600, in_day / 60 % 60, in_day % 60);
    date_text = date;
    time_text = time;
}

// The home station's clock: UTC plus 15 degrees of home longitude (east positive) to the hour,
// the home meridian's mean time, which is the engine's local time (its UTC is local - longitude
// / 15). The computer's own zone plays no part.
double home_seconds_of_utc(double utc_seconds, real home_lon_east_deg) {
    return utc_seconds + static_cast<double>(home_lon_east_deg) * SECONDS_PER_DEGREE;
}

// A typed UTC time (the "Z" form) on a typed date (MM-DD, empty for the clock's UTC date) as the
// home date and time texts: the home date may be the day before or after. A typed date has no
// year: the clock's is taken, or a leap year for February 29.
void home_texts_of_typed_utc(const std::string& date_text, const std::string& time_text, real home_lon_east_deg,
                             std::string& home_date, std::string& home_time) {
    using namespace std::chrono;
    const double now = platform::clock_utc_seconds();
    const year_month_day today{sys_days{days{static_cast<long long>(std::floor(now / SECONDS_PER_DAY))}}};
    year_month_day date = today;
    if (!date_text.empty()) {
        const auto m = static_cast<unsigned>(leading_number(date_text, 0));
        const auto d = static_cast<unsigned>(leading_number(date_text, 3));
        date = year_month_day{today.year(), month{m}, day{d}};
        if (!date.ok()) date = year_month_day{year{2024}, month{m}, day{d}};  // February 29
    }
    const double utc = static_cast<double>(sys_days{date}.time_since_epoch().count()) * SECONDS_PER_DAY +
                       leading_number(time_text, 0) * 3600.0 + leading_number(time_text, 3) * 60.0;
    std::string date_long, time_long;
    clock_texts_of(home_seconds_of_utc(utc, home_lon_east_deg), date_long, time_long);
    // Typed values keep the typed forms, MM-DD and HH:MM; the clock's date its own.
    home_date = date_text.empty() ? date_long : date_long.substr(0, 5);
    home_time = time_long.substr(0, 5);
}

// Asks until the answer is empty (the clock's value, returned as the empty text) or taken; the
// stored text always has two-digit fields, the columns derive_date_time reads.
template <typename Reader>
std::string ask(ProgramState& state, const char* prompt, Reader reader, const char* bad_form,
                const char* no_such_value) {
    for (;;) {
        const std::string answer = platform::input_text(prompt);
        std::string text;
        if (answer.empty()) return answer;
        const Entry entry = reader(answer, text);
        if (entry == Entry::Taken) return text;
        clear_panel(state);
        platform::print_line(entry == Entry::BadForm ? bad_form : no_such_value);
    }
}

}  // namespace

real leading_number(const std::string& text, std::size_t start) {
    std::size_t i = start;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string digits;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && !point) {
            point = true;
            digits += c;
        } else {
            break;
        }
    }
    if (digits.empty() || digits == ".") return 0;
    const double value = std::strtod(digits.c_str(), nullptr);
    // A run of digits too long for a float stays the largest float, so range checks still refuse it.
    if (!(value <= std::numeric_limits<real>::max())) return std::numeric_limits<real>::max();
    return static_cast<real>(value);
}

void select_date_time(ProgramState& state) {
    // A month, day, hour or minute out of range would later pick a month name that does not exist
    // or carry the time past the day; such an entry is refused and asked again. An empty answer
    // takes the clock's value.
    // The typed time is the home's, or UTC with a Z (15:30Z); a UTC time takes the typed date
    // as the UTC date too, and both become the home's.
    const std::string date = ask(state, "Date (MM-DD) ", typed_date, "Date as MM-DD or M-D", "No Such Date");
    const std::string time =
        ask(state, "Time (HH:MM) ", typed_time, "Time as HH:MM or H:MM", "Hours 0-23, Minutes 0-59");
    std::string clock_date, clock_time;
    clock_texts_of(home_seconds_of_utc(platform::clock_utc_seconds(), state.home_lon), clock_date, clock_time);
    if (!time.empty() && time.back() == 'Z') {
        home_texts_of_typed_utc(date, time, state.home_lon, state.date_text, state.time_text);
        return;
    }
    state.date_text = date.empty() ? clock_date : date;
    state.time_text = time.empty() ? clock_time : time;
}

void use_real_time(Moment& state, real home_lon_east_deg) {
    clock_texts_of(home_seconds_of_utc(platform::clock_utc_seconds(), home_lon_east_deg), state.date_text,
                   state.time_text);
}

void derive_date_time(Moment& state) {
    state.month_index = static_cast<int16>(month_index_of(state.date_text));
    state.day_of_month = leading_number(state.date_text, 3);
    state.local_time_h = leading_number(state.time_text, 0) + leading_number(state.time_text, 3) / 60.0f;
    const real whole_hours = std::floor(state.local_time_h);
    state.day_text = two_digit_text(state.day_of_month);
    state.hour_text = two_digit_text(whole_hours);
    state.minute_text = two_digit_text((state.local_time_h - whole_hours) * 60.0f);
}
