// The date and time entry driven in-process by the headless console with key scripts: typed dates
// and times, their refusals, and the real-time clock at the home meridian.
#include "screens_fixture.h"

namespace {

using namespace config_screens;

TEST_F(Screens, TypedDateAndTimeGiveTheDerivedValues) {
    struct Case {
        const char* keys;
        int month;
        float day, hours;
        const char *d, *h, *m;
    };
    const Case cases[] = {
        {"12-25\n14:30\n", 11, 25, 14.5f, "25", "14", "30"},
        {"1-15\n7:30\n", 0, 15, 7.5f, "15", "07", "30"},  // fields, not columns
        {"6-15\n9:45\n", 5, 15, 9.75f, "15", "09", "45"},
        {"6-5\n1:30\n", 5, 5, 1.5f, "05", "01", "30"},
        {"02-29\n00:00\n", 1, 29, 0, "29", "00", "00"},  // the year is not asked: Feb 29 is a date
        {" 12-01 \n 0:07 \n", 11, 1, 7 / 60.0f, "01", "00", "07"},
        {"03-01\n23:59\n", 2, 1, 23.9833f, "01", "23", "59"},
        {"\n21:05\n", 5, 15, 21.0833f, "15", "21", "05"},  // empty date: today
        // empty time: now at home, 75 degrees west of the clock's 08:05:09 UTC, seconds dropped
        {"02-28\n\n", 1, 28, 3.0833f, "28", "03", "05"},
    };
    for (const auto& c : cases) {
        run(c.keys, select_date_time);
        derive_date_time(*state);
        EXPECT_EQ(state->month_index, c.month) << c.keys;
        EXPECT_FLOAT_EQ(state->day_of_month, c.day) << c.keys;
        EXPECT_NEAR(state->local_time_h, c.hours, 1e-3) << c.keys;
        EXPECT_EQ(state->day_text, c.d) << c.keys;
        EXPECT_EQ(state->hour_text, c.h) << c.keys;
        EXPECT_EQ(state->minute_text, c.m) << c.keys;
    }
}

TEST_F(Screens, DateOrTimeOutOfRangeIsAskedAgain) {
    // 12.5 less one rounds to the index 12, past December, so it is refused like 13.
    run("13-01\n00-10\n12.5-25\n12-32\n12-00\n12-\n02-30\n04-31\n-6-1\n12-31\n24:00\n07:60\n23:00\n", select_date_time);
    EXPECT_EQ(state->date_text, "12-31");
    EXPECT_EQ(state->time_text, "23:00");
    // Other forms: three-digit fields, a year, decimals, one-digit minutes, other separators.
    run("123-1\n06-15-2026\n6/15\n06-1a\n0615\n6-15\n23:59.99\n9:5\n123:45\n9.45\n:45\n23:59\n", select_date_time);
    EXPECT_EQ(state->date_text, "06-15");
    EXPECT_EQ(state->time_text, "23:59");
    derive_date_time(*state);
    EXPECT_EQ(state->hour_text + ":" + state->minute_text, "23:59");
    run("abc\n{SNAP date}02-30\n{SNAP nodate}06-01\n7:7\n{SNAP time}24:00\n{SNAP notime}\n", select_date_time);
    EXPECT_EQ(state->date_text, "06-01");
    const struct {
        const char* snap;
        const char* message;
        const char* prompt;
    } shown[] = {
        {"date", "Date as MM-DD or M-D", "Date (MM-DD) ?"},
        {"nodate", "No Such Date", "Date (MM-DD) ?"},
        {"time", "Time as HH:MM or H:MM", "Time (HH:MM) ?"},
        {"notime", "Hours 0-23, Minutes 0-59", "Time (HH:MM) ?"},
    };
    for (const auto& c : shown) {
        const auto rows = snapshot_rows(c.snap);
        ASSERT_GE(rows.size(), 6u) << c.snap;
        EXPECT_EQ(rows[4], c.message) << c.snap;
        // Only the panel's 24 columns are cleared; a long entry typed before may show beyond them.
        EXPECT_EQ(rows[5].substr(0, 14), c.prompt) << c.snap;
    }
}

TEST_F(Screens, EveryTypedTimeShowsAsTyped) {
    // The status line and the printed date line show the minutes derived back from the hours.
    for (int h = 0; h < 24; ++h) {
        for (int m = 0; m < 60; ++m) {
            state->date_text = "06-15";
            state->time_text = two_digit_text(static_cast<real>(h)) + ":" + two_digit_text(static_cast<real>(m));
            derive_date_time(*state);
            ASSERT_EQ(state->hour_text + ":" + state->minute_text, state->time_text);
        }
    }
}

TEST_F(Screens, RealTimeIsTheClocksUtcAtTheHomeMeridian) {
    // The clock keeps UTC (08:05:09 on 06-15-2026 here); home time is 15 degrees to the hour from
    // it, whatever zone the computer keeps, and may fall on the day before or after.
    struct Case {
        real home_lon_east;
        const char* date;
        const char* time;
        real hours;
    };
    const Case cases[] = {
        {0, "06-15-2026", "08:05:09", 8 + 5 / 60.0f},        {-75, "06-15-2026", "03:05:09", 3 + 5 / 60.0f},
        {150, "06-15-2026", "18:05:09", 18 + 5 / 60.0f},     {-135, "06-14-2026", "23:05:09", 23 + 5 / 60.0f},
        {-72.75f, "06-15-2026", "03:14:09", 3 + 14 / 60.0f},  // 4 h 51 min west
    };
    for (const Case& c : cases) {
        use_real_time(*state, c.home_lon_east);
        EXPECT_EQ(state->date_text, c.date) << c.home_lon_east;
        EXPECT_EQ(state->time_text, c.time) << c.home_lon_east;
        derive_date_time(*state);
        EXPECT_NEAR(state->local_time_h, c.hours, 1e-4) << c.home_lon_east;
        // The engine's UTC of that home time is the clock's, to the minute.
        EXPECT_NEAR(utc_of_home_local_time(state->local_time_h, c.home_lon_east), 8 + 5 / 60.0f, 1.0f / 60)
            << c.home_lon_east;
    }
}

TEST_F(Screens, ATypedUtcTimeIsTakenAtTheHomeMeridian) {
    // 15:30Z (or 15:30 z) is a UTC time, and a date typed with it is the UTC date; both are stored
    // as the home's. The clock is 06-15-2026 08:05:09 UTC.
    struct Case {
        real home_lon_east;
        const char* keys;
        const char* date;  // as stored
        const char* time;
    };
    const Case cases[] = {
        {-75, "06-15\n15:30Z\n", "06-15", "10:30"}, {-75, "06-15\n15:30 z\n", "06-15", "10:30"},
        {-75, "06-15\n02:00Z\n", "06-14", "21:00"}, {150, "12-31\n23:00Z\n", "01-01", "09:00"},
        {150, "02-28\n20:00Z\n", "03-01", "06:00"},  // 2026 has no February 29
        {-75, "03-01\n1:00Z\n", "02-28", "20:00"},  {-75, "02-29\n12:00Z\n", "02-29", "07:00"},  // a leap day stays one
        {-75, "\n04:00Z\n", "06-14-2026", "23:00"},  // empty date: the clock's UTC date
        {0, "06-15\n15:30\n", "06-15", "15:30"},     // no Z: home time as typed
    };
    for (const Case& c : cases) {
        state->home_lon = c.home_lon_east;
        run(c.keys, select_date_time);
        EXPECT_EQ(state->date_text, c.date) << c.keys;
        EXPECT_EQ(state->time_text, c.time) << c.keys;
    }
    // A Z alone or after a bad time is asked again, as any other bad time.
    state->home_lon = 0;
    run("06-15\nZ\n25:00Z\n9:5Z\n12:00Z\n", select_date_time);
    EXPECT_EQ(state->time_text, "12:00");
}

TEST(NumberAtStart, ReadsDigitsAndOnePoint) {
    struct Case {
        const char* text;
        std::size_t start;
        float value;
    };
    const Case cases[] = {{"12-25", 0, 12}, {"12-25", 3, 25}, {"  7.5x", 0, 7.5f}, {"1.2.3", 0, 1.2f}, {"-5", 0, 0},
                          {"", 0, 0},       {"12", 3, 0},     {"ab", 0, 0},        {".", 0, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(leading_number(c.text, c.start), c.value) << c.text;
    EXPECT_TRUE(std::isfinite(leading_number(std::string(60, '9'), 0)));
}

}  // namespace
