// Sea or land at a ground bounce: the one-degree mask of SEA-MAP.DAT as an immutable value, and the
// lookup the engine is given with each query (the mask, a caller's own rule, or one answer for the
// whole globe). Nothing here reads files or keeps state: the caller owns the mask and its loading.
//
// The mask's layout: 181 rows (latitude -90..90) of 26 words; column c (longitude c degrees WEST,
// 0..360, both ends Greenwich) is bit c mod 15 of word c / 15, so bit 15 of every word and all of
// word 25 stay 0. A set bit is sea.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/image_header.h"
#include "core/types.h"

constexpr int SEA_MASK_ROWS = 181;
constexpr int SEA_MASK_ROW_WORDS = 26;
constexpr int SEA_MASK_WORDS = SEA_MASK_ROWS * SEA_MASK_ROW_WORDS;  // 4706 words, 9412 bytes
using SeaMaskWords = std::array<std::uint16_t, SEA_MASK_WORDS>;

// The file image: the image files' header (core/image_header.h) with the data length 9412, then
// the words little-endian.
constexpr std::size_t SEA_MASK_DATA_BYTES = static_cast<std::size_t>(SEA_MASK_WORDS) * 2;
constexpr std::size_t SEA_MASK_FILE_BYTES = IMAGE_HEADER_BYTES + SEA_MASK_DATA_BYTES;  // 9419

struct SeaMask {
    SeaMaskWords words{};  // all land until filled
};

// The mask in a file's bytes. A wrong marker, a length word other than the mask's 9412 bytes or
// too few bytes leaves `mask` all land and says why in `fault`; bytes past the mask are ignored.
bool parse_sea_mask(std::span<const std::uint8_t> file_bytes, SeaMask& mask, std::string& fault);

// lat -90..90 (beyond reads the pole rows), lon WEST positive 0..360: each rounded to the whole
// degree, halves to even; a longitude off the mask after one turn's correction reads land.
bool is_sea(const SeaMask& mask, real lat_deg, real lon_west_deg);

using SeaRule = std::function<bool(real lat_deg, real lon_west_deg)>;

// What the engine asks at each bounce. A small value: it points at the caller's mask or rule,
// which must outlive the prediction and must not change during it. The default is land everywhere.
struct SeaLookup {
    const SeaRule* rule = nullptr;  // asked first when set
    const SeaMask* mask = nullptr;  // then the mask when set
    bool sea_everywhere = false;    // else one answer for every point
};
inline SeaLookup sea_lookup_of(const SeaMask& mask) { return {nullptr, &mask, false}; }
inline SeaLookup sea_lookup_of(const SeaRule& rule) { return {&rule, nullptr, false}; }
constexpr SeaLookup ALL_SEA{nullptr, nullptr, true};
constexpr SeaLookup ALL_LAND{};

bool is_sea(const SeaLookup& lookup, real lat_deg, real lon_west_deg);
