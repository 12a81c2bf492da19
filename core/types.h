// The numeric types of every subsystem: single precision and 16-bit counters, as the original
// program held them.
#pragma once

#include <cstdint>

using real = float;
using int16 = std::int16_t;
