// The line-input parser: a typed line (any bytes, up to the 255 characters the console takes)
// split into the asked items. First byte: how many items are asked (1..8, its low three bits) and
// which of them are texts (its high bits). Second byte, when odd: the bytes are typed instead,
// through the console's line input with its echo, Backspace, Esc, line wrap and scrolling, from
// the cursor position of the next two bytes; "Redo from start" then asks again until a line of
// zeros is taken.
// requires: platform/text_format.cpp platform/key_script.h
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/screen.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteTaker bytes{data, size};
    const std::uint8_t shape = bytes.byte();
    const std::uint8_t mode = bytes.byte();
    std::vector<platform::InputItem> items(1 + (shape & 7));
    for (std::size_t k = 0; k < items.size(); ++k) items[k].is_number = ((shape >> (3 + k % 5)) & 1) == 0;
    const std::vector<platform::InputItem> before = items;
    if (mode & 1) {
        const int row = 1 + bytes.byte() % platform::text_rows(), col = 1 + bytes.byte() % 80;
        std::string script;
        for (char c : bytes.rest()) {
            if (c == '{') script += '{';  // a typed brace, not a named key
            script += c;
        }
        script += "\n";
        for (std::size_t k = 0; k < items.size(); ++k) script += k == 0 ? "0" : ",0";
        script += "\n";
        std::string error;
        if (!platform::set_key_script(script, error)) __builtin_trap();
        platform::locate(row, col);
        platform::input_items("Prompt", items);
    } else {
        std::string_view line = bytes.rest();
        if (line.size() > 255) line = line.substr(0, 255);
        (void)platform::parse_input_line(line, items);
    }
    // A converted number is what the program goes on with: it must be a usable value.
    for (const auto& item : items)
        if (item.is_number && !std::isfinite(item.number)) __builtin_trap();
    if (items.size() != before.size()) __builtin_trap();
    return 0;
}
