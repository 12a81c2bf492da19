// The program killed (SIGKILL) at random moments of accept-and-rebuild cycles: SKYHOP.DEF must stay
// whole, and the next clean start must show the map of the home SKYHOP.DEF holds, never the map of
// the home before it nor a west half of one home beside an east half of the other.
// SKYHOP_KILL_SEED=<n> repeats a run's kill moments; the seed is printed with every failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const CLOCK = "06-15-2026 14:00:00";
const std::vector<std::string> DATA = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL"};
// Home longitudes typed (west positive) in turn: 75 W and 100 E, maps far enough apart to differ
// in every column.
const char* const TYPED_LON[2] = {"75", "-100"};
const char* const HOME_NAME[2] = {"40 N 75 W", "40 N 100 E"};
constexpr int CYCLES = 200;
// An odd stride, so the checks follow cycles of both settings; and one after the last cycle.
constexpr int CHECK_EVERY = 11;

// Credits key, option 2 (latitude 40, the longitude), accept: SKYHOP.DEF is saved and the map
// rebuilt; then the script ends, which ends the program as Quit does.
std::string cycle_keys(int setting) { return std::string("x240\n") + TYPED_LON[setting] + "\nx"; }
// A start that changes nothing and snapshots the map screen.
const std::string CLEAN_START = "xx{SNAP map}";

struct Outcome {
    bool killed = false;
    int exit_status = -1;
};

// Runs skyhop headless in dir with the key script; kills it after `delay` unless it ends first
// (no delay: waits for it to end).
Outcome run_killed(const fs::path& dir, const std::string& keys, std::optional<std::chrono::microseconds> delay) {
    scenario::write_file(dir / "keys.txt", keys);
    const std::string program = std::string(SKYHOP_BINARY_DIR) + "/skyhop";
    std::vector<std::string> args = {program, "--headless", "--keys", "keys.txt", "--clock", CLOCK};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string where = dir.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (::chdir(where.c_str()) != 0) ::_exit(127);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    Outcome out;
    if (pid < 0) return out;
    if (delay) {
        std::this_thread::sleep_for(*delay);
        // A child that has already ended is a zombie until reaped, so its pid cannot be reused.
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    out.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The two screens a clean start may show for one SKYHOP.DEF: right after a rebuild (the build's
// record counter still on the top row) and with the cache loaded.
struct Reference {
    std::string defaults, rebuilt_png, loaded_png;
};

Reference reference_for(const std::string& defaults, int setting) {
    const fs::path dir = scenario::make_workdir("kill-reference-" + std::to_string(setting));
    scenario::copy_shipped(dir, DATA);
    scenario::write_file(dir / "SKYHOP.DEF", defaults);
    Reference ref;
    ref.defaults = defaults;
    EXPECT_EQ(scenario::run_skyhop(dir, CLEAN_START, CLOCK).status, 0);
    ref.rebuilt_png = scenario::read_file(dir / "map.png");
    EXPECT_EQ(scenario::run_skyhop(dir, CLEAN_START, CLOCK).status, 0);
    ref.loaded_png = scenario::read_file(dir / "map.png");
    return ref;
}

unsigned seed_of_this_run() {
    if (const char* s = std::getenv("SKYHOP_KILL_SEED")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

TEST(Scenario, KilledRebuildsNeverLeaveAStaleMapOrAHalfDefaultsFile) {
    const unsigned seed = seed_of_this_run();
    std::cout << "kill cycles: seed " << seed << " (SKYHOP_KILL_SEED=" << seed << " repeats it)\n";
    SCOPED_TRACE("SKYHOP_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    const fs::path dir = scenario::make_workdir("kill-cycles");
    scenario::copy_shipped(dir, DATA);
    // One whole cycle of each setting: the defaults file each one leaves, and how long a cycle
    // runs on this machine, so that the kills fall across the whole run whatever the build.
    std::string defaults[2];
    Clock::duration longest{};
    for (int setting = 0; setting < 2; ++setting) {
        const auto start = Clock::now();
        ASSERT_EQ(run_killed(dir, cycle_keys(setting), std::nullopt).exit_status, 0);
        longest = std::max(longest, Clock::now() - start);
        defaults[setting] = scenario::read_file(dir / "SKYHOP.DEF");
        ASSERT_EQ(line_count(defaults[setting]), 23);
    }
    ASSERT_NE(defaults[0], defaults[1]);
    const Reference refs[2] = {reference_for(defaults[0], 0), reference_for(defaults[1], 1)};
    ASSERT_NE(refs[0].loaded_png, refs[1].loaded_png) << "the two homes must give different maps";

    const auto span_us = std::chrono::duration_cast<std::chrono::microseconds>(longest).count() * 6 / 5;
    std::uniform_int_distribution<long long> delay_us(0, std::max<long long>(span_us, 1));
    int killed = 0, checks = 0, rebuilt_at_check = 0;
    for (int cycle = 1; cycle <= CYCLES; ++cycle) {
        const Outcome out = run_killed(dir, cycle_keys(cycle % 2), std::chrono::microseconds(delay_us(random)));
        if (out.killed)
            ++killed;
        else
            ASSERT_EQ(out.exit_status, 0) << "cycle " << cycle << " ended on its own, but not as Quit";
        if (cycle % CHECK_EVERY != 0 && cycle != CYCLES) continue;

        const std::string now = scenario::read_file(dir / "SKYHOP.DEF");
        ASSERT_EQ(line_count(now), 23) << "after cycle " << cycle << ":\n" << now;
        const int setting = now == defaults[0] ? 0 : (now == defaults[1] ? 1 : -1);
        ASSERT_NE(setting, -1) << "after cycle " << cycle << " SKYHOP.DEF is neither setting:\n" << now;
        const scenario::Run run = scenario::run_skyhop(dir, CLEAN_START, CLOCK);
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        const std::string shown = scenario::read_file(dir / "map.png");
        ++checks;
        if (shown == refs[setting].rebuilt_png) ++rebuilt_at_check;
        EXPECT_TRUE(shown == refs[setting].rebuilt_png || shown == refs[setting].loaded_png)
            << "after cycle " << cycle << " the map shown is not that of home " << HOME_NAME[setting];
    }
    std::cout << "kill cycles: " << killed << " of " << CYCLES << " runs killed before they ended; " << rebuilt_at_check
              << " of " << checks << " clean starts rebuilt an untrusted cache\n";
    // Runs that all end before their kill would test nothing.
    EXPECT_GT(killed, 0);
}

}  // namespace
