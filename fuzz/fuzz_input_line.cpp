// The line-input parser: a typed line (any bytes, up to the 255 characters the console takes)
// split into the asked items. First byte: how many items are asked (1..8, its low three bits) and
// which of them are texts (its high bits).
// requires: platform/text_format.cpp
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteTaker bytes{data, size};
    const std::uint8_t shape = bytes.byte();
    std::vector<platform::InputItem> items(1 + (shape & 7));
    for (std::size_t k = 0; k < items.size(); ++k) items[k].is_number = ((shape >> (3 + k % 5)) & 1) == 0;
    std::string_view line = bytes.rest();
    if (line.size() > 255) line = line.substr(0, 255);
    const std::vector<platform::InputItem> before = items;
    if (platform::parse_input_line(line, items)) {
        // A converted number is what the program goes on with: it must be a usable value.
        for (const auto& item : items)
            if (item.is_number && !std::isfinite(item.number)) __builtin_trap();
    }
    if (items.size() != before.size()) __builtin_trap();
    return 0;
}
