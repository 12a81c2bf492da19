// The forms of skyhop-predict's option values: numbers, whole numbers, clock times and bands, and
// the ranges the engine is proven finite over. Pure functions of the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/setting_rules.h"
#include "core/types.h"
#include "predict/predict_cli.h"

namespace predict_values {

// Input ranges the engine is proven finite over (see the engine's guard tests): the settings'
// rules, which the window, the server and the library take too.
constexpr real MAX_SSN = static_cast<real>(setting_rule::SUNSPOT_NUMBER.high);
constexpr real MAX_FLUX = 350;  // converts to a sunspot number of about 305
constexpr real MAX_POWER_W = static_cast<real>(setting_rule::TX_POWER_W.high);
constexpr real MIN_ELEVATION_LOW = static_cast<real>(setting_rule::MIN_ELEVATION_DEG.low),
               MIN_ELEVATION_HIGH = static_cast<real>(setting_rule::MIN_ELEVATION_DEG.high);
constexpr real MAX_HEIGHT_M = static_cast<real>(setting_rule::ANTENNA_HEIGHT_M.high);
constexpr real MAX_GAIN_DBI = static_cast<real>(setting_rule::ANTENNA_GAIN_DBI.high);
constexpr real BAND_LOW_MHZ = static_cast<real>(setting_rule::BAND_MHZ.low),
               BAND_HIGH_MHZ = static_cast<real>(setting_rule::BAND_MHZ.high);

std::string lower(std::string_view text);
// A whole decimal number and nothing else: no blanks, no hexadecimal, no "nan" or "inf".
bool parse_number(std::string_view text, real& value);
// 1 to 4 digits.
bool parse_whole(std::string_view text, int& value);
std::vector<std::string_view> split(std::string_view text, char at);
// A number as the messages name it (an output stream's default form).
std::string stream_number(real value);
bool in_range(real value, real low, real high);
// "HH:MM" from 00:00 to 24:00, as hours.
bool parse_clock(std::string_view text, real& hours);
// FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN; false with why.
bool parse_band(std::string_view text, BandSpec& band, std::string& why);

}  // namespace predict_values
