// The data-file search: the folder order for each way a program can be placed (build tree,
// installed prefix, no XDG or HOME), the first regular file found, and the guarded read that
// refuses FIFOs, devices, folders and oversized files without blocking.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_search.h"

namespace {

namespace fs = std::filesystem;
using platform::DataPlaces;
using Folders = std::vector<std::string>;

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_data_search_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(DataSearch, FolderOrderForEachPlacement) {
    DataPlaces build;
    build.xdg_data_home = "/x/data";
    build.home = "/home/op";
    build.executable = "/src/build/release/skyhop-predict";
    build.build_dir = "/src/build/release";
    build.source_data_dir = "/src/data";
    build.install_data_dir = "/usr/local/share/skyhop";

    DataPlaces installed = build;
    installed.executable = "/opt/sky/bin/skyhop-predict";
    DataPlaces relative_xdg = installed;
    relative_xdg.xdg_data_home = "data";  // not absolute: ignored, HOME's folder stands in
    DataPlaces bare;                      // no environment and no known executable
    bare.install_data_dir = "/usr/share/skyhop";
    DataPlaces at_prefix = installed;  // installed where it was configured to be
    at_prefix.executable = "/usr/local/bin/skyhop-predict";
    DataPlaces beside_build = build;  // a sibling folder whose name starts like the build's
    beside_build.executable = "/src/build/release-old/skyhop-predict";
    DataPlaces by_library = installed;  // a program elsewhere linked against an installed libskyhop
    by_library.executable = "/home/op/bin/predict_path";
    by_library.library = "/opt/sky/lib/x86_64-linux-gnu/libskyhop.so.1.2.0";
    DataPlaces by_plain_lib = by_library;
    by_plain_lib.library = "/srv/sky/lib64/libskyhop.so.1";
    DataPlaces by_odd_library = by_library;  // not in a lib folder: no prefix to be had
    by_odd_library.library = "/home/op/build/libskyhop.so.1";
    DataPlaces shared_here = installed;  // started in a folder others can write
    shared_here.current_folder_open = true;

    struct Case {
        const char* label;
        DataPlaces places;
        Folders expected;
    };
    const Case cases[] = {
        {"build tree",
         build,
         {".", "/x/data/skyhop", "/src/build/share/skyhop", "/src/data", "/usr/local/share/skyhop"}},
        {"installed elsewhere: no source tree",
         installed,
         {".", "/x/data/skyhop", "/opt/sky/share/skyhop", "/usr/local/share/skyhop"}},
        {"relative XDG_DATA_HOME",
         relative_xdg,
         {".", "/home/op/.local/share/skyhop", "/opt/sky/share/skyhop", "/usr/local/share/skyhop"}},
        {"nothing known", bare, {".", "/usr/share/skyhop"}},
        {"at the configured prefix: listed once", at_prefix, {".", "/x/data/skyhop", "/usr/local/share/skyhop"}},
        {"beside the build tree is not in it",
         beside_build,
         {".", "/x/data/skyhop", "/src/build/share/skyhop", "/usr/local/share/skyhop"}},
        {"the library's prefix, multiarch",
         by_library,
         {".", "/x/data/skyhop", "/home/op/share/skyhop", "/opt/sky/share/skyhop", "/usr/local/share/skyhop"}},
        {"the library's prefix, lib64",
         by_plain_lib,
         {".", "/x/data/skyhop", "/home/op/share/skyhop", "/srv/sky/share/skyhop", "/usr/local/share/skyhop"}},
        {"a library outside a lib folder",
         by_odd_library,
         {".", "/x/data/skyhop", "/home/op/share/skyhop", "/usr/local/share/skyhop"}},
        {"current folder open to others: passed over",
         shared_here,
         {"/x/data/skyhop", "/opt/sky/share/skyhop", "/usr/local/share/skyhop"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::data_folders(c.places), c.expected) << c.label;
}

TEST(DataSearch, FirstRegularFileInOrder) {
    const fs::path root = scratch("order");
    const fs::path first = root / "first", second = root / "second", third = root / "third";
    for (const auto& d : {first, second, third}) fs::create_directories(d);
    fs::create_directories(first / "SEA-MAP.DAT");  // a folder of that name is no data file
    write(second / "SEA-MAP.DAT", "mask");
    write(third / "SEA-MAP.DAT", "other");
    const Folders folders = {first.string(), second.string(), third.string()};

    platform::DataSearch search = platform::find_data_file("SEA-MAP.DAT", folders);
    EXPECT_EQ(search.found, (second / "SEA-MAP.DAT").string());
    EXPECT_EQ(search.searched, (Folders{first.string(), second.string()}));

    search = platform::find_data_file("PREFIX.ATL", folders);
    EXPECT_EQ(search.found, "");
    EXPECT_EQ(search.searched, folders) << "a miss lists every folder for the message";

    // The current folder's file is named as it stands, as the interactive program names it.
    const fs::path before = fs::current_path();
    fs::current_path(second);
    search = platform::find_data_file("SEA-MAP.DAT", {".", third.string()});
    fs::current_path(before);
    EXPECT_EQ(search.found, "SEA-MAP.DAT");
    fs::remove_all(root);
}

// A data file planted in a folder others can write (the temporary folder, a shared one) was
// taken before the shipped one: such a folder is passed over, with one line saying so.
TEST(DataSearch, CurrentFolderOthersCanWriteIsPassedOver) {
    const fs::path root = scratch("shared");
    const fs::path shared = root / "shared", own = root / "own";
    fs::create_directories(shared);
    fs::create_directories(own);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
    write(shared / "PREFIX.ATL", "planted");
    write(own / "PREFIX.ATL", "the operator's");
    const fs::path before = fs::current_path();

    fs::current_path(own);
    const bool own_open = platform::this_process_places().current_folder_open;
    const std::string own_found = platform::find_data_file("PREFIX.ATL").found;

    fs::current_path(shared);
    const bool shared_open = platform::this_process_places().current_folder_open;
    testing::internal::CaptureStderr();
    const std::string shared_found = platform::find_data_file("PREFIX.ATL").found;
    const std::string said = testing::internal::GetCapturedStderr();
    fs::current_path(before);

    EXPECT_FALSE(own_open);
    EXPECT_EQ(own_found, "PREFIX.ATL") << "the operator's own folder comes first as before";
    EXPECT_TRUE(shared_open);
    EXPECT_NE(shared_found, "PREFIX.ATL");
    EXPECT_EQ(said, "skyhop: others can write the current folder, so its data files (PREFIX.ATL) are not used\n");
    fs::remove_all(root);
}

TEST(DataSearch, GuardedReadTakesOnlyRegularFilesWithinTheLimit) {
    const fs::path root = scratch("read");
    write(root / "plain", "23 lines");
    write(root / "big", std::string(2000, 'x'));
    const fs::path fifo = root / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {(root / "plain").string(), true, ""},
        {(root / "big").string(), false, "larger than 1000 bytes"},
        {root.string(), false, "not a regular file"},
        {fifo.string(), false, "not a regular file"},  // opened without blocking, then refused
        {"/dev/zero", false, "not a regular file"},
        {(root / "missing").string(), false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string data = "stale", why;
        EXPECT_EQ(platform::read_regular_file(c.path, 1000, data, why), c.ok) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(data, c.ok ? "23 lines" : "") << c.path;
    }
    fs::remove_all(root);
}

}  // namespace
