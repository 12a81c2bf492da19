// The plain number form of the screen, the printer and the defaults file: a leading blank when not
// negative, at most 7 significant digits, no trailing zeros, a zero before the point (" 0.5").
#pragma once

#include <string>

#include "core/types.h"

std::string number_text(real value);
