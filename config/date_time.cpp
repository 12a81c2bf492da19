// The date and time of the prediction: the clock or a typed date and time, both held as texts,
// and the numbers every redraw derives from them for the map, the reports and the engine.
#include <cmath>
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

// H:MM or HH:MM, minutes always two digits (9:45 is 09:45, and 9:5 is refused as unclear).
Entry typed_time(const std::string& text, std::string& time_text) {
    int hour = 0, minute = 0;
    if (!two_fields(text, ':', 2, hour, minute)) return Entry::BadForm;
    if (hour > 23 || minute > 59) return Entry::NoSuchValue;
    time_text = two_digits(hour) + ":" + two_digits(minute);
    return Entry::Taken;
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
    state.date_text = ask(state, "Date (MM-DD) ", typed_date, "Date as MM-DD or M-D", "No Such Date");
    state.time_text = ask(state, "Time (HH:MM) ", typed_time, "Time as HH:MM or H:MM", "Hours 0-23, Minutes 0-59");
    if (state.date_text.empty()) state.date_text = platform::clock_date();
    if (state.time_text.empty()) state.time_text = platform::clock_time();
}

void use_real_time(Moment& state) {
    state.date_text = platform::clock_date();
    state.time_text = platform::clock_time();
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
