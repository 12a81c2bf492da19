// Numbers as the outputs print them: the digits of printf's "%.*f", without its locale and format
// parsing, and never a "-0". The tables, CSV and JSON of skyhop-predict print thousands a run, and
// the JSON writer (core/json.h) takes its digits from here.
#pragma once

#include <cstddef>
#include <string>

#include "core/types.h"

// Room for one number's text: the largest float, 39 digits, its sign, the point and 4 decimals.
constexpr std::size_t FIXED_TEXT_MAX = 64;

// value with `decimals` decimals written at `at` (room for FIXED_TEXT_MAX characters); returns
// the end of what was written. A value that rounds to nothing prints without its sign.
char* put_fixed(char* at, real value, int decimals);
// The value rounded to an integer, as the whole columns print.
char* put_whole(char* at, real value);
// The same text appended, right-aligned in `width` characters (0: no padding).
void append_fixed(std::string& text, real value, int width, int decimals);
