// Keyboard, function-key and timer events, and line input. Events are taken only at the safe
// points: the keyboard poll and the start of a one-key wait or a line input. A key typed into a
// line or a {WAIT} inside one may make the timer due; it then runs at the next safe point.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/internal.h"
#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/start.h"

namespace platform {

namespace detail {

Events& events() {
    static Events e;
    return e;
}

KeyQueue& key_queue() {
    static KeyQueue q;
    return q;
}

void update_timer() {
    Events& e = events();
    if (e.timer_seconds <= 0 || !e.timer_handler) return;
    const double now = clock_seconds();
    if (now < e.timer_next_due) return;
    // A due moment passed while disabled is dropped, not kept for later.
    if (e.timer_enabled) e.timer_pending = true;
    const double periods = std::floor((now - e.timer_next_due) / e.timer_seconds) + 1;
    e.timer_next_due += periods * e.timer_seconds;
}

void run_pending_timer() {
    Events& e = events();
    if (!e.timer_pending || !e.timer_enabled || e.in_handler) return;
    e.timer_pending = false;
    e.in_handler = true;
    e.timer_handler();
    e.in_handler = false;
}

namespace {

// A poll's sleep: at most a tenth of a second, and not past the moment the timer comes due.
int poll_sleep_ms() {
    constexpr int POLL_MS = 100;
    const Events& e = events();
    if (!e.timer_enabled || e.timer_seconds <= 0) return POLL_MS;
    const double to_due_ms = (e.timer_next_due - clock_seconds()) * 1000.0;
    if (!(to_due_ms < POLL_MS)) return POLL_MS;
    return to_due_ms < 1 ? 1 : static_cast<int>(to_due_ms) + 1;
}

// The next item of the program's script, reading more of it only when the buffer ends inside
// an item: a pipe's writer sees each key taken as soon as it arrives.
ScriptStep next_stream_item(ScriptStream& st, ScriptItem& item, std::string& error) {
    for (;;) {
        const ScriptStep step = next_script_item(st.buffer, st.pos, st.line, st.at_end, item, error);
        if (step != ScriptStep::MORE) return step;
        char chunk[4096];
        ssize_t n;
        do {
            n = ::read(st.fd, chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            error = std::string("cannot read the key script: ") + std::strerror(errno);
            return ScriptStep::ERROR;
        }
        if (n == 0) {
            st.at_end = true;
            continue;
        }
        st.bytes_read += static_cast<std::size_t>(n);
        if (st.bytes_read > MAX_SCRIPT_BYTES) {
            error = "the key script is longer than its limit of 16 MB";
            return ScriptStep::ERROR;
        }
        // What was taken is dropped, so the buffer never holds more than one item and one read.
        st.buffer.erase(0, st.pos);
        st.pos = 0;
        st.buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

int backend_key(bool wait, bool at_safe_point) {
    if (backend() == Backend::WINDOW) {
        // Only the start of a wait is a safe point: a timer that comes due while the operator
        // has not answered waits for the next one.
        for (bool first = true;; first = false) {
            update_timer();
            if (at_safe_point && first) run_pending_timer();
            window_present();
            // Nothing spins: a wait sleeps on the window's events until the next blink change (or a
            // second when nothing blinks; its timer may run only at its start). A poll sleeps the
            // same way, but no longer than the timer's due moment, so the menu's timed redraw is on
            // time.
            const int key = window_key(wait ? window_quiet_ms(1000) : window_quiet_ms(poll_sleep_ms()));
            if (key != KEY_NONE || !wait) return key;
        }
    }
    KeyQueue& q = key_queue();
    for (;;) {
        ScriptItem item;
        if (q.next < q.items.size()) {
            item = q.items[q.next++];
        } else if (q.stream.fd < 0) {
            end_program(0);  // the script is used up while the program wants a key: end as Quit does
        } else {
            std::string error;
            const ScriptStep step = next_stream_item(q.stream, item, error);
            if (step == ScriptStep::END) end_program(0);
            if (step == ScriptStep::ERROR) {
                std::fprintf(stderr, "skyhop: %s%s%s\n", q.stream.label.c_str(), q.stream.label.empty() ? "" : ": ",
                             error.c_str());
                end_program(2);
            }
        }
        if (item.kind == ScriptItem::SNAP) {
            std::string error;
            if (!write_snapshot(item.name, error)) std::fprintf(stderr, "skyhop: %s\n", error.c_str());
        } else if (item.kind == ScriptItem::WAIT) {
            advance_clock(item.seconds);
            update_timer();
            if (at_safe_point) run_pending_timer();
        } else {
            return item.key;
        }
    }
}

}  // namespace detail

using detail::events;

namespace {

enum class BracedItem { KNOWN, UNKNOWN, WAIT_OUT_OF_RANGE };

// What the text between a pair of braces names: a key, a snapshot or a wait. The name is read in
// any case; blanks around the argument are no part of it.
BracedItem name_braced_item(const std::string& body, ScriptItem& item) {
    const std::size_t blank = body.find(' ');
    std::string name = body.substr(0, blank);
    std::string arg = blank == std::string::npos ? "" : body.substr(blank + 1);
    while (!arg.empty() && arg.front() == ' ') arg.erase(arg.begin());
    while (!arg.empty() && arg.back() == ' ') arg.pop_back();
    for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool known = true;
    if (name.size() >= 2 && name[0] == 'F' && arg.empty()) {
        const std::string digits = name.substr(1);
        const bool numeric = digits.find_first_not_of("0123456789") == std::string::npos;
        const int n = numeric && digits.size() <= 2 ? std::stoi(digits) : 0;
        known = n >= 1 && n <= FUNCTION_KEY_COUNT;
        item.key = KEY_F1 + n - 1;
    } else if (name == "ENTER" && arg.empty()) {
        item.key = KEY_ENTER;
    } else if (name == "ESC" && arg.empty()) {
        item.key = KEY_ESC;
    } else if (name == "BS" && arg.empty()) {
        item.key = KEY_BACKSPACE;
    } else if (name == "SNAP" && !arg.empty() && arg.find('/') == std::string::npos) {
        item.kind = ScriptItem::SNAP;
        item.name = arg;
    } else if (name == "WAIT") {
        double s = -1;
        known = parse_number_text(arg, s) && !arg.empty();
        if (known && !(s >= 0 && s <= MAX_WAIT_SECONDS)) return BracedItem::WAIT_OUT_OF_RANGE;
        item.kind = ScriptItem::WAIT;
        item.seconds = s;
    } else {
        known = false;
    }
    return known ? BracedItem::KNOWN : BracedItem::UNKNOWN;
}

}  // namespace

ScriptStep next_script_item(std::string_view text, std::size_t& pos, int& line, bool at_end, ScriptItem& item,
                            std::string& error) {
    auto where = [&] { return "key script line " + std::to_string(line) + ": "; };
    while (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos >= text.size()) return at_end ? ScriptStep::END : ScriptStep::MORE;
    const char c = text[pos];
    item = ScriptItem{};
    if (c == '\n') {
        item.key = KEY_ENTER;
        ++pos;
        ++line;
        return ScriptStep::ITEM;
    }
    if (c != '{') {
        item.key = static_cast<unsigned char>(c);
        ++pos;
        return ScriptStep::ITEM;
    }
    if (pos + 1 >= text.size() && !at_end) return ScriptStep::MORE;
    if (pos + 1 < text.size() && text[pos + 1] == '{') {
        item.key = '{';
        pos += 2;
        return ScriptStep::ITEM;
    }
    // The closing brace must come within the item limit, so an endless line of text is refused
    // instead of being gathered.
    const std::string_view window = text.substr(pos, MAX_SCRIPT_ITEM_BYTES);
    const std::size_t close_at = window.find_first_of("}\n", 1);
    if (close_at == std::string_view::npos) {
        if (window.size() >= MAX_SCRIPT_ITEM_BYTES) {
            error = where() + "an item in braces longer than its limit of " + std::to_string(MAX_SCRIPT_ITEM_BYTES) +
                    " bytes";
            return ScriptStep::ERROR;
        }
        if (!at_end) return ScriptStep::MORE;
        error = where() + "unclosed {";
        return ScriptStep::ERROR;
    }
    if (window[close_at] != '}') {
        error = where() + "unclosed {";
        return ScriptStep::ERROR;
    }
    const std::string body(window.substr(1, close_at - 1));
    const BracedItem named = name_braced_item(body, item);
    if (named == BracedItem::WAIT_OUT_OF_RANGE) {
        error = where() + "{" + body + "}: a wait is 0 to 10000000 seconds (about 115 days)";
        return ScriptStep::ERROR;
    }
    if (named == BracedItem::UNKNOWN) {
        error = where() + "unknown {" + body + "}";
        return ScriptStep::ERROR;
    }
    pos += close_at + 1;
    return ScriptStep::ITEM;
}

bool parse_key_script(std::string_view text, std::vector<ScriptItem>& items, std::string& error) {
    items.clear();
    if (text.size() > MAX_SCRIPT_BYTES) {
        error = "the key script is longer than its limit of 16 MB";
        return false;
    }
    std::size_t pos = 0;
    int line = 1;
    for (;;) {
        ScriptItem item;
        const ScriptStep step = next_script_item(text, pos, line, true, item, error);
        if (step == ScriptStep::END) return true;
        if (step == ScriptStep::ERROR) return false;
        items.push_back(std::move(item));
    }
}

namespace {

// A script replaced by another: its file is closed (standard input stays open).
void drop_stream(detail::KeyQueue& q) {
    if (q.stream.fd > STDERR_FILENO) ::close(q.stream.fd);
    q.stream = detail::ScriptStream{};
}

}  // namespace

bool open_key_script(int fd, const std::string& label, std::string& error) {
    detail::KeyQueue& q = detail::key_queue();
    q.items.clear();
    q.next = 0;
    drop_stream(q);
    q.stream.fd = fd;
    q.stream.label = label;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    // A file can be checked whole before the program starts; a pipe only as it comes.
    if (static_cast<unsigned long long>(st.st_size) > MAX_SCRIPT_BYTES) {
        error = "the key script is longer than its limit of 16 MB";
        drop_stream(q);
        return false;
    }
    ScriptItem item;
    ScriptStep step;
    while ((step = detail::next_stream_item(q.stream, item, error)) == ScriptStep::ITEM) {
    }
    if (step == ScriptStep::END && ::lseek(fd, 0, SEEK_SET) != 0) {
        error = std::string("cannot read the key script again: ") + std::strerror(errno);
        step = ScriptStep::ERROR;
    }
    if (step != ScriptStep::END) {
        drop_stream(q);
        return false;
    }
    q.stream = detail::ScriptStream{};  // from the start again, the same descriptor
    q.stream.fd = fd;
    q.stream.label = label;
    return true;
}

bool set_key_script(std::string_view text, std::string& error) {
    std::vector<ScriptItem> items;
    if (!parse_key_script(text, items, error)) return false;
    detail::KeyQueue& q = detail::key_queue();
    q.items = std::move(items);
    q.next = 0;
    drop_stream(q);
    return true;
}

std::size_t keys_left() {
    const auto& q = detail::key_queue();
    return q.items.size() - q.next;
}

namespace {

// A key as the program takes it: disabled function keys are dropped wherever they are pressed.
bool dropped(int key) { return is_function_key(key) && !events().fkey_enabled[key - KEY_F1 + 1]; }

}  // namespace

int poll_key() {
    detail::update_timer();
    detail::run_pending_timer();
    const int key = detail::backend_key(false, true);
    return dropped(key) ? KEY_NONE : key;
}

int wait_key() {
    // A line the printer holds open is in the file while the program waits for the operator.
    detail::printer_flush();
    detail::update_timer();
    detail::run_pending_timer();
    bool at_start = true;
    for (;;) {
        const int key = detail::backend_key(true, at_start);
        at_start = false;
        if (key != KEY_NONE && !dropped(key)) return key;
    }
}

namespace {

// Reads one typed line with echo; Backspace takes back a character, Esc the whole line.
std::string read_line() {
    constexpr std::size_t MAX_LINE = 255;
    detail::Screen& s = detail::screen();
    std::string line;
    auto erase_one = [&] {
        line.pop_back();
        if (s.col > 1) {
            --s.col;
        } else if (s.row > 1) {
            --s.row;
            s.col = detail::TEXT_COLUMNS;
        }
        detail::set_cell(s.row, s.col, ' ');
    };
    s.line_input = true;
    for (;;) {
        const int key = detail::backend_key(true, false);
        if (key == KEY_ENTER) break;
        if (key == KEY_BACKSPACE) {
            if (!line.empty()) erase_one();
        } else if (key == KEY_ESC) {
            while (!line.empty()) erase_one();
        } else if (key >= 32 && key <= 255 && key != 127 && line.size() < MAX_LINE) {
            line += static_cast<char>(key);
            print(std::string(1, static_cast<char>(key)));
        }
    }
    s.line_input = false;
    print_line();
    return line;
}

}  // namespace

void input_items(std::string_view prompt, std::vector<InputItem>& items) {
    detail::update_timer();
    detail::run_pending_timer();
    for (;;) {
        print(prompt);
        print("? ");
        const std::string line = read_line();
        if (parse_input_line(line, items)) return;
        print_line("Redo from start");
    }
}

double input_number(std::string_view prompt) {
    std::vector<InputItem> items(1);
    input_items(prompt, items);
    return items[0].number;
}

std::string input_text(std::string_view prompt) {
    std::vector<InputItem> items(1);
    items[0].is_number = false;
    input_items(prompt, items);
    return items[0].text;
}

void enable_function_key(int n, bool on) {
    if (n < 1 || n > FUNCTION_KEY_COUNT) return;
    if (on && !events().fkey_enabled[n] && detail::backend() == detail::Backend::WINDOW) detail::window_take_events();
    events().fkey_enabled[n] = on;
}

void set_timer(int seconds, std::function<void()> handler) {
    detail::Events& e = events();
    if (seconds < 1 || seconds > 86400) {
        // Out of range: the timer is left unarmed rather than firing at a meaningless rate.
        e.timer_seconds = 0;
        e.timer_pending = false;
        return;
    }
    e.timer_seconds = seconds;
    e.timer_handler = std::move(handler);
    e.timer_pending = false;
    e.timer_next_due = detail::clock_seconds() + seconds;
}

void enable_timer(bool on) {
    detail::Events& e = events();
    e.timer_enabled = on;
    if (!on) e.timer_pending = false;
}

bool timer_enabled() { return events().timer_enabled; }

}  // namespace platform
