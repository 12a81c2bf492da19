// Text helpers of the program's screens and files.
#pragma once

#include <string>

#include "core/types.h"

// The nearest whole number of |x| in at least two digits ("05", "12", "123").
std::string two_digit_text(real x);
// ASCII a to z become A to Z in place; every other character stays.
void upper_case(std::string& text);
