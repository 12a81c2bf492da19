// The test card program run headless, as the scenario tests run the real program: options, key
// script, snapshots of every mode, the end when the script is used up, and a bad script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct CardRun {
    int status;
    std::string err;
};

CardRun run_card(const fs::path& dir, const std::string& script) {
    std::ofstream(dir / "keys.txt") << script;
    const std::string cmd = "cd '" + dir.string() +
                            "' && '" SKYHOP_BINARY_DIR
                            "/skyhop-testcard' --keys keys.txt "
                            "--printer p.prn 2> err.txt";
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file(dir / "err.txt")};
}

TEST(TestCard, HeadlessSnapshotsOfEveryMode) {
    const fs::path dir = fs::temp_directory_path() / "skyhop_testcard_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const CardRun r = run_card(dir, "{SNAP m12}x{SNAP m9}x{SNAP m11}x{SNAP m2}x{SNAP m3}x{SNAP m10}x{SNAP m0}");
    EXPECT_EQ(r.status, 0) << r.err;  // the script is used up: the program ends as Quit does
    struct Case {
        const char* name;
        int mode, width, height;
    };
    for (const Case c :
         {Case{"m12", 12, 640, 480}, Case{"m9", 9, 640, 350}, Case{"m11", 11, 640, 480}, Case{"m2", 2, 640, 200},
          Case{"m3", 3, 720, 348}, Case{"m10", 10, 640, 350}, Case{"m0", 0, 640, 400}}) {
        const std::string png = read_file(dir / (std::string(c.name) + ".png"));
        ASSERT_GT(png.size(), 26u) << c.name;
        auto u16 = [&](int at) {
            return static_cast<unsigned char>(png[at]) * 256 + static_cast<unsigned char>(png[at + 1]);
        };
        EXPECT_EQ(u16(18), c.width) << c.name;
        EXPECT_EQ(u16(22), c.height) << c.name;
        const std::string txt = read_file(dir / (std::string(c.name) + ".txt"));
        EXPECT_EQ(txt.substr(0, txt.find('\n')), "SKYHOP test card  mode " + std::string(c.mode < 10 ? " " : "") +
                                                     std::to_string(c.mode) + "  " + std::to_string(c.width) + "x" +
                                                     std::to_string(c.height) + "  " +
                                                     std::to_string(c.mode == 12 || c.mode == 11 ? 30 : 25) + " rows")
            << c.name;
    }
    fs::remove_all(dir);
}

TEST(TestCard, BadScriptsEndWithStatusTwo) {
    const fs::path dir = fs::temp_directory_path() / "skyhop_testcard_bad";
    fs::create_directories(dir);
    const CardRun r = run_card(dir, "x\n{F3}\n{PAGEUP}");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3: unknown {PAGEUP}"), std::string::npos) << r.err;
    const std::string cmd =
        "cd '" + dir.string() + "' && '" SKYHOP_BINARY_DIR "/skyhop-testcard' --keys none.txt 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    fs::remove_all(dir);
}

}  // namespace
