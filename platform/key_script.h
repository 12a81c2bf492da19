// The headless key script: each character is a key as typed, a newline is Enter, and braces name
// the keys and actions a file cannot hold as plain characters ({F1}..{F12}, {ENTER}, {ESC}, {BS},
// {SNAP name}, {WAIT s}, "{{" for a brace). The script is read as the program takes its keys, so a
// pipe can drive the program key by key. Kept apart so its parser can be tested alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptItem {
    enum Kind { KEY, SNAP, WAIT } kind = KEY;
    int key = 0;
    std::string name;    // SNAP: the file name without extension
    double seconds = 0;  // WAIT
};

// The limits of a script: an item in braces, the whole script, and one {WAIT}.
constexpr std::size_t MAX_SCRIPT_ITEM_BYTES = 4096;
constexpr std::size_t MAX_SCRIPT_BYTES = std::size_t{16} << 20;
constexpr double MAX_WAIT_SECONDS = 10'000'000;  // about 115 days

enum class ScriptStep { ITEM, END, MORE, ERROR };
// Takes the next item of text from pos, counting line ends in line. With at_end false a text that
// stops inside an item gives MORE, and pos and line stay where they were; with at_end true it is
// an error. ERROR comes with a message naming the line.
ScriptStep next_script_item(std::string_view text, std::size_t& pos, int& line, bool at_end, ScriptItem& item,
                            std::string& error);

// The whole text at once. False with a message naming the bad {NAME} and its line.
bool parse_key_script(std::string_view text, std::vector<ScriptItem>& items, std::string& error);

// The program's script from an open file descriptor, read as its keys are taken. A regular file is
// checked whole first (and refused above the size limit), so a bad item ends the run before it
// starts; from a pipe or a terminal a bad item ends the run with status 2 when it is reached.
// label names the script in messages ("" for standard input). False with a message.
bool open_key_script(int fd, const std::string& label, std::string& error);

// Tests and tools: replace the pending keys with those of a script (headless backend).
bool set_key_script(std::string_view text, std::string& error);
// Keys still waiting in a script given by set_key_script.
std::size_t keys_left();

// Tests: the UTC moment the clock starts from, "MM-DD-YYYY HH:MM:SS"; false when malformed.
bool set_clock(std::string_view text);
// Tests: the printer file name (the printer appends to it from now on).
void set_printer_file(const std::string& name);
// Writes name.png and name.txt of the current screen, as {SNAP name} does.
bool snapshot(const std::string& name, std::string& error);
// The text grid as the snapshot's .txt holds it: one line per row, trailing blanks trimmed.
std::string text_grid();

}  // namespace platform
