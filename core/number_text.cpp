// The plain number form, built from the seven significant digits of a single-precision value.
#include "core/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// The plain number form. Fractions print with a zero before the point (" 0.5", "-0.25"): one choice
// for the screen, the printer and the defaults file alike, so a value written to SKYHOP.DEF reads
// back exactly as it is shown. At most 7 significant digits (single precision); exponent form
// ("1E+07", "1.5E-08") beyond that range, as a 7-digit field cannot hold those values.
std::string number_text(real value) {
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
    if (value == 0) return " 0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(value)));
    // buf: d.dddddde[+-]XX
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 6);
    const int exponent = std::atoi(buf + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string body;
    if (exponent >= 7 || exponent < -7) {
        body = digits.substr(0, 1);
        if (digits.size() > 1) body.append(".").append(digits, 1);
        char exp_text[16];
        std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        body += exp_text;
    } else if (exponent >= 0) {
        const std::size_t int_len = exponent + 1;
        if (digits.size() <= int_len)
            body = digits + std::string(int_len - digits.size(), '0');
        else
            body = digits.substr(0, int_len) + "." + digits.substr(int_len);
    } else {
        body = "0." + std::string(-exponent - 1, '0') + digits;
    }
    return (value < 0 ? "-" : " ") + body;
}
