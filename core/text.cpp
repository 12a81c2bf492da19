// Text helpers of the program's screens and files.
#include "core/text.h"

#include "core/numeric.h"

std::string two_digit_text(real x) {
    const long n = round_half_even(x);
    std::string t = std::to_string(n < 0 ? -n : n);
    if (t.size() == 1) t = "0" + t;
    return t;
}

void upper_case(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
}
