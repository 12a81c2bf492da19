// The digits of "%*.*f" for the outputs' numbers, two at a time.
#include "core/fixed_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Two digits at a time: the divisions a number takes halved.
constexpr char DIGIT_PAIRS[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

}  // namespace

// A value that rounds to nothing prints without its sign (the float nearest -0.00005 is a hair
// smaller in size and printed "-0.0000" before).
//
// A float times 10^d (d <= 4, at most 14 bits) is exact in a double, so rounding that product to
// an integer (to nearest, ties to even, as printf rounds the exact value) gives printf's digits;
// beyond 2^51, and for nan and inf, std::to_chars in fixed form does what printf does.
char* put_fixed(char* at, real value, int decimals) {
    constexpr double SCALE[] = {1, 10, 100, 1000, 10000};
    // Doubles evaluated as doubles (no wider registers), so the sum below is rounded to one.
    static_assert(FLT_EVAL_METHOD == 0);
    // Below 2^51 adding and taking away 1.5 x 2^52 leaves the nearest integer, ties to even, as
    // nearbyint does in the default rounding mode, without its call (a tenth of a batch line's
    // cost went there); beyond, the general path below.
    constexpr double ROUNDING = 6755399441055744.0;  // 1.5 x 2^52
    constexpr double FAST_LIMIT = 2251799813685248.0;  // 2^51
    const double scaled = decimals >= 0 && decimals <= 4 ? static_cast<double>(value) * SCALE[decimals] : 0;
    if (decimals >= 0 && decimals <= 4 && std::fabs(scaled) < FAST_LIMIT) {
        // The digits from the last one back into the middle of a buffer (the decimals, zeros where
        // the number has fewer, the point, the integer part, "0" when every digit is a decimal),
        // then a fixed span copied out: at most 16 digits, a sign and a point, so a copy of
        // COPIED characters from the first holds them all and stays inside the buffer.
        constexpr std::size_t COPIED = 24;
        const double whole = (scaled + ROUNDING) - ROUNDING;
        auto units = static_cast<std::uint64_t>(std::fabs(whole));
        char digits[2 * COPIED] = {};
        char* const end = digits + COPIED;
        char* first = end;
        int d = 0;
        for (; d + 2 <= decimals; d += 2) {
            const std::size_t pair = 2 * static_cast<std::size_t>(units % 100);
            units /= 100;
            *--first = DIGIT_PAIRS[pair + 1];
            *--first = DIGIT_PAIRS[pair];
        }
        if (d < decimals) {
            *--first = static_cast<char>('0' + units % 10);
            units /= 10;
        }
        if (decimals > 0) *--first = '.';
        while (units >= 100) {
            const std::size_t pair = 2 * static_cast<std::size_t>(units % 100);
            units /= 100;
            *--first = DIGIT_PAIRS[pair + 1];
            *--first = DIGIT_PAIRS[pair];
        }
        if (units >= 10) {
            *--first = DIGIT_PAIRS[2 * units + 1];
            *--first = DIGIT_PAIRS[2 * units];
        } else {
            *--first = static_cast<char>('0' + units);
        }
        if (whole < 0) *--first = '-';
        std::memcpy(at, first, COPIED);
        return at + (end - first);
    }
    const auto [end, fault] = std::to_chars(at, at + FIXED_TEXT_MAX, static_cast<double>(value),
                                            std::chars_format::fixed, decimals);
    if (fault == std::errc{}) return end;
    char digits[FIXED_TEXT_MAX + 1];
    const int length = std::snprintf(digits, sizeof digits, "%.*f", decimals, static_cast<double>(value));
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), FIXED_TEXT_MAX);
    std::memcpy(at, digits, kept);
    return at + kept;
}

char* put_whole(char* at, real value) { return std::to_chars(at, at + FIXED_TEXT_MAX, std::lround(value)).ptr; }

void append_fixed(std::string& text, real value, int width, int decimals) {
    char digits[FIXED_TEXT_MAX];
    const auto length = static_cast<std::size_t>(put_fixed(digits, value, decimals) - digits);
    if (static_cast<int>(length) < width) text.append(static_cast<std::size_t>(width) - length, ' ');
    text.append(digits, length);
}
