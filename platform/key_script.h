// The headless key script: each character is a key as typed, a newline is Enter, and braces name
// the keys and actions a file cannot hold as plain characters ({F1}..{F10}, {ENTER}, {ESC}, {BS},
// {SNAP name}, {WAIT s}, "{{" for a brace). Kept apart so its parser can be tested alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptItem {
    enum Kind { KEY, SNAP, WAIT } kind = KEY;
    int key = 0;
    std::string name;      // SNAP: the file name without extension
    double seconds = 0;    // WAIT
};

// False with a message naming the bad {NAME} and its line.
bool parse_key_script(std::string_view text, std::vector<ScriptItem>& items, std::string& error);

// Tests and tools: replace the pending keys with those of a script (headless backend).
bool set_key_script(std::string_view text, std::string& error);
// Keys still waiting in the script.
std::size_t keys_left();

// Tests: the clock the headless backend starts from, "MM-DD-YYYY HH:MM:SS"; false when malformed.
bool set_clock(std::string_view text);
// Tests: the printer file name (the printer appends to it from now on).
void set_printer_file(const std::string& name);
// Writes name.png and name.txt of the current screen, as {SNAP name} does.
bool snapshot(const std::string& name, std::string& error);
// The text grid as the snapshot's .txt holds it: one line per row, trailing blanks trimmed.
std::string text_grid();

}  // namespace platform
