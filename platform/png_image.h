// Pictures the program writes as files: a palette image saved as PNG, and read-only access to the
// console's glyph tables so that a picture's text is set in the same font as the screen's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A palette-indexed picture: width * height indices, rows from the top, into at most 256 colours.
struct PaletteImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::array<std::uint8_t, 3>> palette;  // RGB
    // The bits a pixel takes in the file: 0 packs a palette of 16 colours or fewer into 4 and
    // writes a larger one in 8; 8 keeps a byte a pixel whatever the palette (as the screen's
    // snapshots are written).
    int bit_depth = 0;
};

// The PNG of the picture, written as every file is (a temporary name beside it, renamed), so a
// failed write leaves no partial file. False with error naming the file and why.
bool write_png_image(const std::string& name, const PaletteImage& image, std::string& error);
// The same PNG in memory, for a reply that is sent rather than saved: the one PNG encoder, which
// the screen's snapshots use too. False for an empty picture, a palette of more than 256 colours
// (or of more than 16 at 4 bits), a bit depth other than 0, 4 or 8 or a pixel count that does not
// match.
bool png_bytes(const PaletteImage& image, std::vector<std::uint8_t>& bytes);

// The 8-pixel rows of the console's glyph for a Latin-1 code, bit 7 leftmost; cell_height 8, 14
// or 16 (any other height gives the 16-row font).
const std::uint8_t* console_glyph(unsigned char code, int cell_height);

}  // namespace platform
