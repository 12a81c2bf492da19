// The console's pure text forms: picture formatting and the parse of a typed input line. The
// screen, the printer and the defaults file all print numbers through these and the plain number
// form (core/number_text.h), so a value reads the same wherever it appears.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/number_text.h"
#include "platform/internal.h"
#include "platform/keys.h"
#include "platform/picture.h"

namespace platform {

namespace {

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Digits of round-half-away-from-zero of |value| x 10^decimals. The product is taken in long double:
// a float's 24-bit mantissa times 10^d (d <= 9) is exact there, so a value that is exactly a half
// at the field's decimals (2.5, 77.25) really is one and rounds away from zero.
std::string rounded_digits(double value, int decimals) {
    long double scaled = std::fabs(static_cast<long double>(value));
    for (int i = 0; i < decimals; ++i) scaled *= 10;
    const long double r = std::floor(scaled + 0.5L);
    if (r < 1e18L) return std::to_string(static_cast<std::uint64_t>(r));
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0Lf", r);
    return buf;
}

std::string number_field(double value, int int_positions, bool point, int decimals) {
    const int width = int_positions + (point ? 1 : 0) + decimals;
    if (!std::isfinite(value)) return std::string("%") + (std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf");
    // A value below zero keeps its minus sign even when it rounds to zero ("-0.0"); a zero, also a
    // negated one, has none.
    const bool negative = value < 0;
    std::string digits = rounded_digits(value, decimals);
    if (static_cast<int>(digits.size()) < decimals + 1) digits = repeat('0', decimals + 1 - digits.size()) + digits;
    const std::string int_part = digits.substr(0, digits.size() - decimals);
    const std::string frac_part = digits.substr(digits.size() - decimals);
    const std::string sign = negative ? "-" : "";
    std::string body = sign + int_part + (point ? "." + frac_part : "");
    if (static_cast<int>(body.size()) <= width) return repeat(' ', width - body.size()) + body;
    // No room for the zero before the point: ".50" in a ".##" field, "-.5" in "#.#".
    if (int_part == "0" && point) {
        const std::string shorter = sign + "." + frac_part;
        if (static_cast<int>(shorter.size()) <= width) return repeat(' ', width - shorter.size()) + shorter;
    }
    return "%" + body;
}

std::string text_of(const PictureArg& arg) {
    if (arg.is_text) return arg.text;
    std::string t = number_text(static_cast<float>(arg.number));
    return t[0] == ' ' ? t.substr(1) : t;
}

// Length of the text field "\  \" starting at pos (backslash, blanks, backslash), 0 when none.
std::size_t text_field_width(std::string_view picture, std::size_t pos) {
    for (std::size_t j = pos + 1; j < picture.size(); ++j) {
        if (picture[j] == '\\') return j - pos + 1;
        if (picture[j] != ' ') return 0;
    }
    return 0;
}

bool starts_number_field(std::string_view picture, std::size_t pos) {
    const char c = picture[pos];
    return c == '#' || (c == '.' && pos + 1 < picture.size() && picture[pos + 1] == '#');
}

struct NumberShape {
    int int_positions = 0;
    bool point = false;
    int decimals = 0;
};

// The number field ("##.##", ".##") starting at pos; pos is left past it.
NumberShape read_number_shape(std::string_view picture, std::size_t& pos) {
    NumberShape shape;
    while (pos < picture.size()) {
        if (picture[pos] == '#') {
            (shape.point ? shape.decimals : shape.int_positions)++;
        } else if (picture[pos] == '.' && !shape.point && pos + 1 < picture.size() && picture[pos + 1] == '#') {
            shape.point = true;
        } else {
            break;
        }
        ++pos;
    }
    return shape;
}

// Prints one value into the field starting at pos (a number field, a text field of text_width, or
// "&") and leaves pos past the field.
void print_field(std::string& out, std::string_view picture, std::size_t& pos, std::size_t text_width,
                 const PictureArg& arg) {
    if (starts_number_field(picture, pos)) {
        const NumberShape shape = read_number_shape(picture, pos);
        if (arg.is_text)
            out += arg.text;  // a text in a number field prints as it stands
        else
            out += number_field(arg.number, shape.int_positions, shape.point, shape.decimals);
    } else if (text_width > 0) {
        std::string t = text_of(arg);
        t.resize(text_width, ' ');
        out += t;
        pos += text_width;
    } else {
        out += text_of(arg);
        ++pos;
    }
}

}  // namespace

std::string format_picture(std::string_view picture, const std::vector<PictureArg>& args) {
    std::string out;
    std::size_t next_arg = 0;
    bool has_field = false;
    for (;;) {
        std::size_t pos = 0;
        while (pos < picture.size()) {
            const char c = picture[pos];
            const bool number_start = starts_number_field(picture, pos);
            const std::size_t text_width = c == '\\' ? text_field_width(picture, pos) : 0;
            if (!number_start && text_width == 0 && c != '&') {
                out += c;
                ++pos;
                continue;
            }
            has_field = true;
            // Literals after the last used field print; the picture stops at the first field
            // that has no value left.
            if (next_arg >= args.size()) return out;
            print_field(out, picture, pos, text_width, args[next_arg++]);
        }
        // More values than fields: the picture is used again from its start.
        if (!has_field || next_arg >= args.size()) break;
    }
    return out;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// A typed number: optional sign, digits with at most one point, optional exponent (E or D). A value
// that does not fit single precision is refused like a non-number, so it is asked again instead of
// turning into infinity.
bool parse_number_text(std::string_view s, double& value) {
    s = trim(s);
    if (s.empty()) {
        value = 0;
        return true;
    }
    std::size_t i = 0;
    std::string clean;
    if (s[i] == '+' || s[i] == '-') clean += s[i++];
    int digits = 0;
    bool point = false;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == '.' && !point))) {
        if (s[i] == '.')
            point = true;
        else
            ++digits;
        clean += s[i++];
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        clean += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
        int exp_digits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            clean += s[i++];
            ++exp_digits;
        }
        if (exp_digits == 0) return false;
    }
    if (i != s.size()) return false;
    const double v = std::strtod(clean.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > 3.4028234e38) return false;
    value = v;
    return true;
}

bool parse_input_line(std::string_view line, std::vector<InputItem>& items) {
    // Split at commas outside quotes.
    std::vector<std::string_view> fields;
    if (trim(line).empty()) {
        // An empty line reads as zero or the empty text for every item asked.
        for (auto& item : items) {
            item.number = 0;
            item.text.clear();
        }
        return true;
    }
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"') quoted = !quoted;
        if (i == line.size() || (line[i] == ',' && !quoted)) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    if (fields.size() != items.size()) return false;
    std::vector<InputItem> parsed = items;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        std::string_view f = trim(fields[k]);
        if (parsed[k].is_number) {
            if (!parse_number_text(f, parsed[k].number)) return false;
        } else if (!f.empty() && f.front() == '"') {
            const std::size_t close = f.find('"', 1);
            if (close == std::string_view::npos || !trim(f.substr(close + 1)).empty()) return false;
            parsed[k].text = std::string(f.substr(1, close - 1));
        } else {
            parsed[k].text = std::string(f);
        }
    }
    items = parsed;
    return true;
}

}  // namespace platform
