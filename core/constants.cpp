// The circle constants, worked out once in single precision as the original program did.
#include "core/constants.h"

#include <cmath>

const real PI = 4.0f * std::atan(1.0f);
const real DEG_PER_RAD = 180.0f / PI;
const real RAD_PER_DEG = PI / 180.0f;
const real TWO_PI = 2.0f * PI;
const real HALF_PI = PI / 2.0f;
