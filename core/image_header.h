// The 7-byte header of the program's image files: SKYHOP1.SCR and SKYHOP2.SCR (the cached map
// halves) and SEA-MAP.DAT (the sea mask). Byte 0 is the marker 0xFD; bytes 1..4 are the segment
// and offset words of the memory the image was saved from; bytes 5..6 are the data length. Every
// word of these files is 16 bits, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

constexpr std::uint8_t IMAGE_FILE_MARKER = 0xFD;
constexpr std::size_t IMAGE_HEADER_BYTES = 7;

using ImageHeaderBytes = std::array<std::uint8_t, IMAGE_HEADER_BYTES>;

// The header of an image of `data_length` bytes. The address words are written as zeros: no load
// reads them, and zeros keep two builds of the same image byte-identical.
ImageHeaderBytes encode_image_header(std::uint16_t data_length);

// The data length a file's header gives; nothing when the file is shorter than a header or does
// not start with the marker. Whether the data that follows is as long is the caller's check.
std::optional<std::size_t> decode_image_header(std::span<const std::uint8_t> file_bytes);

// A 16-bit little-endian word at `bytes`, and a word put there.
inline std::uint16_t le_word_at(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline void put_le_word(std::uint8_t* bytes, std::uint16_t word) {
    bytes[0] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
}
