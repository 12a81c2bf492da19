// The date and time of the prediction: the clock or a typed date and time, both held as texts,
// and the numbers every redraw derives from them for the map, the reports and the engine.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "config/config.h"
#include "platform/console.h"
#include "shell/helpers.h"
#include "shell/shell.h"

namespace {

// The month index exactly as derive_date_time takes it (the number less one, then rounded), so
// that a month such as 12.5, whose index rounds to 12, is refused rather than read past the table.
long month_index_of(const std::string& date_text) {
    return round_half_even(leading_number(date_text, 0) - 1.0f);
}

bool date_ok(const std::string& date_text) {
    const long month = month_index_of(date_text);
    const real day = leading_number(date_text, 3);
    return month >= 0 && month <= 11 && day >= 1 && day <= 31;
}

// Hours 0..23 and minutes below 60: a larger hour would carry the engine's time arithmetic past
// the whole-day counts it holds.
bool time_ok(const std::string& time_text) {
    const real hour = leading_number(time_text, 0);
    const real minute = leading_number(time_text, 3);
    return hour < 24 && minute < 60;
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
    // A month or day out of range would later pick a month name that does not exist; such a date
    // is refused and asked again. An empty answer takes the clock's value.
    for (;;) {
        state.date_text = platform::input_text("Date (MM-DD) ");
        if (state.date_text.empty() || date_ok(state.date_text)) break;
        clear_panel(state);
        platform::print_line("Month 1-12, Day 1-31");
    }
    for (;;) {
        state.time_text = platform::input_text("Time (HH:MM) ");
        if (state.time_text.empty() || time_ok(state.time_text)) break;
        clear_panel(state);
        platform::print_line("Hours 0-23, Minutes 0-59");
    }
    if (state.date_text.empty()) state.date_text = platform::clock_date();
    if (state.time_text.empty()) state.time_text = platform::clock_time();
}

void use_real_time(ProgramState& state) {
    state.date_text = platform::clock_date();
    state.time_text = platform::clock_time();
}

void derive_date_time(ProgramState& state) {
    state.month_index = static_cast<int16>(month_index_of(state.date_text));
    state.day_of_month = leading_number(state.date_text, 3);
    state.local_time_h = leading_number(state.time_text, 0) + leading_number(state.time_text, 3) / 60.0f;
    const real whole_hours = std::floor(state.local_time_h);
    state.day_text = two_digit_text(state.day_of_month);
    state.hour_text = two_digit_text(whole_hours);
    state.minute_text = two_digit_text((state.local_time_h - whole_hours) * 60.0f);
}
