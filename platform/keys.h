// The keyboard and its events: keys, function keys and the timer, and line input (the typed line
// split into items, a pure parse of its own for the tests).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum Key : int {
    KEY_NONE = 0,
    KEY_ENTER = 13,
    KEY_ESC = 27,
    KEY_BACKSPACE = 8,
    KEY_F1 = 0x1001,  // KEY_F1 + n - 1 for Fn, n = 1..12
    KEY_F10 = 0x100A,
    KEY_F12 = 0x100C,
};
constexpr int FUNCTION_KEY_COUNT = 12;
inline bool is_function_key(int key) { return key >= KEY_F1 && key <= KEY_F12; }

// Keyboard poll without waiting: a safe point. Pending timer events run first; an enabled
// function key is returned as KEY_F1..KEY_F12; a disabled one is dropped. KEY_NONE when idle (the
// window backend blocks briefly on events rather than spinning).
int poll_key();
// Waits for one key, not echoed. The timer may run once at its start, never inside.
int wait_key();

// Line input: prints the prompt, then "? ", reads a line, splits it at commas into the items and
// converts the numbers; a non-number or a wrong count gets "Redo from start" and the prompt again.
struct InputItem {
    bool is_number = true;
    double number = 0;
    std::string text;
};
void input_items(std::string_view prompt, std::vector<InputItem>& items);
double input_number(std::string_view prompt);     // one numeric item; an empty line reads as 0
std::string input_text(std::string_view prompt);  // one text item
// Pure parse of one typed line into items (used by input_items and its tests).
bool parse_input_line(std::string_view line, std::vector<InputItem>& items);

void enable_function_key(int n, bool on);                    // n = 1..12
void set_timer(int seconds, std::function<void()> handler);  // arms; 1..86 400 seconds
void enable_timer(bool on);
bool timer_enabled();

}  // namespace platform
