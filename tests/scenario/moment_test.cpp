// The report follows the moment: after F4 (a typed date and time), F5 (back to the clock) and a
// timed redraw the station is reported again, and its MUF is skyhop-predict's for that moment.
// Only a report the operator asks for reaches the printer.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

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
        dir, report + "{F4}06-15\n02:00\n{SNAP at0200}{F5}{SNAP back}{WAIT 1300}{SNAP timed}", scenario::CLOCK);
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
    const scenario::Run once = scenario::run_skyhop(again_dir, report, scenario::CLOCK);
    ASSERT_EQ(once.status, 0) << once.stderr_text;
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(printed, once.printer());
}

// The UTC of the status line ("... Sunspot Number =  100 15:30 UTC"), as HH:MM.
std::string status_utc(const scenario::Run& run, const std::string& snap) {
    const std::string row = run.row(snap, 3);
    const auto at = row.rfind(" UTC");
    return at == std::string::npos || at < 5 ? "" : row.substr(at - 5, 5);
}

// The zone the program runs in, for one scope.
class Zone {
  public:
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

  private:
    std::string saved_;
    bool had_ = false;
};

const char* const ZONES[] = {"UTC", "America/New_York", "Asia/Kolkata"};

TEST(ScenarioMoment, TheComputersZoneChangesNothingTheClockIsUtc) {
    // 15:30 UTC at the shipped home, 75 degrees west: 10:30 home time, whatever zone the computer
    // keeps. The report, the printed 24-hour table and the map are one and the same in each zone,
    // and the MUF is skyhop-predict's for 15:30 UTC.
    const std::string keys = "xx{F8}{F3}42.5\n71.5\n{SNAP report}";
    std::vector<scenario::Run> runs;
    for (const char* zone : ZONES) {
        const Zone in(zone);
        const auto dir = scenario::make_workdir(std::string("zone-") + zone);
        scenario::copy_shipped(dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
        runs.push_back(scenario::run_skyhop(dir, keys, "06-15-2026 15:30:00"));
        ASSERT_EQ(runs.back().status, 0) << zone << ": " << runs.back().stderr_text;
    }
    const scenario::Run& first = runs.front();
    EXPECT_EQ(status_time(first, "report"), "10:30");
    EXPECT_EQ(status_utc(first, "report"), "15:30");
    const std::string command = "cd '" + first.dir.string() + "' && '" + std::string(SKYHOP_BINARY_DIR) +
                                "/skyhop-predict' --defaults SKYHOP.DEF --sea-mask SEA-MAP.DAT --dx 42.5,-71.5 "
                                "--date 06-15 --utc 15:30 --format csv";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    std::string line = out.substr(out.find('\n') + 1);
    for (int comma = 0; comma < 4; ++comma) line = line.substr(line.find(',') + 1);
    char muf[32];
    std::snprintf(muf, sizeof muf, "%4.1f", std::strtod(line.c_str(), nullptr));
    EXPECT_EQ(screen_muf(first, "report"), muf) << out;
    const auto png = [](const scenario::Run& run) { return scenario::read_file(run.dir / "report.png"); };
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].snapshot("report"), first.snapshot("report")) << ZONES[i];
        EXPECT_EQ(runs[i].printer(), first.printer()) << ZONES[i];
        EXPECT_EQ(png(runs[i]), png(first)) << ZONES[i];
    }
    EXPECT_FALSE(first.printer().empty());
}

TEST(ScenarioMoment, TheSystemClockIsReadAsUtcInEveryZone) {
    // No --clock: the status line's UTC is the computer's UTC (the minute the run began or ended)
    // and its home time 5 hours behind, in each zone.
    for (const char* zone : ZONES) {
        const Zone in(zone);
        const auto dir = scenario::make_workdir(std::string("system-clock-") + zone);
        scenario::copy_shipped(dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
        scenario::write_file(dir / "keys.txt", "xx{SNAP now}");
        const auto utc_minute = [] {
            const std::time_t now = std::time(nullptr);
            std::tm utc{};
            gmtime_r(&now, &utc);
            return utc.tm_hour * 60 + utc.tm_min;
        };
        const int before = utc_minute();
        const std::string cmd = "cd '" + dir.string() + "' && '" + std::string(SKYHOP_BINARY_DIR) +
                                "/skyhop' --headless --keys keys.txt >stdout.txt 2>stderr.txt </dev/null";
        const int raw = std::system(cmd.c_str());
        const int after = utc_minute();
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << zone << ": " << scenario::read_file(dir / "stderr.txt");
        scenario::Run run;
        run.dir = dir;
        const std::string utc = status_utc(run, "now"), home = status_time(run, "now");
        ASSERT_EQ(utc.size(), 5u) << zone << ": " << run.row("now", 3);
        const int shown = std::stoi(utc.substr(0, 2)) * 60 + std::stoi(utc.substr(3, 2));
        EXPECT_TRUE(shown == before || shown == after) << zone << ": " << utc;
        const int home_minutes = std::stoi(home.substr(0, 2)) * 60 + std::stoi(home.substr(3, 2));
        EXPECT_EQ((home_minutes + 300) % 1440, shown) << zone << ": " << run.row("now", 3);
    }
}

}  // namespace
