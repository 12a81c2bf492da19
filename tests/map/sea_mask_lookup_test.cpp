// The sea lookup against a mask file built here: column and row rounding, the one longitude
// correction, and missing or damaged files read as land.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "map/sea_mask.h"

namespace {

// Columns 0 to 360 at 15 to a word end in word 24, so the 26th word of a row stays zero.
constexpr int ROW_WORDS = 26;

// An all-land mask in memory that a test marks with sea and then writes out, whole or damaged.
struct MaskFile {
    std::vector<std::uint16_t> words = std::vector<std::uint16_t>(std::size_t{181} * ROW_WORDS, 0);
    // Nothing is range-checked: a row must be 0 to 180, and a column of 390 or more would spill
    // into the next row. Bit 15 is never set; column 359 is word 23, bit 14.
    void set(int column, int row) { words[row * ROW_WORDS + column / 15] |= 1u << (column % 15); }
    // The extra arguments damage the file, never the words in memory, so one mask can be written
    // several times. A keep of 0 means the whole file.
    std::string write(const std::string& name, std::uint8_t marker = 0xFD, int length = 9412, size_t keep = 0) const {
        // The length goes low byte first and counts only the mask: 181 rows x 26 words x 2 bytes =
        // 9412, or 0xC4, 0x24.
        std::vector<std::uint8_t> bytes = {
            marker, 0, 0xA0, 0, 0, static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
        for (std::uint16_t w : words) {
            bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        // The count includes the 7 header bytes. Row 90 occupies bytes 4687 to 4738, so a cut at
        // 5000 leaves it intact.
        if (keep) bytes.resize(keep);
        const std::string path = std::string(SKYHOP_BINARY_DIR) + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST(SeaMaskLookup, ColumnsAndRows) {
    MaskFile mask;
    mask.set(360, 90);  // Greenwich, the column kept at both ends
    mask.set(359, 90);
    mask.set(2, 90);
    mask.set(30, 90);    // word 2, bit 0
    mask.set(340, 90);   // 20 east: word 22, bit 10
    mask.set(100, 180);  // the north pole row
    mask.set(100, 0);    // the south pole row
    const ProgramSea sea(mask.write("sea_mask_columns.dat"));
    struct Case {
        real lat, lon_w;
        bool sea;
        const char* label;
    };
    // Columns count degrees west and rows are latitude plus 90, so 89.6 rounds to 90 and reads row
    // 180.
    const Case cases[] = {
        {0, 359.6f, true, "359.6 rounds to column 360"},
        {0, -0.6f, true, "-0.6 rounds to -1, column 359"},
        {0, 0.5f, false, "0.5 rounds to column 0"},
        {0, 1.5f, true, "1.5 rounds to column 2"},
        {0, 30, true, "30 west"},
        {0, 340, true, "20 east"},
        {0, 341, false, "21 east is land"},
        {89.6f, 100, true, "89.6 reads the top row"},
        {-95, 100, true, "beyond the south pole reads row 0"},
        {0, 725, false, "725 corrected once to 365: off the mask, land"},
        {0, -400, false, "-400 corrected once to -40: off the mask, land"},
    };
    for (const auto& c : cases) EXPECT_EQ(is_sea(sea.lookup(), c.lat, c.lon_w), c.sea) << c.label;
}

TEST(SeaMaskLookup, MissingOrDamagedFileIsAllLand) {
    MaskFile mask;
    // The whole equator is sea, so a land answer below can only come from the file being refused.
    for (int c = 0; c <= 360; ++c) mask.set(c, 90);
    struct Case {
        std::string path;
        const char* label;
    };
    const Case cases[] = {
        {std::string(SKYHOP_BINARY_DIR) + "/no-such-sea-map.dat", "missing"},
        {mask.write("sea_mask_marker.dat", 0xFE), "wrong marker"},
        {mask.write("sea_mask_length.dat", 0xFD, 20000), "length word beyond the mask"},
        {mask.write("sea_mask_short.dat", 0xFD, 9412, 5000), "cut short"},
    };
    for (const auto& c : cases) {
        const ProgramSea sea(c.path);
        // Capture begins after construction, so the message has to come from a lookup.
        testing::internal::CaptureStderr();
        const bool first = is_sea(sea.lookup(), 0, 10);
        const bool second = is_sea(sea.lookup(), 0, 20);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(first) << c.label;
        EXPECT_FALSE(second) << c.label;
        EXPECT_NE(said.find("land"), std::string::npos) << c.label;
        // The first newline must be the last character, which allows one line for two lookups.
        // Empty output would also pass here, so the check for "land" is needed too.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << c.label << ": said once";
    }
    // The same mask undamaged reads as sea, which ties the land answers to the damage.
    const ProgramSea sound(mask.write("sea_mask_sound.dat"));
    EXPECT_TRUE(is_sea(sound.lookup(), 0, 10));
}

TEST(SeaMaskLookup, InjectedAnswerWins) {
    // A caller's own answer stands in for the program's mask: the file is never read.
    const ProgramSea unread(std::string(SKYHOP_BINARY_DIR) + "/no-such-sea-map.dat");
    const SeaRule answer = [](real lat, real) { return lat > 0; };
    const SeaLookup sea = sea_lookup_of(answer);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(is_sea(sea, 10, 10));
    EXPECT_FALSE(is_sea(sea, -10, 10));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Asked only after the capture has ended, because a missing file makes this lookup write to
    // stderr.
    EXPECT_TRUE(is_sea(unread.lookup(), 0, 0) == false);
}

}  // namespace
