// The headless key-script parser: any text, braces unbalanced, names unknown, {WAIT} with any
// number, {SNAP} with any name.
// requires: platform/key_script.h
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::ScriptItem> items;
    std::string error;
    if (platform::parse_key_script(text, items, error)) {
        for (const auto& item : items) {
            // The clock only moves forward, by a finite amount.
            if (item.kind == platform::ScriptItem::WAIT && !(std::isfinite(item.seconds) && item.seconds >= 0))
                __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always names what is wrong
    }
    return 0;
}
