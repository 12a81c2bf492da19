// The rules every data file is held to: only regular files are read, each within its size limit,
// and the open never waits; a save keeps the file's identity (a symbolic link, its hard links,
// its mode and owner), never replaces a FIFO or device, and leaves no temporary file; stale
// temporary files of our own naming are removed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_file_rules_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

bool has_temporary(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

SeqWriter text_of(const std::string& text) {
    SeqWriter w;
    seq_write_text(w, text);
    return w;
}

TEST(DataFileReading, OnlyRegularFilesWithinTheirLimitAndNeverWaiting) {
    const fs::path dir = fresh_dir("reading");
    const fs::path fifo = dir / "FIFO.DEF";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir / "FOLDER.ATL");
    write(dir / "EXACT.ATL", std::string(1000, 'x'));
    write(dir / "LARGE.ATL", "");
    fs::resize_file(dir / "LARGE.ATL", TEXT_FILE_MAX_BYTES + 1);  // sparse: costs no disk
    write(dir / "LIMIT.ATL", "");
    fs::resize_file(dir / "LIMIT.ATL", TEXT_FILE_MAX_BYTES);
    fs::create_symlink("LOOP.ATL", dir / "LOOP.ATL");
    struct Case {
        std::string name;
        FileState state;
        bool reads;
        const char* error;  // in the reader's error, after the name
    };
    const Case cases[] = {
        {(dir / "EXACT.ATL").string(), FileState::OK, true, ""},
        {(dir / "LIMIT.ATL").string(), FileState::OK, true, ""},
        {(dir / "LARGE.ATL").string(), FileState::OK, false, " is larger than its limit of 1 MB"},
        {fifo.string(), FileState::NOT_REGULAR, false, " is not a regular file but a FIFO"},
        {"/dev/zero", FileState::NOT_REGULAR, false, " is not a regular file but a device"},
        {(dir / "FOLDER.ATL").string(), FileState::NOT_REGULAR, false, " is not a regular file but a folder"},
        {(dir / "NONE.ATL").string(), FileState::MISSING, false, " not found"},
        {(dir / "NO" / "NONE.ATL").string(), FileState::MISSING, false, " not found"},
        {(dir / "LOOP.ATL").string(), FileState::UNREADABLE, false,
         " cannot be read: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(file_state(c.name, why), c.state) << c.name << ": " << why;
        EXPECT_EQ(file_can_open(c.name), c.state == FileState::OK) << c.name;
        SeqReader text;
        EXPECT_EQ(seq_open(text, c.name), c.reads) << c.name;
        EXPECT_EQ(text.error, c.reads ? "" : c.name + c.error);
        RecordFile records;
        EXPECT_EQ(record_open(records, c.name, TEXT_FILE_MAX_BYTES), c.reads) << c.name;
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_EQ(read_binary(c.name, bytes, TEXT_FILE_MAX_BYTES, error), c.reads) << c.name;
        if (!c.reads) {
            EXPECT_TRUE(bytes.empty() && records.data.empty() && text.data.empty()) << c.name;
        }
    }
    // Exact sizes: one byte over an image's size is refused.
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(read_binary((dir / "EXACT.ATL").string(), bytes, 1000, error));
    EXPECT_FALSE(read_binary((dir / "EXACT.ATL").string(), bytes, 999, error));
    EXPECT_EQ(error, (dir / "EXACT.ATL").string() + " is larger than its limit of 999 bytes");

    // Without permission (only a user other than root can be refused).
    if (::geteuid() != 0) {
        fs::permissions(dir / "EXACT.ATL", fs::perms::none);
        std::string why;
        EXPECT_EQ(file_state((dir / "EXACT.ATL").string(), why), FileState::UNREADABLE);
        EXPECT_EQ(why, "Permission denied");
    }
    fs::remove_all(dir);
}

TEST(DataFileSaving, KeepsLinksModeAndOwnerAndNeverReplacesAFifo) {
    const fs::path dir = fresh_dir("saving");
    std::string error;

    // A symbolic link (relative, into another folder) is written through: it stays a link.
    fs::create_directory(dir / "real");
    write(dir / "real" / "TARGET.DEF", "old");
    fs::create_symlink(fs::path("real") / "TARGET.DEF", dir / "LINKED.DEF");
    ASSERT_TRUE(seq_save(text_of("through the link"), (dir / "LINKED.DEF").string(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "LINKED.DEF"));
    EXPECT_EQ(contents(dir / "real" / "TARGET.DEF"), "through the link");
    EXPECT_FALSE(has_temporary(dir / "real"));

    // A private file stays private; a new one gets the mode the umask gives.
    write(dir / "PRIVATE.DEF", "old");
    fs::permissions(dir / "PRIVATE.DEF", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(seq_save(text_of("private"), (dir / "PRIVATE.DEF").string(), error)) << error;
    EXPECT_EQ(fs::status(dir / "PRIVATE.DEF").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(seq_save(text_of("new"), (dir / "NEW.DEF").string(), error)) << error;
    EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "NEW.DEF").permissions() & fs::perms::all), 0666 & ~mask);

    // A hard link keeps sharing the file.
    write(dir / "ONE.DEF", "old");
    fs::create_hard_link(dir / "ONE.DEF", dir / "TWO.DEF");
    struct stat before {};
    ASSERT_EQ(::stat((dir / "ONE.DEF").c_str(), &before), 0);
    ASSERT_TRUE(seq_save(text_of("both names"), (dir / "ONE.DEF").string(), error)) << error;
    EXPECT_EQ(contents(dir / "TWO.DEF"), "both names");
    EXPECT_EQ(fs::hard_link_count(dir / "ONE.DEF"), 2u);
    struct stat after {};
    ASSERT_EQ(::stat((dir / "ONE.DEF").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // The owner is kept where that is permitted (root may give a file away).
    if (::geteuid() == 0) {
        write(dir / "OWNED.DEF", "old");
        ASSERT_EQ(::chown((dir / "OWNED.DEF").c_str(), 4321, 4321), 0);
        ASSERT_TRUE(seq_save(text_of("owned"), (dir / "OWNED.DEF").string(), error)) << error;
        struct stat owned {};
        ASSERT_EQ(::stat((dir / "OWNED.DEF").c_str(), &owned), 0);
        EXPECT_EQ(owned.st_uid, 4321u);
        EXPECT_EQ(owned.st_gid, 4321u);
    }

    // A FIFO in the file's place is neither written into (which would wait for a reader) nor
    // replaced.
    ASSERT_EQ(::mkfifo((dir / "FIFO.DEF").c_str(), 0644), 0);
    EXPECT_FALSE(seq_save(text_of("x"), (dir / "FIFO.DEF").string(), error));
    EXPECT_EQ(error, (dir / "FIFO.DEF").string() + " is not a regular file");
    EXPECT_TRUE(fs::is_fifo(dir / "FIFO.DEF"));
    EXPECT_FALSE(has_temporary(dir));
    fs::remove_all(dir);
}

// A save follows a link only where the operator owns it or nobody else can write the link's
// folder. A link another user planted in a shared folder (or in that user's own folder, where a
// program run as root works) made the save overwrite the file of the link's choosing.
TEST(DataFileSaving, FollowsOnlyLinksNoOtherUserCouldHavePlanted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links and folders to another user";
    const uid_t nobody = 65534;
    const fs::path dir = fresh_dir("planted");
    fs::create_directory(dir / "private");
    fs::permissions(dir / "private", fs::perms::owner_all);
    struct Case {
        const char* label;
        const char* folder;
        mode_t mode;
        uid_t folder_owner;
        uid_t link_owner;
        bool followed;
    };
    const Case cases[] = {
        {"sticky world-writable, another user's link", "sticky", 01777, 0, nobody, false},
        {"sticky world-writable, the operator's link", "sticky-own", 01777, 0, 0, true},
        {"group-writable, another user's link", "group", 0775, 0, nobody, false},
        {"another user's own folder and link", "theirs", 0755, nobody, nobody, false},
        {"closed to others, another user's link", "closed", 0755, 0, nobody, true},
    };
    for (const Case& c : cases) {
        const fs::path folder = dir / c.folder;
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, c.folder_owner), 0);
        const fs::path secret = dir / "private" / (std::string(c.folder) + ".key");
        write(secret, "root only");
        fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink(secret, folder / "SKYHOP2.SCR");
        ASSERT_EQ(::lchown((folder / "SKYHOP2.SCR").c_str(), c.link_owner, c.link_owner), 0);
        std::string error;
        const bool saved = seq_save(text_of("map cache"), (folder / "SKYHOP2.SCR").string(), error);
        EXPECT_EQ(saved, c.followed) << c.label << ": " << error;
        EXPECT_EQ(contents(secret), c.followed ? "map cache" : "root only") << c.label;
        EXPECT_TRUE(fs::is_symlink(folder / "SKYHOP2.SCR")) << c.label;
        EXPECT_FALSE(has_temporary(folder)) << c.label;
        if (!c.followed) {
            EXPECT_EQ(error, (folder / "SKYHOP2.SCR").string() +
                                 " is a link of another user in a folder others can write: not followed, nothing saved")
                << c.label;
        }
    }
    fs::remove_all(dir);
}

TEST(DataFileSaving, StaleTemporariesOfOurNamingAreRemoved) {
    const fs::path dir = fresh_dir("stale");
    const std::string gone = "999999999";  // above any process number Linux hands out
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"SKYHOP.DEF.tmp-" + gone + "-1", true},
        {"SKYHOP1.SCR.tmp-" + gone + "-12", true},
        {"SKYHOP.DEF.tmp-" + alive + "-3", false},  // a save in progress
        {"SKYHOP.DEF.tmp", false},                  // not our naming
        {"SKYHOP.DEF.tmp-12a-1", false},
        {"SKYHOP.DEF.tmp-" + gone + "-", false},
        {".tmp-" + gone + "-1", false},
        {"SKYHOP.DEF", false},
        {"thesis.odt.tmp-" + gone + "-3", false},  // another program's, in the same naming
        {"SKYHOP.ATL.tmp-" + gone + "-2", false},  // a name this caller did not give
    };
    for (const Case& c : cases) write(dir / c.name, "x");
    fs::create_directory(dir / ("FOLDER.tmp-" + gone + "-1"));  // only files are removed
    EXPECT_EQ(remove_stale_temporaries(dir.string(), {"SKYHOP.DEF", "SKYHOP1.SCR", "FOLDER"}), 2);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / ("FOLDER.tmp-" + gone + "-1")));
    fs::remove_all(dir);
}

}  // namespace
