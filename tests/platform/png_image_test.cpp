// The one PNG encoder: the bits a pixel takes for each palette and depth asked for, and the
// pictures it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/png_image.h"

namespace {

using platform::PaletteImage;

PaletteImage picture(int colours, int bit_depth) {
    PaletteImage image;
    image.width = 5;
    image.height = 3;
    image.bit_depth = bit_depth;
    for (int i = 0; i < colours; ++i)
        image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i), 0});
    for (int i = 0; i < image.width * image.height; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i % colours));
    return image;
}

struct DepthRow {
    int colours, asked, written;  // written 0: refused
};
// Byte 24 of a PNG is the header's bit depth (signature 8, chunk length and type 8, width and
// height 8).
const DepthRow DEPTH_ROWS[] = {
    {2, 0, 4},  {16, 0, 4}, {17, 0, 8}, {256, 0, 8}, {16, 8, 8},  {2, 8, 8},
    {16, 4, 4}, {17, 4, 0}, {16, 2, 0}, {16, 16, 0}, {257, 0, 0}, {257, 8, 0},
};

TEST(PngImage, BitDepthOfEachPaletteAndAsk) {
    for (const DepthRow& row : DEPTH_ROWS) {
        std::vector<std::uint8_t> bytes;
        const bool made = platform::png_bytes(picture(row.colours, row.asked), bytes);
        ASSERT_EQ(made, row.written != 0) << row.colours << " colours at " << row.asked;
        if (!made) continue;
        ASSERT_GT(bytes.size(), 25u);
        EXPECT_EQ(bytes[24], row.written) << row.colours << " colours at " << row.asked;
        EXPECT_EQ(bytes[25], 3) << "a palette picture";
    }
}

TEST(PngImage, RefusesAPictureWithoutItsPixels) {
    std::vector<std::uint8_t> bytes;
    PaletteImage short_one = picture(4, 0);
    short_one.pixels.pop_back();
    EXPECT_FALSE(platform::png_bytes(short_one, bytes));
    EXPECT_TRUE(bytes.empty());
    PaletteImage empty = picture(4, 0);
    empty.width = 0;
    empty.pixels.clear();
    EXPECT_FALSE(platform::png_bytes(empty, bytes));
}

}  // namespace
