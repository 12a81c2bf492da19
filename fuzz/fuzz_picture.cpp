// The picture formatter and the plain number form: any picture with any mix of number and text
// arguments (too few, too many, NaN, huge, negative zero) must format without a fault.
// Input: the picture, a NUL, then the arguments: a kind byte each (odd: a text whose length is
// the next byte mod 64, even: the next 8 bytes as a double).
// requires: platform/text_format.cpp core/number_text.cpp
#include <cstring>

#include "core/number_text.h"
#include "fuzz/fuzz_support.h"
#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view picture = input.substr(0, nul);
    fuzz::ByteTaker bytes{data, size};
    if (nul != std::string_view::npos) {
        bytes.data += nul + 1;
        bytes.size -= nul + 1;
    } else {
        bytes.size = 0;
    }
    std::vector<platform::PictureArg> args;
    while (bytes.size > 0 && args.size() < 16) {
        if (bytes.byte() & 1) {
            const std::size_t n = std::min<std::size_t>(bytes.byte() % 64, bytes.size);
            args.emplace_back(std::string(bytes.rest().substr(0, n)));
            bytes.data += n;
            bytes.size -= n;
        } else {
            double value = 0;
            const std::size_t n = std::min(sizeof value, bytes.size);
            std::memcpy(&value, bytes.data, n);
            bytes.data += n;
            bytes.size -= n;
            args.emplace_back(value);
            // The plain number form of the same value as the float the program holds.
            const std::string plain = number_text(static_cast<float>(value));
            if (plain.empty()) __builtin_trap();
        }
    }
    const std::string out = platform::format_picture(picture, args);
    // Every character of the picture prints as itself or is replaced by a field; nothing repeats
    // without bound.
    if (out.size() > 64 * (picture.size() + 1) + 400 * (args.size() + 1)) __builtin_trap();
    return 0;
}
