// The process's standard input as a stream, for a program that reads its requests there
// (skyhop-predict --batch -), so that only the platform names the process's streams.
#pragma once

#include <iosfwd>

namespace platform {

std::istream& standard_input();

}  // namespace platform
