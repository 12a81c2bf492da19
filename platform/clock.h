// The program's clock: UTC from the system or from the moment --clock set, and a short real pause.
#pragma once

#include <string>

namespace platform {

// The clock keeps UTC (the system's, or the moment --clock set); the home station's time is the
// program's to derive from it.
double clock_utc_seconds();  // since 1970-01-01 00:00 UTC

std::string clock_date();    // mm-dd-yyyy, UTC
std::string clock_time();    // hh:mm:ss, UTC
void short_wait_ms(int ms);  // a real (headless: skipped) pause that lets events in

}  // namespace platform
