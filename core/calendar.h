// Calendar checks on the program's dates. A typed date carries no year, so February has 29 days:
// the check is made in a leap year, which keeps a leap day possible.
#pragma once

#include <chrono>

// True when day `day` of month `month` (1..12) exists in some year.
inline bool month_day_exists(int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    using namespace std::chrono;
    return year_month_day{year{2024}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

// True when the whole date exists (the clock's "MM-DD-YYYY").
inline bool date_exists(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    using namespace std::chrono;
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}
