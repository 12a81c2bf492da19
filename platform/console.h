// The text console: the 80-column grid over the graphics screen (or as a text mode of its own),
// keyboard with function-key and timer events, the line printer, the clock and the data files.
// This header is the contract every subsystem codes against; only platform/ touches the OS or SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- start-up and end -------------------------------------------------------------------------
// Parses the platform's own options (--headless, --keys FILE, --clock "MM-DD-YYYY HH:MM:SS" in UTC,
// --printer FILE, --help, --version) and opens the display. Returns false with exit_status set when
// the program must end at once (help printed, bad option, no display).
bool start(int argc, char** argv, int& exit_status);
// The folder the command line was typed in, set before the program moves into its working folder:
// the relative names of --keys, --printer and the key script's snapshots are taken from there.
// Unset (tests that drive the platform in-process), names stay relative to the current folder.
void set_command_folder(const std::string& folder);
// A name from the command line or the key script, made absolute against the command folder.
std::string from_command_folder(const std::string& name);
// Ends the program as Quit does: flushes the printer file, closes the window, exits with status.
[[noreturn]] void end_program(int status);
// An untrapped run-time error: prints a message naming it and ends the program.
[[noreturn]] void fatal_error(std::string_view what);

// ---- screen -----------------------------------------------------------------------------------
int text_rows();                // 25 or 30 (25 in text mode)
void locate(int row, int col);  // rows and columns from 1
void hide_cursor(bool hidden);
int cursor_row();
int cursor_col();
// Raw colours: foreground 0..15, 16..31 blinking; background 0..15. The shell's set_colour applies
// the per-mode rule on top of this.
void colour(int foreground, int background);
int foreground();
int background();
void cls();                         // the graphics viewport while one is set, else everything
void full_clear();                  // text and graphics, viewport ignored
void print(std::string_view text);  // no line end
void print_line(std::string_view text = "");
void print_number(float value);   // number_text (core/number_text.h) and one blank (a printed item), no line end
void next_zone();                 // a comma between printed items: next 14-column zone
char char_at(int row, int col);   // shadow grid, for tests and snapshots
int colour_at(int row, int col);  // foreground of a cell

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
void print_using(std::string_view picture, const std::vector<PictureArg>& args, bool line_end = true);

// ---- keyboard and events ----------------------------------------------------------------------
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

// ---- printer ----------------------------------------------------------------------------------
void printer_print(std::string_view text);  // no line end
void printer_print_line(std::string_view text = "");
void printer_print_using(std::string_view picture, const std::vector<PictureArg>& args, bool line_end = true);
void printer_tab(int column);            // new line first when already past it
void printer_set_width(int columns);     // 80 or 128; longer lines wrap
void printer_form_feed();                // character 12
void printer_print_number(float value);  // plain number form and one blank, no line end
const std::string& printer_file_name();
// Whether printing since a mark was lost (the file could not be opened or written), and why in a
// few words ("no folder", "disk full"): the report says so instead of "Printed to".
using PrinterMark = unsigned long;
PrinterMark printer_mark();
bool printer_failed_since(PrinterMark mark, std::string& why);

// ---- clock ------------------------------------------------------------------------------------
// The clock keeps UTC (the system's, or the moment --clock set); the home station's time is the
// program's to derive from it.
double clock_utc_seconds();  // since 1970-01-01 00:00 UTC

std::string clock_date();    // mm-dd-yyyy, UTC
std::string clock_time();    // hh:mm:ss, UTC
void short_wait_ms(int ms);  // a real (headless: skipped) pause that lets events in

// ---- files --------------------------------------------------------------------------------------
// Only regular files are read, each within the size its format can hold: above it the file is
// refused whole, with a message that names the limit.
constexpr std::size_t TEXT_FILE_MAX_BYTES = std::size_t{1} << 20;  // SKYHOP.DEF, SKYHOP.ATL, PREFIX.ATL

// What opening a data file for reading finds: MISSING (no such file or folder on its path),
// UNREADABLE (it is there but the open fails; why holds the system's reason, "Permission
// denied"), NOT_REGULAR (a folder, FIFO or device in its place; why says which). The open never
// waits, not even on a FIFO, and the file is closed at once.
enum class FileState { OK, MISSING, UNREADABLE, NOT_REGULAR };
FileState file_state(const std::string& name, std::string& why);
bool file_can_open(const std::string& name);  // file_state is OK

// Sequential reading: items separated by commas or line ends, numbers also by blanks, texts
// optionally quoted, leading blanks skipped.
struct SeqReader {
    std::string data;
    std::size_t pos = 0;
    bool ok = false;
    std::string error;  // why the open failed, naming the file ("SKYHOP.ATL not found")
};
bool seq_open(SeqReader& file, const std::string& name, std::size_t max_bytes = TEXT_FILE_MAX_BYTES);
void seq_from_text(SeqReader& file, std::string text);
bool seq_eof(const SeqReader& file);                  // nothing but blanks and line ends left
bool seq_read_number(SeqReader& file, float& value);  // false when absent or not a number
bool seq_read_text(SeqReader& file, std::string& value);

// Sequential writing in the console's number form and print zones, CR LF line ends.
struct SeqWriter {
    std::string data;
    std::size_t line_start = 0;
};
void seq_write_text(SeqWriter& file, std::string_view text);
void seq_write_number(SeqWriter& file, float value);  // sign position, digits, trailing blank
void seq_next_zone(SeqWriter& file);
void seq_end_line(SeqWriter& file);
// Writes to a temporary name beside the file (NAME.tmp-PID-N), synced, and renames it over the
// file; a symbolic link is written through to its target, a file with more than one hard link is
// overwritten in place once the temporary copy is whole, and the mode and (where permitted) the
// owner are kept. A folder, FIFO or device in the file's place is not replaced: the save fails.
bool seq_save(const SeqWriter& file, const std::string& name, std::string& error);

// Random access with 6-byte records.
struct RecordFile {
    std::vector<std::uint8_t> data;
    bool ok = false;
    std::string error;  // why the open failed, naming the file
};
bool record_open(RecordFile& file, const std::string& name, std::size_t max_bytes);
long record_file_length(const RecordFile& file);
// Record n counted from 1; false past the end (a trailing partial record is not a record).
bool record_read(const RecordFile& file, long n, std::uint8_t (&bytes)[6]);

// Whole binary files (cache and mask images), written as seq_save writes. error names the file.
bool read_binary(const std::string& name, std::vector<std::uint8_t>& bytes, std::size_t max_bytes, std::string& error);
bool write_binary(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string& error);

// Makes folder and any missing folder above it, each with mode 0755 (less what the umask takes).
// True when folder is a folder afterwards; false, with error naming the folder and why, otherwise.
bool make_folders(const std::string& folder, std::string& error);

// Removes the temporary files of saves that a run ended before renaming (NAME.tmp-PID-N of a
// process that is gone, NAME one of own_names) from folder; returns how many. Start-up calls it
// for the working folder with the names of the files the program keeps there.
int remove_stale_temporaries(const std::string& folder, const std::vector<std::string>& own_names);

}  // namespace platform
