// The data files: regular files only, each within the size its format can hold; sequential and
// record reading, sequential writing and whole binary files, every save to a temporary name beside
// the file and renamed; folders made, and the temporaries of an ended run removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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
