// Start-up of the whole program, headless, from the process start to the menu bar: the credits
// key, the atlas load, the defaults, the option screen accepted, the graphics mode, the map cache
// loaded (target under 150 ms) or rebuilt from WORLD.ALL (target under 300 ms), the first redraw
// and the menu bar. The key script then runs out, which ends the program as Quit does, so each
// iteration is one real run of skyhop in a scratch folder holding the shipped data files.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The files start-up reads (SEA-MAP.DAT is read only by the first prediction).
const char* const DATA_FILES[] = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL"};
// Enter for the credits screen, Enter to accept the option screen; then the menu bar waits.
const char* const KEYS_TO_MENU = "\n\n";

struct Setup {
    fs::path program;   // skyhop beside this benchmark
    fs::path dir;       // scratch working folder
    std::string error;  // why the benchmark cannot run
};

int run_program(const Setup& s, const std::string& keys_file) {
    const std::string program = s.program.string();
    std::vector<std::string> args = {program,   "--headless",          "--keys",    keys_file,
                                     "--clock", "06-15-2026 14:00:00", "--printer", "/dev/null"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream t;
    t << in.rdbuf();
    return t.str();
}

// The scratch folder with the data files, and one checked run that must end at the menu bar
// (its snapshot's last row holds the function-key labels) and leave both cache files.
Setup& setup() {
    static Setup s = [] {
        Setup r;
        r.program = fs::read_symlink("/proc/self/exe").parent_path() / "skyhop";
        if (!fs::exists(r.program)) {
            r.error = "skyhop is not built beside the benchmark";
            return r;
        }
        r.dir = fs::temp_directory_path() / ("skyhop_startup_bench_" + std::to_string(::getpid()));
        fs::create_directories(r.dir);
        for (const char* name : DATA_FILES) {
            const fs::path from = fs::path(SKYHOP_SOURCE_DIR) / "data" / name;
            if (!fs::exists(from)) {
                r.error = std::string("data/") + name + " is missing";
                return r;
            }
            fs::copy_file(from, r.dir / name, fs::copy_options::overwrite_existing);
        }
        std::ofstream(r.dir / "to_menu.keys") << KEYS_TO_MENU;
        std::ofstream(r.dir / "check.keys") << KEYS_TO_MENU << "{SNAP menu}";
        fs::current_path(r.dir);
        if (run_program(r, "check.keys") != 0) {
            r.error = "skyhop did not end cleanly";
            return r;
        }
        const std::string grid = read_text(r.dir / "menu.txt");
        if (grid.find("Pfx") == std::string::npos || grid.find("Quit") == std::string::npos) {
            r.error = "the check run did not reach the menu bar";
        } else if (!fs::exists(r.dir / "SKYHOP1.SCR") || !fs::exists(r.dir / "SKYHOP2.SCR")) {
            r.error = "the check run left no map cache";
        }
        return r;
    }();
    // The scratch folder goes when the benchmark ends, whatever it measured (registered after s
    // is made, so it runs before s is destroyed).
    static const bool cleanup_registered = std::atexit([] {
                                               std::error_code ignored;
                                               if (!s.dir.empty()) fs::remove_all(s.dir, ignored);
                                           }) == 0;
    (void)cleanup_registered;
    return s;
}

void BM_StartupCachePresent(benchmark::State& state) {
    Setup& s = setup();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        if (run_program(s, "to_menu.keys") != 0) {
            state.SkipWithError("skyhop failed");
            return;
        }
    }
}
BENCHMARK(BM_StartupCachePresent)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_StartupCacheRebuilt(benchmark::State& state) {
    Setup& s = setup();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(s.dir / "SKYHOP1.SCR");
        fs::remove(s.dir / "SKYHOP2.SCR");
        state.ResumeTiming();
        if (run_program(s, "to_menu.keys") != 0) {
            state.SkipWithError("skyhop failed");
            return;
        }
    }
    if (!fs::exists(s.dir / "SKYHOP1.SCR")) state.SkipWithError("the rebuild wrote no cache");
}
BENCHMARK(BM_StartupCacheRebuilt)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The bare cost of starting and ending a process here, for reading the two figures above.
void BM_ProcessSpawnOnly(benchmark::State& state) {
    for (auto _ : state) {
        pid_t pid = 0;
        char arg0[] = "/bin/true";
        char* argv[] = {arg0, nullptr};
        if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot spawn /bin/true");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_ProcessSpawnOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
