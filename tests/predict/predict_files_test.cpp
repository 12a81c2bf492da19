// skyhop-predict and its files, the real program run from scratch folders: the sea mask found from
// any folder (and its absence an error), defaults files that do not read whole, files that are no
// regular files, and output that cannot be written.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../fixtures/program_run.h"
#include "map/sea_mask.h"

namespace {

namespace fs = std::filesystem;

const std::string PROGRAM = std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict";
const std::string SHIPPED_MASK = std::string(SKYHOP_SOURCE_DIR) + "/data/SEA-MAP.DAT";
// The reference path: two hops, so the one ground bounce between them sets Lref by sea or land.
const std::string MOMENT = "--home 40,-75 --dx 51.5,0 --date 06-15 --local 14:00 ";

// Outside the build tree: a copy of the program placed there must not count as a build-tree one.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_predict_files_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string mask_bytes(bool sea) {
    const SeaMaskWords words = sea_mask_from_colours([sea](real, real) { return sea ? 1 : 2; });
    const std::vector<std::uint8_t> bytes = sea_mask_file_bytes(words);
    return std::string(bytes.begin(), bytes.end());
}

// Runs `program` in folder `dir` with XDG_DATA_HOME and HOME set as given (empty: unset), stdout
// sent to `stdout_to` when that is given.
ProgramRun run_in(const fs::path& dir, const std::string& arguments, const std::string& xdg, const std::string& home,
                  const std::string& program = PROGRAM, const std::string& stdout_to = "") {
    const std::string err_file = (dir / "stderr.txt").string();
    std::string env = "env -u XDG_DATA_HOME -u HOME";
    if (!xdg.empty()) env += " XDG_DATA_HOME='" + xdg + "'";
    if (!home.empty()) env += " HOME='" + home + "'";
    return run_command("cd '" + dir.string() + "' && " + env + " '" + program + "' " + arguments + stdout_to, err_file);
}

int line_count(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

std::string json_sea(const std::string& json) {
    const std::string key = "\"sea\": \"";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size();
    return json.substr(start, json.find('"', start) - start);
}

// The CSV rows without their header, to compare the answers of two runs.
std::string csv_rows(const ProgramRun& run) { return run.out.substr(run.out.find('\n') + 1); }

TEST(PredictFiles, SeaMaskFoundFromAnyFolder) {
    const fs::path root = scratch("search");
    const fs::path cwd = root / "anywhere", xdg = root / "xdg", home = root / "home";
    fs::create_directories(cwd);
    fs::create_directories(xdg);
    const std::string land = run_in(cwd, MOMENT + "--all-land --format csv", "", "").out;
    const std::string sea = run_in(cwd, MOMENT + "--all-sea --format csv", "", "").out;
    const std::string shipped = run_in(cwd, MOMENT + "--sea-mask '" + SHIPPED_MASK + "' --format csv", "", "").out;
    ASSERT_NE(csv_rows({0, land, ""}), csv_rows({0, sea, ""})) << "the bounce must tell sea from land";

    // Nothing in the folder or the user's data folder: a program in its build tree reads the
    // source tree's file, silently.
    ProgramRun run = run_in(cwd, MOMENT + "--format csv", xdg.string(), home.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, shipped);
    run = run_in(cwd, MOMENT + "--format json", xdg.string(), home.string());
    EXPECT_EQ(fs::path(json_sea(run.out)).lexically_normal(), fs::path(SHIPPED_MASK).lexically_normal()) << run.out;

    // Each earlier place wins over the later ones: an all-sea mask in HOME's data folder (no
    // XDG_DATA_HOME), then one in XDG_DATA_HOME, then an all-land mask in the current folder.
    write(home / ".local/share/skyhop/SEA-MAP.DAT", mask_bytes(true));
    run = run_in(cwd, MOMENT + "--format json", "", home.string());
    EXPECT_EQ(json_sea(run.out), (home / ".local/share/skyhop/SEA-MAP.DAT").string());
    write(xdg / "skyhop/SEA-MAP.DAT", mask_bytes(true));
    run = run_in(cwd, MOMENT + "--format csv", xdg.string(), home.string());
    EXPECT_EQ(run.out, sea);
    run = run_in(cwd, MOMENT + "--format json", xdg.string(), home.string());
    EXPECT_EQ(json_sea(run.out), (xdg / "skyhop/SEA-MAP.DAT").string());
    write(cwd / "SEA-MAP.DAT", mask_bytes(false));
    run = run_in(cwd, MOMENT + "--format csv", xdg.string(), home.string());
    EXPECT_EQ(run.out, land);
    run = run_in(cwd, MOMENT + "--format json", xdg.string(), home.string());
    EXPECT_EQ(json_sea(run.out), "SEA-MAP.DAT");

    // A damaged mask where the search stops is an error, not a prediction all on land.
    write(cwd / "SEA-MAP.DAT", mask_bytes(true).substr(0, 5000));
    run = run_in(cwd, MOMENT, xdg.string(), home.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "skyhop-predict: SEA-MAP.DAT: damaged: not a sea mask image\n");
    fs::remove_all(root);
}

TEST(PredictFiles, InstalledProgramFindsItsShareFolderOrSaysWhereItLooked) {
    const fs::path root = scratch("installed");
    const fs::path prefix = root / "prefix", cwd = root / "anywhere", xdg = root / "xdg";
    fs::create_directories(prefix / "bin");
    fs::create_directories(cwd);
    fs::create_directories(xdg);
    const fs::path program = prefix / "bin" / "skyhop-predict";
    fs::copy_file(PROGRAM, program);

    ProgramRun run = run_in(cwd, MOMENT + "--format json", xdg.string(), "", program.string());
    const bool configured_prefix_has_mask = fs::exists(fs::path(SKYHOP_DATA_INSTALL_DIR) / "SEA-MAP.DAT");
    if (!configured_prefix_has_mask) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        EXPECT_EQ(run.err.rfind("skyhop-predict: SEA-MAP.DAT not found in ., " + (xdg / "skyhop").string() + ", " +
                                    (prefix / "share/skyhop").string(),
                                0),
                  0u)
            << run.err;
        EXPECT_NE(run.err.find("--all-sea"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(SKYHOP_SOURCE_DIR), std::string::npos)
            << "an installed copy never reads the source tree";
    }
    // A forced answer needs no mask.
    run = run_in(cwd, MOMENT + "--all-land", xdg.string(), "", program.string());
    EXPECT_EQ(run.status, 0) << run.err;

    write(prefix / "share/skyhop/SEA-MAP.DAT", mask_bytes(true));
    run = run_in(cwd, MOMENT + "--format json", xdg.string(), "", program.string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json_sea(run.out), (prefix / "share/skyhop/SEA-MAP.DAT").string());
    fs::remove_all(root);
}

// The settings file in the program's layout, method as given on line 23.
std::string defaults_text(const std::string& method = "1") {
    std::string text = "VGA\r\n 40            -75            100            20 \r\n";
    for (int i = 0; i < 2; ++i) text += " 14.2 ,        10 ,          Hor,          2.1 \r\n";
    for (int i = 0; i < 18; ++i) text += " 0 ,           0 ,          ,             0 \r\n";
    return text + " 100 ,         3             , " + method + " \r\n";
}

TEST(PredictFiles, DefaultsFileMustReadWhole) {
    const fs::path dir = scratch("defaults");
    const std::string whole = defaults_text();
    struct Case {
        const char* label;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"empty", "", "line 1: "},
        {"cut after the band table", whole.substr(0, whole.rfind(" 100 ,")), "line 23: "},
        {"cut inside line 2", whole.substr(0, 12), "line 2: "},
        {"garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10) +
             "\r\n\xff\xfe\x01",
         "line 2: "},
        {"a letter for a digit",
         [&] {
             std::string t = whole;
             t.replace(t.find("14.2"), 4, "14.Z");
             return t;
         }(),
         "line 3: "},
        {"hexadecimal",
         [&] {
             std::string t = whole;
             t.replace(t.find("100 ,"), 3, "0x64");
             return t;
         }(),
         "line 23: "},
        {"method 4", defaults_text("4"), "line 23: method 4 is none of 1, 2, 3, -1, -2, -3"},
        {"method 0", defaults_text("0"), "line 23: method 0"},
        {"method 1.5", defaults_text("1.5"), "line 23: method 1.5"},
        {"a line too many", whole + " 7 \r\n", "line 24: "},
    };
    for (const Case& c : cases) {
        write(dir / "SKYHOP.DEF", c.text);
        const ProgramRun run = run_in(dir, "--defaults SKYHOP.DEF --dx 51.5,0 --date 06-15 --all-sea", "", "");
        EXPECT_EQ(run.status, 2) << c.label;
        EXPECT_EQ(run.out, "") << c.label;
        EXPECT_EQ(line_count(run.err), 1) << c.label << ": " << run.err;
        EXPECT_EQ(run.err.rfind(std::string("skyhop-predict: --defaults SKYHOP.DEF: ") + c.line, 0), 0u)
            << c.label << ": " << run.err;
    }
    // Whole files read, LF line ends and trailing empty lines too; every method the engine knows.
    for (const std::string method : {"1", "2", "-1", "-2"}) {
        write(dir / "SKYHOP.DEF", defaults_text(method));
        const ProgramRun run =
            run_in(dir, "--defaults SKYHOP.DEF --dx 51.5,0 --date 06-15 --all-sea --format json", "", "");
        EXPECT_EQ(run.status, 0) << method << ": " << run.err;
        EXPECT_NE(run.out.find("\"method\": " + method + ","), std::string::npos) << method;
    }
    std::string lf = defaults_text() + "\r\n\r\n";
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
    write(dir / "SKYHOP.DEF", lf);
    EXPECT_EQ(run_in(dir, "--defaults SKYHOP.DEF --dx 51.5,0 --date 06-15 --all-sea", "", "").status, 0);
    fs::remove_all(dir);
}

// A number outside its setting's range is held to the nearer end as the window and the server
// hold it, and said so on standard error: a sunspot number of 1000 was once refused here while the
// server answered for 300 and the window showed 1000.
TEST(PredictFiles, DefaultsOutsideTheirRangeAreHeldAndNamed) {
    const fs::path dir = scratch("held");
    std::string text = defaults_text();
    text.replace(text.find("-75"), 3, "1E+38");
    text.replace(text.find("100 "), 3, "1000");
    write(dir / "SKYHOP.DEF", text);
    const ProgramRun run =
        run_in(dir, "--defaults SKYHOP.DEF --dx 51.5,0 --date 06-15 --all-sea --format json", "", "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "skyhop-predict: --defaults SKYHOP.DEF: home longitude 1e+38 degrees held to 180 degrees (range "
              "-180..180)\n"
              "skyhop-predict: --defaults SKYHOP.DEF: sunspot number 1000 held to 300 (range -103.78..300)\n");
    EXPECT_NE(run.out.find("\"home_lon\": 180.0000"), std::string::npos) << run.out.substr(0, 300);
    EXPECT_NE(run.out.find("\"ssn\": 300.0000"), std::string::npos) << run.out.substr(0, 300);
    fs::remove_all(dir);
}

TEST(PredictFiles, OnlyRegularFilesAreRead) {
    const fs::path dir = scratch("irregular");
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write(dir / "huge.def", defaults_text() + std::string(1 << 20, ' '));
    // Each of these once blocked for ever (a FIFO), ran out of memory (/dev/zero) or predicted
    // from all-zero settings (a folder).
    const std::string cases[] = {
        "--defaults fifo --dx 51.5,0 --date 06-15 --all-sea",
        "--defaults /dev/zero --dx 51.5,0 --date 06-15 --all-sea",
        "--defaults . --dx 51.5,0 --date 06-15 --all-sea",
        "--defaults huge.def --dx 51.5,0 --date 06-15 --all-sea",
        MOMENT + "--sea-mask fifo",
        MOMENT + "--sea-mask /dev/zero",
        MOMENT + "--sea-mask /dev/null",
    };
    for (const std::string& args : cases) {
        const ProgramRun run = run_in(dir, args, "", "");
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(line_count(run.err), 1) << args << ": " << run.err;
    }
    fs::remove_all(dir);
}

TEST(PredictFiles, OutputThatCannotBeWrittenIsAFailure) {
    const fs::path dir = scratch("output");
    struct Case {
        std::string args, stdout_to;
    };
    const Case cases[] = {
        {MOMENT + "--all-sea", " >/dev/full"},
        {"--home 40,-75 --dx 51.5,0 --date 06-15 --all-sea --format csv", " >/dev/full"},  // 26 rows
        {MOMENT + "--all-sea --format json", " >&-"},                                      // closed
        {"--version", " >/dev/full"},
        {"--help", " >/dev/full"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_in(dir, c.args, "", "", PROGRAM, c.stdout_to);
        EXPECT_EQ(run.status, 1) << c.args << c.stdout_to;
        EXPECT_EQ(line_count(run.err), 1) << c.args << c.stdout_to << ": " << run.err;
        EXPECT_EQ(run.err.rfind("skyhop-predict: the output could not be written", 0), 0u) << run.err;
    }
    fs::remove_all(dir);
}

}  // namespace
