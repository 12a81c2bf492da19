// Maidenhead locators, which skyhop-predict and the library take as positions.
#pragma once

#include <string_view>

#include "core/types.h"

// A 4- or 6-character locator (FN20, IO91wm; letters in either case): the centre of its square or
// subsquare in degrees, north and EAST positive. False, leaving lat and lon alone, for any other
// text: fields A-R, squares 0-9, subsquares A-X.
bool parse_locator(std::string_view text, real& lat, real& lon);
