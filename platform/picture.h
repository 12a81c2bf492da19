// Picture printing, the one form the screen, the printer and the reports format numbers and
// texts by; pure text work, with no screen behind it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Picture printing. A run of '#' (with at most one '.') is a number field; "\  \" is a text field
// as wide as its backslashes and blanks; '&' prints a whole text; everything else is literal.
struct PictureArg {
    bool is_text = false;
    double number = 0;
    std::string text;
    PictureArg(double n) : number(n) {}                               // NOLINT: implicit on purpose
    PictureArg(float n) : number(n) {}                                // NOLINT
    PictureArg(int n) : number(n) {}                                  // NOLINT
    PictureArg(const char* t) : is_text(true), text(t) {}             // NOLINT
    PictureArg(std::string t) : is_text(true), text(std::move(t)) {}  // NOLINT
};
std::string format_picture(std::string_view picture, const std::vector<PictureArg>& args);

}  // namespace platform
