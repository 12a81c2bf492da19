// Palette pictures to PNG files through libpng, made in memory and saved through write_binary.
#include "platform/png_image.h"

#include <png.h>

#include "platform/files.h"

namespace platform {

namespace detail {
// The glyph tables generated from the console fonts (platform_fonts.cpp). Read here directly, not
// through the console's glyph(): the console's object brings the window's with it, and
// skyhop-predict, which draws pictures, must not link SDL.
extern const std::uint8_t FONT_8[256][8];
extern const std::uint8_t FONT_14[256][14];
extern const std::uint8_t FONT_16[256][16];
}  // namespace detail

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The encoding alone, apart from any C++ object with a destructor: libpng reports its failures
// by longjmp, which must not cross one.
bool encode_png(const PaletteImage& image, std::vector<std::uint8_t>& bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, append_bytes, nullptr);
    // A palette of 16 colours or fewer packs into 4 bits a pixel: the picture files stay small.
    const int depth = image.bit_depth != 0 ? image.bit_depth : image.palette.size() <= 16 ? 4 : 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    const int colours = static_cast<int>(image.palette.size());
    for (int i = 0; i < colours; ++i)
        palette[i] = {image.palette[static_cast<std::size_t>(i)][0], image.palette[static_cast<std::size_t>(i)][1],
                      image.palette[static_cast<std::size_t>(i)][2]};
    png_set_PLTE(png, info, palette, colours);
    png_write_info(png, info);
    if (depth == 4) png_set_packing(png);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An empty picture, a palette libpng cannot hold or a pixel count that does not match is no
// picture: refused before libpng sees it.
bool is_picture(const PaletteImage& image) {
    const bool depth_holds_palette =
        image.bit_depth == 0 || image.bit_depth == 8 || (image.bit_depth == 4 && image.palette.size() <= 16);
    return image.width > 0 && image.height > 0 && !image.palette.empty() && image.palette.size() <= 256 &&
           depth_holds_palette &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

}  // namespace

bool png_bytes(const PaletteImage& image, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    return is_picture(image) && encode_png(image, bytes);
}

bool write_png_image(const std::string& name, const PaletteImage& image, std::string& error) {
    if (!is_picture(image)) {
        error = name + ": not a picture";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!encode_png(image, bytes)) {
        error = name + ": the PNG could not be made";
        return false;
    }
    return write_binary(name, bytes, error);
}

const std::uint8_t* console_glyph(unsigned char code, int cell_height) {
    if (cell_height == 8) return detail::FONT_8[code];
    if (cell_height == 14) return detail::FONT_14[code];
    return detail::FONT_16[code];
}

}  // namespace platform
