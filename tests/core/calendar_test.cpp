// The calendar checks behind the typed F4 date (no year: Feb 29 is a date) and the --clock date
// (a whole date: Feb 29 only in a leap year).
#include <gtest/gtest.h>

#include "core/calendar.h"

namespace {

TEST(Calendar, DatesThatExist) {
    struct Case {
        int year, month, day;
        bool month_day, whole_date;
        const char* label;
    };
    const Case cases[] = {
        {2024, 2, 29, true, true, "leap day in a leap year"},
        {2023, 2, 29, true, false, "leap day, common year: typed without a year it still exists"},
        {1900, 2, 29, true, false, "a century is not a leap year"},
        {2000, 2, 29, true, true, "unless it divides by 400"},
        {2024, 2, 30, false, false, "no February has 30 days"},
        {2024, 4, 31, false, false, "30-day month"},
        {2024, 12, 31, true, true, "last day of the year"},
        {2024, 1, 0, false, false, "day 0"},
        {2024, 1, 32, false, false, "day 32"},
        {2024, 0, 10, false, false, "month 0"},
        {2024, 13, 1, false, false, "month 13"},
        {2024, -1, 5, false, false, "negative month, not wrapped round by the unsigned cast"},
        {2024, 5, -1, false, false, "negative day"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(month_day_exists(c.month, c.day), c.month_day) << c.label;
        EXPECT_EQ(date_exists(c.year, c.month, c.day), c.whole_date) << c.label;
    }
}

}  // namespace
