// The JSON writer: strings, numbers, objects and arrays.
#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/fixed_text.h"
#include "core/types.h"

namespace {

// The length of the well-formed UTF-8 sequence at text[i] (1 to 4), or 0 when the bytes there
// are not one: a stray continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF or a sequence cut short.
std::size_t utf8_sequence(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0U; };
    const unsigned c = byte(0);
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return byte(k) >= lo && byte(k) <= hi;
    };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

constexpr char HEX[] = "0123456789abcdef";

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_sequence(text, i);
        if (n == 0) {
            // Not UTF-8: the Latin-1 character of the byte, U+0080..U+00FF, in UTF-8.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    out += '"';
}

std::string json_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_json_string(out, text);
    return out;
}

void append_json_number(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    decimals = std::clamp(decimals, 0, 6);
    // A float's digits the fast way; they are printf's, as are the general path's below.
    if (decimals <= 4 && static_cast<double>(static_cast<real>(value)) == value) {
        char digits[FIXED_TEXT_MAX];
        out.append(digits, static_cast<std::size_t>(put_fixed(digits, static_cast<real>(value), decimals) - digits));
        return;
    }
    char text[400];  // room for the largest double's 309 digits and its decimals, never cut short
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string_view t(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
    if (t.front() == '-' && t.find_first_not_of("-0.") == std::string_view::npos) t.remove_prefix(1);
    out += t;
}

std::string json_number(double value, int decimals) {
    std::string out;
    append_json_number(out, value, decimals);
    return out;
}

std::string& JsonObject::name(std::string_view member) {
    if (text.size() > 1) text += next_between.empty() ? style.between : next_between;
    next_between = {};
    append_json_string(text, member);
    text += style.after_name;
    return text;
}

std::string json_array(const std::vector<std::string>& items, JsonStyle style) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) (out += i ? style.between : "") += items[i];
    return out + "]";
}
