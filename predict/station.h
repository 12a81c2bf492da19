// skyhop-predict's stations: --home and --dx take a position, a Maidenhead locator, or a call sign
// or prefix that the DX atlas resolves as F1 does. Parsing stays a pure function of the text; the
// atlas is read only when a run has a call to resolve.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "core/types.h"

struct Atlas;
struct PredictOptions;

// A position or locator (parse_position) gives lat and lon and leaves call empty. Any other text
// of letters, digits and "/" with at least one letter is a call sign or prefix: call gets it
// upper-cased and lat and lon are left alone. A text that parses as a locator stays one, so
// "FN20" is the square, never a call. False with error for anything else.
bool parse_station(std::string_view text, real& lat, real& lon, std::string& call, std::string& error);

// A text parse_station reads as a call that is one slip from a locator, so that the reading taken
// is said: a locator cut short or run on by one character (FN20w, FN20wx1), or the letter O or I
// typed for the digit 0 or 1 in its squares (FN2O). Real calls (DL1ABC, EA8XX) are none of these.
bool could_be_locator(std::string_view text);

// The calls of the options turned into positions (longitude EAST positive), from SKYHOP.ATL and
// PREFIX.ATL found by the data search. Without a call nothing is read. False with one line on err
// for an atlas file not found or unreadable, or a call the atlas does not hold. A call that could
// be a mistyped locator is placed all the same, with one line on err saying how it was read.
bool resolve_station_calls(PredictOptions& options, std::ostream& err);

// The two steps of resolve_station_calls, for a batch that reads the atlas once for all its lines:
// SKYHOP.ATL and PREFIX.ATL read into atlas (false with the line resolve_station_calls would
// write), and the options' calls placed from it.
bool load_station_atlas(Atlas& atlas, std::ostream& err);
bool place_station_calls(PredictOptions& options, const Atlas& atlas, std::ostream& err);
