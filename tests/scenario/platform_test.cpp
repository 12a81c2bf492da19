// The platform's side of the whole program: key scripts read as they come (a live pipe drives the
// program key by key; endless and overlong scripts are refused), data files that are no regular
// files, output that cannot be written, and a printer file that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// Tests copy these into a work directory of their own and then damage or replace at most one of
// them. The rest stay as shipped, so a message on standard error can be laid to the one that was
// changed.
const std::vector<std::string> DATA = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"};
// The command lines built here change to the work directory before they start this path, so a
// relative build directory would be looked up there and not be found. They put it between single
// quotes, which lets it hold spaces but no single quote.
const std::string SKYHOP = std::string(SKYHOP_BINARY_DIR) + "/skyhop";

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Callers that loop over cases add the case index to the name, so no case works on files another
// one left.
fs::path shipped_workdir(const std::string& name) {
    const fs::path dir = scenario::make_workdir(name);
    scenario::copy_shipped(dir, DATA);
    return dir;
}

// Runs a shell command line in dir with skyhop's output in stdout.txt and stderr.txt.
scenario::Run run_in(const fs::path& dir, const std::string& command_line) {
    scenario::Run run;
    run.dir = dir;
    // The redirections stand last, so in a pipeline such as "cat keys.txt | skyhop" they catch the
    // output of skyhop alone. They are opened after the cd, which puts both files in dir.
    const std::string cmd = "cd '" + dir.string() + "' && " + command_line + " >stdout.txt 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    // The shell passes on the status of the last command in the line, here the program's. If the
    // shell itself did not exit normally the result is -1, which no real exit status (0 to 255)
    // can equal.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.stdout_text = scenario::read_file(dir / "stdout.txt");
    run.stderr_text = scenario::read_file(dir / "stderr.txt");
    return run;
}

// Waits (at most a minute: this is no timing test) for the program to write a file.
bool appears(const fs::path& file) {
    // 3000 looks, 20 ms apart, make up the minute. The look comes before the sleep, so a file that
    // is already there costs no wait.
    for (int i = 0; i < 3000; ++i) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(ScenarioKeyScript, ALivePipeDrivesTheProgramKeyByKey) {
    std::signal(SIGPIPE, SIG_IGN);  // a program that ended early must fail the test, not kill it
    const fs::path dir = shipped_workdir("key-pipe");
    // The exec puts the program in the place of the shell, so the status pclose returns is the
    // program's own, and an end by a signal is not turned into an exit status by a shell in
    // between.
    const std::string cmd = "cd '" + dir.string() + "' && exec '" + SKYHOP +
                            "' --headless --clock '06-15-2026 14:00:00' >stdout.txt 2>stderr.txt";
    std::FILE* keys = popen(cmd.c_str(), "w");
    ASSERT_NE(keys, nullptr);
    // Without the flush the few bytes would sit in the stdio buffer until pclose. The program
    // would see no keys, and the wait for the snapshot would run out.
    auto send = [&](const std::string& text) {
        std::fputs(text.c_str(), keys);
        std::fflush(keys);
    };
    // The program must take these keys while the pipe is still open: it may not wait for the end
    // of its input before it starts.
    send("x{SNAP options}");
    const bool options_shown = appears(dir / "options.txt");
    // This is an EXPECT because an ASSERT would leave the test here with the pipe still open and
    // the child never waited for.
    EXPECT_TRUE(options_shown) << "no snapshot while the pipe stays open";
    EXPECT_TRUE(contains(scenario::read_file(dir / "options.txt"), "1- Sunspot Number"));
    // The keys for the second snapshot are not sent yet, so its absence shows that the program is
    // waiting for more input and has not run on.
    EXPECT_FALSE(fs::exists(dir / "menu.txt"));
    send("x{SNAP menu}");
    EXPECT_TRUE(appears(dir / "menu.txt"));
    // pclose closes the writing end, which the program sees as the end of its input, and then
    // waits for it to finish. The status exists only after this call.
    const int raw = pclose(keys);  // the end of the script is Quit
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << scenario::read_file(dir / "stderr.txt");
    EXPECT_TRUE(contains(scenario::read_file(dir / "menu.txt"), " F1Pfx F2Ctry"));
}

TEST(ScenarioKeyScript, EndlessOverlongAndBadScriptsEndWithStatusTwo) {
    enum Source { ENDLESS, FILE_ARG, PIPE };  // standard input /dev/zero, --keys keys.txt, keys.txt through cat
    struct Case {
        const char* label;
        std::string script;       // keys.txt
        std::size_t sparse_size;  // keys.txt extended to this size with zeros; 0: as written
        Source source;
        const char* message;
        bool starts;  // the program ran up to the bad part ({SNAP a} taken)
    };
    const Case cases[] = {
        {"endless standard input", "", 0, ENDLESS, "longer than its limit of 16 MB", true},
        {"a 17 MB file", "x{SNAP a}x", std::size_t{17} << 20, FILE_ARG, "keys.txt: the key script is longer", false},
        {"an item of 5000 bytes in a file", "x{SNAP a}x{SNAP " + std::string(5000, 'n') + "}", 0, FILE_ARG,
         "keys.txt: key script line 1: an item in braces longer than its limit of 4096 bytes", false},
        {"a bad name in a file", "x{SNAP a}x\n{HOME}", 0, FILE_ARG, "keys.txt: key script line 2: unknown {HOME}",
         false},
        {"a bad name in a pipe", "x{SNAP a}x\n{HOME}", 0, PIPE, "key script line 2: unknown {HOME}", true},
        {"a long wait in a pipe", "x{SNAP a}{WAIT 2e7}", 0, PIPE, "line 1: {WAIT 2e7}: a wait is 0 to 10000000 seconds",
         true},
    };
    for (const Case& c : cases) {
        // The reference points into the array, so subtracting its start gives the case index.
        // Looping over copies would break this.
        const fs::path dir = shipped_workdir("key-limits-" + std::to_string(&c - cases));
        scenario::write_file(dir / "keys.txt", c.script);
        // Growing the file adds zeros without writing them out. 17 << 20 is 17825792 bytes, just
        // over the 16 MB limit of 16777216, and the valid script at the front must not run even
        // so.
        if (c.sparse_size) fs::resize_file(dir / "keys.txt", c.sparse_size);
        const std::string program = "'" + SKYHOP + "' --headless --clock '06-15-2026 14:00:00'";
        // /dev/zero never comes to an end, so that case finishes only if the program stops reading
        // at its own limit.
        const std::string line = c.source == ENDLESS    ? program + " </dev/zero"
                                 : c.source == FILE_ARG ? program + " --keys keys.txt"
                                                        : "cat keys.txt | " + program;
        const scenario::Run run = run_in(dir, line);
        EXPECT_EQ(run.status, 2) << c.label << ": " << run.stderr_text;
        EXPECT_TRUE(contains(run.stderr_text, c.message)) << c.label << ": " << run.stderr_text;
        // Exactly one newline means one message: the refusal must not set off further complaints.
        EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1)
            << c.label << ": " << run.stderr_text;
        // A file is checked whole before the program starts; a pipe only as far as it is read.
        if (c.source != ENDLESS) {
            // The endless case is left out because its input holds no {SNAP a}, so a.txt could not
            // appear even though the program did start.
            EXPECT_EQ(run.exists("a.txt"), c.starts) << c.label;
        }
    }
}

TEST(ScenarioDataFiles, AFifoDeviceFolderOrOversizedFileIsReadAsDamagedAndNothingWaits) {
    enum Kind { FIFO, DEV_ZERO, FOLDER, OVERSIZED };
    struct Case {
        const char* file;
        Kind kind;
        std::string keys;
        const char* message;  // on standard error
        // For the data files this is the row of function keys on the main screen, which shows that
        // the program got past the damage. For SKYHOP.DEF it is the notice about saving.
        const char* shown;    // in the snapshot "menu"
    };
    const Case cases[] = {
        {"WORLD.ALL", FIFO, "x{SNAP options}x{SNAP menu}",
         "skyhop: WORLD.ALL is not a regular file but a FIFO; the map is drawn without it", " F1Pfx F2Ctry"},
        {"SKYHOP.ATL", DEV_ZERO, "x{SNAP options}x{SNAP menu}",
         "skyhop: SKYHOP.ATL is not a regular file but a device; it is read as empty", " F1Pfx F2Ctry"},
        {"PREFIX.ATL", OVERSIZED, "x{SNAP options}x{SNAP menu}",
         "skyhop: PREFIX.ATL is larger than its limit of 1 MB; it is read as empty", " F1Pfx F2Ctry"},
        {"WORLD.ALL", FOLDER, "x{SNAP options}x{SNAP menu}",
         "skyhop: WORLD.ALL is not a regular file but a folder; the map is drawn without it", " F1Pfx F2Ctry"},
        // The option screen shows and says the file will not be saved over; the accept keeps it.
        {"SKYHOP.DEF", FIFO, "x{SNAP options}x{SNAP menu} ",
         "skyhop: SKYHOP.DEF is not a regular file but a FIFO; it is not saved over",
         "SKYHOP.DEF could not be read, so it will not be saved over"},
    };
    for (const Case& c : cases) {
        const fs::path dir = shipped_workdir("data-not-regular-" + std::to_string(&c - cases));
        const fs::path file = dir / c.file;
        // The shipped copy has to go first, since neither mkfifo nor create_symlink replaces an
        // existing name.
        fs::remove(file);
        if (c.kind == FIFO) {
            // Nothing ever writes to this FIFO. A plain blocking open for reading would wait for a
            // writer for good, so the run ends only if the program looks at the kind of file
            // first.
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        }
        // A link needs no special rights, while making a device node does. The expected message
        // names a device, so the program has to judge the target and not the link.
        if (c.kind == DEV_ZERO) fs::create_symlink("/dev/zero", file);
        if (c.kind == FOLDER) fs::create_directory(file);
        if (c.kind == OVERSIZED) {
            scenario::write_file(file, "");
            // resize_file works only on a file that exists, hence the empty write before it. 2 <<
            // 20 bytes is twice the 1 MB limit.
            fs::resize_file(file, std::size_t{2} << 20);
        }
        const scenario::Run run = scenario::run_skyhop(dir, c.keys);
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.stderr_text;
        EXPECT_TRUE(contains(run.stderr_text, c.message)) << c.file << ": " << run.stderr_text;
        EXPECT_TRUE(contains(run.snapshot("options"), "1- Sunspot Number")) << c.file << "\n"
                                                                            << run.snapshot("options");
        EXPECT_TRUE(contains(run.snapshot("menu"), c.shown)) << c.file << "\n" << run.snapshot("menu");
        if (c.kind == FIFO) {
            // A save that put a regular file under this name would fail here. That matters most
            // for SKYHOP.DEF, whose keys go on to accept the settings.
            EXPECT_TRUE(fs::is_fifo(file)) << c.file << " is kept as it was";
        }
    }
}

TEST(ScenarioDataFiles, AFileThatIsThereButCannotBeReadSaysWhyNotThatItIsMissing) {
    struct Case {
        const char* label;
        bool needs_non_root;
        // This is the system's error text expected on the screen. Null marks the file that really
        // is missing, and selects both the set-up and the wording checked below.
        const char* why;
    };
    const Case cases[] = {
        {"symbolic link loop", false, "Too many levels of symbolic links"},
        {"no read permission", true, "Permission denied"},  // root reads any file
        {"missing", false, nullptr},
    };
    for (const Case& c : cases) {
        // Run as root, the open would succeed and the expected message never appear, so this case
        // alone is passed over.
        if (c.needs_non_root && ::geteuid() == 0) continue;
        const fs::path dir = shipped_workdir("data-unreadable-" + std::to_string(&c - cases));
        const fs::path atlas = dir / "SKYHOP.ATL";
        if (c.why == nullptr) {
            fs::remove(atlas);
        } else if (c.needs_non_root) {
            fs::permissions(atlas, fs::perms::none);
        } else {
            fs::remove(atlas);
            // The link's target is its own name, taken relative to its folder, so following it
            // never reaches a file and the open fails with the loop error.
            fs::create_symlink("SKYHOP.ATL", atlas);
        }
        // The second snapshot follows one more key. The file is still unreadable then, so the same
        // reason must be shown again.
        const scenario::Run run = scenario::run_skyhop(dir, "x{SNAP asked}y{SNAP again}");
        EXPECT_EQ(run.status, 0) << c.label << ": " << run.stderr_text;
        for (const char* snap : {"asked", "again"}) {
            const std::string text = run.snapshot(snap);
            if (c.why == nullptr) {
                EXPECT_TRUE(contains(text, "File SKYHOP.ATL not Found on Current Drive")) << c.label << "\n" << text;
                EXPECT_TRUE(contains(text, "Insert Disk with This File in Current Drive")) << c.label << "\n" << text;
            } else {
                EXPECT_TRUE(contains(text, std::string("File SKYHOP.ATL cannot be Read: ") + c.why)) << c.label << "\n"
                                                                                                     << text;
                // Asking for a disk would mislead an operator whose file is present, so none of
                // the missing-file wording may appear beside the real reason.
                EXPECT_FALSE(contains(text, "not Found")) << c.label << "\n" << text;
                EXPECT_FALSE(contains(text, "Insert Disk")) << c.label << "\n" << text;
            }
            EXPECT_TRUE(contains(text, "      Press any Key to Continue")) << c.label << "\n" << text;
        }
    }
}

TEST(ScenarioOutput, HelpAndVersionThatCannotBeWrittenEndWithStatusOne) {
    const fs::path dir = scenario::make_workdir("output-failed");
    struct Case {
        const char* option;
        const char* redirect;
        int status;
    };
    const Case cases[] = {
        {"--help", ">/dev/full", 1}, {"--version", ">/dev/full", 1}, {"--help", ">&-", 1},
        {"--version", ">&-", 1},     {"--help", ">/dev/null", 0},    {"--version", ">/dev/null", 0},
    };
    for (const Case& c : cases) {
        // A per-user folder of its own: the operator's, refreshed from another build's data,
        // would add its own lines to standard error.
        const std::string cmd = "cd '" + dir.string() + "' && XDG_DATA_HOME='" + (dir / "xdg").string() + "' '" +
                                SKYHOP + "' " + c.option + " " + c.redirect + " 2>stderr.txt";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.option << " " << c.redirect;
        const std::string err = scenario::read_file(dir / "stderr.txt");
        if (c.status == 0) {
            EXPECT_EQ(err, "") << c.option << " " << c.redirect;
        } else {
            EXPECT_TRUE(contains(err, "skyhop: cannot write to standard output: ")) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

TEST(ScenarioOutput, APrinterFileThatCannotBeWrittenIsReportedOnThePanel) {
    struct Case {
        const char* printer;
        const char* note;
        const char* stderr_says;
        bool fifo = false;  // the printer file is a FIFO that nobody reads
    };
    const Case cases[] = {
        {"/nonexistent-skyhop-folder/out.prn", "Print failed: no folder",
         "cannot write the printer file /nonexistent-skyhop-folder/out.prn (No such file or directory)"},
        {"/dev/full", "Print failed: disk full", "writing the printer file /dev/full failed (No space left on device)"},
        {"out.prn", "Printed to out.prn", nullptr},
        // Waiting for a reader held the program for ever: no key, no window close.
        {"queue.prn", "Print failed: no reader", "queue.prn (No such device or address)", true},
    };
    for (const Case& c : cases) {
        const fs::path dir = shipped_workdir("printer-failed-" + std::to_string(&c - cases));
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((dir / c.printer).c_str(), 0644), 0);
        }
        const scenario::Run run = scenario::run_skyhop(dir, "xx{F8}{F3}51.5\n0\n{SNAP printed}{F3}40\n10\n{SNAP again}",
                                                       "06-15-2026 14:00:00", {"--printer", c.printer});
        EXPECT_EQ(run.status, 0) << c.printer << ": " << run.stderr_text;
        EXPECT_EQ(run.row("printed", 29), c.note) << c.printer;
        EXPECT_EQ(run.row("again", 29), c.note) << c.printer << ": every later report says so too";
        if (c.stderr_says) {
            EXPECT_TRUE(contains(run.stderr_text, c.stderr_says)) << run.stderr_text;
            EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1) << run.stderr_text;
        } else {
            EXPECT_EQ(run.stderr_text, "");
            EXPECT_TRUE(contains(scenario::read_file(dir / "out.prn"), "Fmuf")) << "the report was printed";
        }
    }
}

TEST(ScenarioDataFiles, StartUpRemovesStaleTemporaryFilesOfOurNaming) {
    const fs::path dir = shipped_workdir("stale-temporaries");
    scenario::write_file(dir / "SKYHOP.DEF.tmp-999999999-1", "left by a run that ended before its rename");
    scenario::write_file(dir / "SKYHOP2.SCR.tmp-999999999-4", "a map cache's");
    scenario::write_file(dir / "NOTES.tmp", "the operator's own");
    // Another program's save in the same naming (an office program's, say) is not ours to remove.
    scenario::write_file(dir / "thesis.odt.tmp-999999999-3", "the operator's thesis");
    const scenario::Run run = scenario::run_skyhop(dir, "");
    EXPECT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_FALSE(run.exists("SKYHOP.DEF.tmp-999999999-1"));
    EXPECT_FALSE(run.exists("SKYHOP2.SCR.tmp-999999999-4"));
    EXPECT_TRUE(run.exists("NOTES.tmp"));
    EXPECT_TRUE(run.exists("thesis.odt.tmp-999999999-3"));
}

TEST(ScenarioCommandLine, RelativeNamesAreTakenFromTheFolderTheyWereTypedIn) {
    // Started in a folder without data files, the program moves into the per-user working folder;
    // the key script, the printer file and the snapshots named relatively are still the ones of the
    // folder the command was typed in ("cannot read the key script k" before).
    const fs::path root = scenario::make_workdir("command-folder");
    const fs::path here = root / "here", data_home = root / "data-home";
    fs::create_directories(here / "sub");
    scenario::write_file(here / "sub" / "k", "xx{F8}{F3}51.5\n0\n{SNAP shot}");
    const std::string program = "XDG_DATA_HOME='" + data_home.string() + "' '" + SKYHOP + "'";
    const scenario::Run run =
        run_in(here, program + " --keys sub/k --printer sub/out.prn --clock '06-15-2026 19:00:00'");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const fs::path work = data_home / "skyhop";
    ASSERT_TRUE(fs::exists(work / "SKYHOP.DEF")) << "the program did not move into " << work;
    EXPECT_TRUE(contains(scenario::read_file(here / "sub" / "out.prn"), "Fmuf")) << "the report was printed there";
    EXPECT_TRUE(fs::exists(here / "shot.png"));
    EXPECT_TRUE(contains(scenario::read_file(here / "shot.txt"), "Predicting Short Path to"));
    EXPECT_FALSE(fs::exists(work / "shot.txt"));
    EXPECT_FALSE(fs::exists(work / "sub"));
}

}  // namespace
