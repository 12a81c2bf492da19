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

void put_pair(char* at, std::uint64_t two_digits) { std::memcpy(at, DIGIT_PAIRS + 2 * two_digits, 2); }

// A whole number's digits, written forward: the short ones (most of the outputs' integer parts)
// without a loop, the long ones from the last digit back.
char* put_digits(char* at, std::uint64_t n) {
    if (n < 10) {
        *at = static_cast<char>('0' + n);
        return at + 1;
    }
    if (n < 100) {
        put_pair(at, n);
        return at + 2;
    }
    if (n < 1000) {
        *at = static_cast<char>('0' + n / 100);
        put_pair(at + 1, n % 100);
        return at + 3;
    }
    if (n < 10000) {
        put_pair(at, n / 100);
        put_pair(at + 2, n % 100);
        return at + 4;
    }
    char digits[24];
    char* const end = digits + sizeof digits;
    char* first = end;
    while (n >= 100) {
        first -= 2;
        put_pair(first, n % 100);
        n /= 100;
    }
    if (n >= 10) {
        first -= 2;
        put_pair(first, n);
    } else {
        *--first = static_cast<char>('0' + n);
    }
    std::memcpy(at, first, static_cast<std::size_t>(end - first));
    return at + (end - first);
}

// units / 10^D, the point and the D decimals of units (zeros where it has fewer).
template <int D>
char* put_decimals(char* at, std::uint64_t units) {
    constexpr std::uint64_t SCALE = D == 1 ? 10 : D == 2 ? 100 : D == 3 ? 1000 : 10000;
    at = put_digits(at, units / SCALE);
    *at++ = '.';
    const std::uint64_t fraction = units % SCALE;
    if constexpr (D == 1) {
        *at = static_cast<char>('0' + fraction);
    } else if constexpr (D == 2) {
        put_pair(at, fraction);
    } else if constexpr (D == 3) {
        *at = static_cast<char>('0' + fraction / 100);
        put_pair(at + 1, fraction % 100);
    } else {
        put_pair(at, fraction / 100);
        put_pair(at + 2, fraction % 100);
    }
    return at + D;
}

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
    constexpr double ROUNDING = 6755399441055744.0;    // 1.5 x 2^52
    constexpr double FAST_LIMIT = 2251799813685248.0;  // 2^51
    const double scaled = decimals >= 0 && decimals <= 4 ? static_cast<double>(value) * SCALE[decimals] : 0;
    if (decimals >= 0 && decimals <= 4 && std::fabs(scaled) < FAST_LIMIT) {
        const double whole = (scaled + ROUNDING) - ROUNDING;
        const auto units = static_cast<std::uint64_t>(std::fabs(whole));
        if (whole < 0) *at++ = '-';
        switch (decimals) {
            case 0:
                return put_digits(at, units);
            case 1:
                return put_decimals<1>(at, units);
            case 2:
                return put_decimals<2>(at, units);
            case 3:
                return put_decimals<3>(at, units);
            default:
                return put_decimals<4>(at, units);
        }
    }
    const auto [end, fault] =
        std::to_chars(at, at + FIXED_TEXT_MAX, static_cast<double>(value), std::chars_format::fixed, decimals);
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
