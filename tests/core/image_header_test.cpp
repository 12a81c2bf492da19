// The image files' 7-byte header as bytes: what the map cache and the sea mask write, and which
// files a load refuses before it looks at the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/image_header.h"

namespace {

TEST(ImageHeader, WrittenBytes) {
    struct Case {
        std::uint16_t length;
        ImageHeaderBytes bytes;
        const char* label;
    };
    const Case cases[] = {
        {65000, {0xFD, 0, 0, 0, 0, 0xE8, 0xFD}, "a map half"},
        {9412, {0xFD, 0, 0, 0, 0, 0xC4, 0x24}, "the sea mask"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode_image_header(c.length), c.bytes) << c.label;
}

TEST(ImageHeader, ReadLength) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<std::size_t> length;
        const char* label;
    };
    const Case cases[] = {
        {{0xFD, 0, 0, 0, 0, 0xE8, 0xFD}, 65000, "header alone: the data is the caller's check"},
        {{0xFD, 0x12, 0x34, 0x56, 0x78, 0xC4, 0x24, 1, 2}, 9412, "address words ignored, data after"},
        {{0xFE, 0, 0, 0, 0, 0xE8, 0xFD}, std::nullopt, "no marker"},
        {{0xFD, 0, 0, 0, 0, 0xE8}, std::nullopt, "shorter than a header"},
        {{}, std::nullopt, "empty file"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_image_header(c.bytes), c.length) << c.label;
}

}  // namespace
