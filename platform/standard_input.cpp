// The standard input stream.
#include "platform/standard_input.h"

#include <iostream>

namespace platform {

std::istream& standard_input() { return std::cin; }

}  // namespace platform
