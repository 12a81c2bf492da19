// The sea mask as a value: parsing a file's bytes (sound, or refused with a reason and every point
// land) and the lookup forms the engine is given (mask, a caller's rule, one answer everywhere).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image_header.h"
#include "engine/sea_lookup.h"

namespace {

// The file image of a mask whose only sea is longitude 30 W on the equator (row 90, word 2, bit 0).
std::vector<std::uint8_t> one_sea_cell_file() {
    std::vector<std::uint8_t> bytes(IMAGE_HEADER_BYTES + SEA_MASK_DATA_BYTES, 0);
    bytes[0] = 0xFD;
    bytes[5] = SEA_MASK_DATA_BYTES & 0xFF;
    bytes[6] = SEA_MASK_DATA_BYTES >> 8;
    bytes[IMAGE_HEADER_BYTES + 2 * (std::size_t{90} * SEA_MASK_ROW_WORDS + 2)] = 1;
    return bytes;
}

TEST(SeaMaskParse, SoundOrRefusedAllLand) {
    struct Case {
        const char* label;
        void (*damage)(std::vector<std::uint8_t>&);
        bool sound;
    };
    const Case cases[] = {
        {"sound", [](std::vector<std::uint8_t>&) {}, true},
        {"bytes past the mask are ignored", [](std::vector<std::uint8_t>& b) { b.push_back(0xFF); }, true},
        {"wrong marker", [](std::vector<std::uint8_t>& b) { b[0] = 0xFE; }, false},
        {"length word 9411", [](std::vector<std::uint8_t>& b) { b[5] = 0xC3; }, false},
        {"one byte short", [](std::vector<std::uint8_t>& b) { b.pop_back(); }, false},
        {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); }, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = one_sea_cell_file();
        c.damage(bytes);
        SeaMask mask;
        mask.words.fill(0xFFFF);  // a mask left over from an earlier file
        std::string fault = "stale";
        EXPECT_EQ(parse_sea_mask(bytes, mask, fault), c.sound) << c.label;
        EXPECT_EQ(fault.empty(), c.sound) << c.label << ": " << fault;
        EXPECT_EQ(is_sea(mask, 0, 30), c.sound) << c.label;
        EXPECT_FALSE(is_sea(mask, 0, 31)) << c.label;
    }
}

TEST(SeaLookupForms, RuleThenMaskThenOneAnswer) {
    SeaMask mask;
    std::string fault;
    ASSERT_TRUE(parse_sea_mask(one_sea_cell_file(), mask, fault)) << fault;
    const SeaRule north_is_sea = [](real lat, real) { return lat > 0; };
    const SeaRule no_rule;
    struct Case {
        const char* label;
        SeaLookup lookup;
        real lat, lon_w;
        bool sea;
    };
    const Case cases[] = {
        {"mask, sea cell", sea_lookup_of(mask), 0, 30, true},
        {"mask, land cell", sea_lookup_of(mask), 10, 30, false},
        {"rule", sea_lookup_of(north_is_sea), 10, 30, true},
        {"rule asked before the mask", {&north_is_sea, &mask, false}, 0, 30, false},
        {"all sea", ALL_SEA, -45, 200, true},
        {"all land", ALL_LAND, 0, 30, false},
        {"an empty rule falls through", {&no_rule, nullptr, true}, 0, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_sea(c.lookup, c.lat, c.lon_w), c.sea) << c.label;
}

}  // namespace
