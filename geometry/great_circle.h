// The great circle as the geometry's callers name it: the offset, range and azimuth live in the core
// (core/great_circle.h), where the engine's area prediction uses the same formulas.
#pragma once

#include "core/great_circle.h"
