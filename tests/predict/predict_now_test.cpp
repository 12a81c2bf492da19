// skyhop-predict without --date, --local or --utc: the clock's UTC date and moment, said in each
// output, with the clock fixed by $SKYHOP_NOW so no row depends on the real time; and the same
// clock for the sunspot table's "today".
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "../fixtures/program_run.h"
#include "../serve/json_reader.h"
#include "platform/utc_clock.h"

namespace {

// With --ssn given, the sunspot table has no need of the clock, so the only clock messages a run
// with PATH can print concern the date and time. The trailing space lets a test append its own
// flags directly.
const std::string PATH = "--home 40,-75 --dx 51.5,0 --all-sea --ssn 100 ";

// Runs the program through a shell with the clock set for that child alone, so the test process's
// environment stays as it was. The moment goes in unquoted and must hold no spaces or shell
// characters; the arguments are split by the shell.
ProgramRun run_at(const std::string& now, const std::string& arguments) {
    // The process id keeps test processes running side by side from overwriting each other's
    // stderr; calls within one process reuse the file.
    const std::string err_file =
        std::string(SKYHOP_BINARY_DIR) + "/predict_now_stderr_" + std::to_string(getpid()) + ".txt";
    return run_command(
        "env SKYHOP_NOW='" + now + "' " + std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict " + arguments, err_file);
}

TEST(PredictNow, TheClockFillsWhatIsNotGiven) {
    const std::string now = "2027-01-02T15:30Z";
    struct Case {
        const char* label;
        std::string args, same_as;  // the run with the clock's reading typed in
        const char* err;
    };
    // In the grid row both runs take the clock, so it shows that a grid without --date means
    // today's, and that this form leaves stderr empty.
    const Case cases[] = {
        {"no date, no time: the moment", "--format csv", "--date 01-02 --utc 15:30 --format csv",
         "skyhop-predict: the moment is now, 2027-01-02T15:30Z (UTC)\n"},
        {"--date today: today's 24 hours", "--date today --format csv", "--date 01-02 --format csv",
         "skyhop-predict: the date is today, 2027-01-02 (UTC)\n"},
        {"a time without a date: today", "--utc 09:00 --format csv", "--date 01-02 --utc 09:00 --format csv",
         "skyhop-predict: the date is today, 2027-01-02 (UTC)\n"},
        {"the 24-hour grid: today's", "--format grid", "--date today --format grid", ""},
    };
    for (const Case& c : cases) {
        const ProgramRun by_clock = run_at(now, PATH + c.args);
        const ProgramRun typed = run_at(now, PATH + c.same_as);
        ASSERT_EQ(by_clock.status, 0) << c.label << ": " << by_clock.err;
        EXPECT_EQ(by_clock.out, typed.out) << c.label;
        EXPECT_EQ(by_clock.err, c.err) << c.label;
    }

    // The table's header and the JSON's inputs say what the clock gave; given both, nothing.
    EXPECT_NE(run_at(now, PATH).out.find("date 01-02 (now 2027-01-02T15:30Z)  SSN"), std::string::npos);
    EXPECT_NE(run_at(now, PATH + "--date today").out.find("date 01-02 (today 2027-01-02)  SSN"), std::string::npos);
    json_test::Value v;
    ASSERT_TRUE(json_test::parse(run_at(now, PATH + "--format json").out, v));
    EXPECT_EQ(v["inputs"]["now"].text, now);
    EXPECT_EQ(v["inputs"]["from_clock"].text, "date and time");
    EXPECT_EQ(v["inputs"]["time_mode"].text, "utc");
    // 15:30 is 15 + 30/60 = 15.5, which a double holds exactly, so plain equality is enough.
    EXPECT_EQ(v["inputs"]["time_h"].number, 15.5);
    json_test::Value given;
    ASSERT_TRUE(json_test::parse(run_at(now, PATH + "--date 06-15 --utc 12:00 --format json").out, given));
    EXPECT_FALSE(given["inputs"].has("now"));
    // Two clocks more than four years apart must give the same table once date, time and sunspot
    // number are all given.
    EXPECT_EQ(run_at(now, PATH + "--date 06-15 --utc 12:00").out,
              run_at("2031-07-04T00:00Z", PATH + "--date 06-15 --utc 12:00").out);
}

TEST(PredictNow, TheSunspotTableTakesTheSameToday) {
    // June nearest 2024-01-02 is June 2024, an observed month of the shipped table.
    json_test::Value v;
    // From 2024-01-02, 15 June 2024 lies 165 days ahead and 15 June 2023 lies 201 days back, so
    // the nearer June is in the coming months, not the past ones.
    ASSERT_TRUE(json_test::parse(
        run_at("2024-01-02T00:00Z", "--home 40,-75 --dx 51.5,0 --all-sea --date 06-15 --format json").out, v));
    EXPECT_EQ(v["inputs"]["ssn_source"].text, "table");
    EXPECT_EQ(v["inputs"]["ssn_month"].text, "2024-06");
}

TEST(PredictNow, AClockOfAnotherFormIsSaidAndPassedOver) {
    // Without --ssn the sunspot table asks the clock for today.
    const ProgramRun run =
        run_at("yesterday", "--home 40,-75 --dx 51.5,0 --all-sea --date 06-15 --utc 12:00 --format csv");
    EXPECT_EQ(run.status, 0);
    // Comparing the whole of stderr also pins that the warning appears once. The rows are not
    // compared, since the sunspot number now follows the real date.
    EXPECT_EQ(run.err, "skyhop: SKYHOP_NOW=yesterday is not YYYY-MM-DDTHH:MMZ; the system clock is used\n");
}

TEST(PredictNow, MomentTexts) {
    struct Case {
        const char* text;
        bool ok;
        int year, month, day, hour, minute;
    };
    // The accepted rows cover a leap day and seconds that are dropped, not rounded: 23:59:59 stays
    // 23:59. The refused ones lack the Z, name a day 2023 does not have, use hour 24, put a space
    // for the T, or carry a trailing character.
    const Case cases[] = {
        {"2027-01-02T15:30Z", true, 2027, 1, 2, 15, 30},
        {"2024-02-29T23:59:59Z", true, 2024, 2, 29, 23, 59},
        {"1970-01-01T00:00Z", true, 1970, 1, 1, 0, 0},
        {"2027-01-02T15:30", false, 0, 0, 0, 0, 0},
        {"2023-02-29T00:00Z", false, 0, 0, 0, 0, 0},
        {"2027-01-02T24:00Z", false, 0, 0, 0, 0, 0},
        {"2027-01-02 15:30Z", false, 0, 0, 0, 0, 0},
        {"2027-01-02T15:30Zx", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> seconds = platform::parse_utc_moment(c.text);
        // This must stop the test on a mismatch, because the optional is dereferenced below.
        ASSERT_EQ(seconds.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        const platform::UtcMoment m = platform::utc_moment_of(*seconds);
        EXPECT_EQ(m.year, c.year) << c.text;
        EXPECT_EQ(m.month, c.month) << c.text;
        EXPECT_EQ(m.day, c.day) << c.text;
        EXPECT_EQ(m.hour, c.hour) << c.text;
        EXPECT_EQ(m.minute, c.minute) << c.text;
    }
}

}  // namespace
