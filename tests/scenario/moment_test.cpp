// The report follows the moment: after F4 (a typed date and time), F5 (back to the clock) and a
// timed redraw the station is reported again, and its MUF is skyhop-predict's for that moment.
// Only a report the operator asks for reaches the printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness.h"

namespace {

// The MUF skyhop-predict gives in dir (its SKYHOP.DEF and SEA-MAP.DAT) for London at local time
// hh:mm, to one decimal as the screen shows it.
std::string predicted_muf(const std::filesystem::path& dir, const std::string& hh_mm) {
    const std::string command = "cd '" + dir.string() + "' && '" + std::string(SKYHOP_BINARY_DIR) +
                                "/skyhop-predict' --defaults SKYHOP.DEF --sea-mask SEA-MAP.DAT --dx 51.5,0 "
                                "--date 06-15 --local " +
                                hh_mm + " --format csv";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    // The second line is the one row: gmt,local_time,utc,hops,muf,...
    const auto row = out.find('\n');
    if (row == std::string::npos) return "";
    std::string line = out.substr(row + 1);
    for (int comma = 0; comma < 4; ++comma) line = line.substr(line.find(',') + 1);
    char text[32];
    std::snprintf(text, sizeof text, "%4.1f", std::strtod(line.c_str(), nullptr));
    return text;
}

std::string screen_muf(const scenario::Run& run, const std::string& snap) {
    const std::string row = run.row(snap, 2);
    const auto at = row.find("Fmuf=");
    return at == std::string::npos ? "" : row.substr(at + 5, 4);
}

// The time of the status line on row 3 ("15 Jun  14:21 Local ..."), as HH:MM.
std::string status_time(const scenario::Run& run, const std::string& snap) {
    const std::string row = run.row(snap, 3);
    const auto at = row.find(" Local");
    return at == std::string::npos || at < 5 ? "" : row.substr(at - 5, 5);
}

TEST(ScenarioMoment, ReportFollowsTypedDateRealTimeAndTimedRedrawOnScreenOnly) {
    const auto dir = scenario::make_workdir("moment");
    scenario::copy_shipped(dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
    const std::string report = "xx{F8}{F3}51.5\n0\n{SNAP at1400}";
    const scenario::Run run = scenario::run_skyhop(
        dir, report + "{F4}06-15\n02:00\n{SNAP at0200}{F5}{SNAP back}{WAIT 1300}{SNAP timed}", "06-15-2026 14:00:00");
    ASSERT_EQ(run.status, 0) << run.stderr_text;

    const struct {
        const char* snap;
        const char* time;
    } moments[] = {{"at1400", "14:00"}, {"at0200", "02:00"}, {"back", "14:00"}, {"timed", ""}};
    for (const auto& m : moments) {
        const std::string time = *m.time ? m.time : status_time(run, m.snap);
        ASSERT_EQ(time.size(), 5u) << m.snap << ": " << run.row(m.snap, 3);
        EXPECT_EQ(status_time(run, m.snap), time) << m.snap;
        EXPECT_EQ(screen_muf(run, m.snap), predicted_muf(dir, time)) << m.snap << " at " << time;
        EXPECT_EQ(run.row(m.snap, 1).rfind("Predicting Short Path to", 0), 0u) << m.snap;
    }
    EXPECT_NE(status_time(run, "timed"), "14:00");
    EXPECT_NE(screen_muf(run, "at1400"), screen_muf(run, "at0200"));

    // The printer holds the one report asked for with F3, nothing from F4, F5 or the timer.
    const std::string printed = run.printer();
    const auto again_dir = scenario::make_workdir("moment-printed-once");
    scenario::copy_shipped(again_dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
    const scenario::Run once = scenario::run_skyhop(again_dir, report, "06-15-2026 14:00:00");
    ASSERT_EQ(once.status, 0) << once.stderr_text;
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(printed, once.printer());
}

}  // namespace
