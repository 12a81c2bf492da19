// The CCIR maps' folder search: the order of the places (--ccir, $SKYHOP_CCIR, the data folders'
// ccir/, a VOACAP installation's coeffs), the first that holds fof2CCIR.asc, the guarded reads and
// the one message when none does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/ccir_files.h"

namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_ccir_files_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(CcirFiles, TheOrderOfThePlaces) {
    platform::DataPlaces places;
    places.xdg_data_home = "/x/data";
    places.home = "/home/op";
    places.install_data_dir = "/usr/local/share/skyhop";
    struct Case {
        const char* label;
        std::string explicit_dir, env_dir;
        Folders expected;
    };
    const Folders rest = {"ccir",
                          "/x/data/skyhop/ccir",
                          "/usr/local/share/skyhop/ccir",
                          "/home/op/itshfbc/coeffs",
                          "/usr/local/share/voacapl/itshfbc/coeffs",
                          "/usr/share/voacapl/itshfbc/coeffs"};
    auto with = [&](Folders first) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    const Case cases[] = {
        {"neither given", "", "", rest},
        {"--ccir first, then $SKYHOP_CCIR", "/my/maps/", "/env/maps", with({"/my/maps/", "/env/maps"})},
        {"the same folder once", "/env/maps", "/env/../env/maps", with({"/env/maps"})},
        {"the per-user folder given: first, and once",
         "/x/data/skyhop/ccir",
         "",
         {"/x/data/skyhop/ccir", "ccir", "/usr/local/share/skyhop/ccir", "/home/op/itshfbc/coeffs",
          "/usr/local/share/voacapl/itshfbc/coeffs", "/usr/share/voacapl/itshfbc/coeffs"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ccir_folders(c.explicit_dir, c.env_dir, places), c.expected) << c.label;
}

TEST(CcirFiles, TheFirstFolderHoldingTheFilesAndTheMessageWhenNone) {
    const fs::path root = scratch("find");
    const fs::path empty = root / "empty", folder_only = root / "folder", maps = root / "maps";
    fs::create_directories(empty);
    fs::create_directories(folder_only / platform::CCIR_FOF2_FILE);  // a folder of that name is no file
    fs::create_directories(maps);
    std::ofstream(maps / platform::CCIR_FOF2_FILE) << "title\n";
    const Folders folders = {empty.string(), folder_only.string(), maps.string()};
    const platform::CcirSearch found = platform::find_ccir_dir(folders);
    EXPECT_EQ(found.found, maps.string());
    EXPECT_EQ(found.searched, folders);

    const platform::CcirSearch none = platform::find_ccir_dir(Folders{empty.string(), folder_only.string()});
    EXPECT_TRUE(none.found.empty());
    const std::string message = platform::ccir_not_found_message(none);
    EXPECT_NE(message.find(empty.string() + ", " + folder_only.string()), std::string::npos) << message;
    EXPECT_NE(message.find("skyhop-predict --get-ccir"), std::string::npos) << message;

    // Reading: the first file missing is named (here the month files are not there).
    platform::CcirTexts texts;
    std::string error;
    EXPECT_FALSE(platform::read_ccir_files(maps.string(), texts, error));
    EXPECT_NE(error.find("coeff01.asc: cannot be read"), std::string::npos) << error;
    fs::remove_all(root);
}

}  // namespace
