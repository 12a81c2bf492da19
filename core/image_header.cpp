// The image files' header, written and read as plain bytes.
#include "core/image_header.h"

namespace {
constexpr std::size_t LENGTH_AT = 5;  // after the marker and the two address words
}  // namespace

ImageHeaderBytes encode_image_header(std::uint16_t data_length) {
    ImageHeaderBytes header{};
    header[0] = IMAGE_FILE_MARKER;
    put_le_word(header.data() + LENGTH_AT, data_length);
    return header;
}

std::optional<std::size_t> decode_image_header(std::span<const std::uint8_t> file_bytes) {
    if (file_bytes.size() < IMAGE_HEADER_BYTES || file_bytes[0] != IMAGE_FILE_MARKER) return std::nullopt;
    return le_word_at(file_bytes.data() + LENGTH_AT);
}
