// The one JSON writer of skyhop-predict, its batch and skyhop serve: the string escaper, the number
// rule and objects built member by member.
//
// Strings: text that is well-formed UTF-8 is written as it stands; every byte that does not begin
// a well-formed UTF-8 sequence (a Latin-1 atlas name or batch file, a character cut short, an
// overlong form, a surrogate's encoding) is read as the Latin-1 character of that number,
// U+0080..U+00FF, and written in UTF-8. So any bytes give valid JSON, and no byte is lost.
// '"' and '\' are escaped, the controls below U+0020 written \u00XX.
//
// Numbers: printf's "%.*f" digits (core/fixed_text.h), a value that rounds to nothing without its
// sign, and null for a value that is not finite (JSON has no nan or inf).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the members of an object and the items of an array are set apart, and a name from its
// value: the server's replies are compact, skyhop-predict's outputs set apart by a blank.
struct JsonStyle {
    std::string_view between;
    std::string_view after_name;
};
inline constexpr JsonStyle JSON_COMPACT{",", ":"};
inline constexpr JsonStyle JSON_SPACED{", ", ": "};

void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);

// decimals is held to 0..6.
void append_json_number(std::string& out, double value, int decimals);
std::string json_number(double value, int decimals);

// One object, its members appended in order: JsonObject{}.string("kind", "call").number("lat",
// 40, 4).done() is {"kind":"call","lat":40.0000}. text is the object so far, without its closing
// brace, for a caller that appends members of its own.
struct JsonObject {
    std::string text = "{";
    JsonStyle style = JSON_COMPACT;
    std::string_view next_between;  // the next member's separator when set (line_break)

    JsonObject() = default;
    explicit JsonObject(JsonStyle object_style) : style(object_style) {}

    // The separator and the member's name: the value is the caller's to append to the text returned.
    std::string& name(std::string_view member);
    JsonObject& raw(std::string_view member, std::string_view json) {
        name(member) += json;
        return *this;
    }
    JsonObject& number(std::string_view member, double value, int decimals) {
        append_json_number(name(member), value, decimals);
        return *this;
    }
    JsonObject& whole(std::string_view member, long long value) {
        name(member) += std::to_string(value);
        return *this;
    }
    JsonObject& string(std::string_view member, std::string_view value) {
        append_json_string(name(member), value);
        return *this;
    }
    JsonObject& flag(std::string_view member, bool value) { return raw(member, value ? "true" : "false"); }
    // The next member set apart by `between` instead of the style's (",\n    ": on a line of its own).
    JsonObject& line_break(std::string_view between) {
        next_between = between;
        return *this;
    }
    std::string done() const { return text + "}"; }
    // The object closed at the end of out; text stays as it was.
    void append_to(std::string& out) const {
        out += text;
        out += '}';
    }
    // Empty again, keeping the text's room: an object written for every row or cell takes no
    // allocation after the first.
    void reset() {
        text.assign(1, '{');
        next_between = {};
    }
};

// The items, each already JSON, in brackets.
std::string json_array(const std::vector<std::string>& items, JsonStyle style = JSON_COMPACT);
