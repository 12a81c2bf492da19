// The program's data files: sequential text read item by item, sequential text written in the
// console's number form and print zones, 6-byte record files, and whole binary images. Every file
// is read whole into memory; every file written goes to a temporary name first and is renamed over
// the old one, so a failed write never leaves a half-written SKYHOP.DEF or cache file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/internal.h"

namespace platform {

namespace {

bool read_whole(const std::string& name, std::string& out) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    out.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

bool write_whole(const std::string& name, const void* data, std::size_t size, std::string& error) {
    const std::string tmp = name + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = "writing " + tmp + " failed: " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), name.c_str()) != 0) {
        error = "cannot rename " + tmp + " to " + name + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }
constexpr char DOS_EOF = 0x1A;   // a DOS editor's end-of-file mark ends the items

void skip_blanks_and_line_ends(SeqReader& f) {
    while (f.pos < f.data.size() && (is_blank(f.data[f.pos]) || is_line_end(f.data[f.pos]))) ++f.pos;
}

// After an item: blanks, then one comma or one line end (CR LF, LF or CR) belongs to it.
void take_separator(SeqReader& f) {
    while (f.pos < f.data.size() && is_blank(f.data[f.pos])) ++f.pos;
    if (f.pos >= f.data.size()) return;
    if (f.data[f.pos] == ',') {
        ++f.pos;
    } else if (f.data[f.pos] == '\r') {
        ++f.pos;
        if (f.pos < f.data.size() && f.data[f.pos] == '\n') ++f.pos;
    } else if (f.data[f.pos] == '\n') {
        ++f.pos;
    }
}

}  // namespace

bool file_can_open(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

bool seq_open(SeqReader& file, const std::string& name) {
    file.pos = 0;
    file.ok = read_whole(name, file.data);
    if (!file.ok) file.data.clear();
    return file.ok;
}

void seq_from_text(SeqReader& file, std::string text) {
    file.data = std::move(text);
    file.pos = 0;
    file.ok = true;
}

bool seq_eof(const SeqReader& file) {
    std::size_t p = file.pos;
    while (p < file.data.size() && (is_blank(file.data[p]) || is_line_end(file.data[p]))) ++p;
    return p >= file.data.size() || file.data[p] == DOS_EOF;
}

bool seq_read_number(SeqReader& f, float& value) {
    if (seq_eof(f)) return false;
    skip_blanks_and_line_ends(f);
    const std::size_t start = f.pos;
    while (f.pos < f.data.size() && !is_blank(f.data[f.pos]) && !is_line_end(f.data[f.pos]) && f.data[f.pos] != ',')
        ++f.pos;
    const std::string_view token(f.data.data() + start, f.pos - start);
    take_separator(f);
    double v;
    if (token.empty() || !parse_number_text(token, v)) return false;
    value = static_cast<float>(v);
    return true;
}

bool seq_read_text(SeqReader& f, std::string& value) {
    if (seq_eof(f)) return false;
    skip_blanks_and_line_ends(f);
    if (f.data[f.pos] == '"') {
        const std::size_t close = f.data.find('"', f.pos + 1);
        const std::size_t end = close == std::string::npos ? f.data.size() : close;
        value = f.data.substr(f.pos + 1, end - f.pos - 1);
        f.pos = close == std::string::npos ? f.data.size() : close + 1;
        // Anything between the closing quote and the separator is not part of the item.
        while (f.pos < f.data.size() && f.data[f.pos] != ',' && !is_line_end(f.data[f.pos])) ++f.pos;
        take_separator(f);
        return true;
    }
    const std::size_t start = f.pos;
    while (f.pos < f.data.size() && f.data[f.pos] != ',' && !is_line_end(f.data[f.pos]) && f.data[f.pos] != DOS_EOF)
        ++f.pos;
    value = f.data.substr(start, f.pos - start);
    take_separator(f);
    return true;
}

void seq_write_text(SeqWriter& file, std::string_view text) { file.data += text; }

void seq_write_number(SeqWriter& file, float value) {
    file.data += number_text(value);
    file.data += ' ';
}

void seq_next_zone(SeqWriter& file) {
    const std::size_t col = file.data.size() - file.line_start;
    file.data.append((col / 14 + 1) * 14 - col, ' ');
}

void seq_end_line(SeqWriter& file) {
    file.data += "\r\n";
    file.line_start = file.data.size();
}

bool seq_save(const SeqWriter& file, const std::string& name, std::string& error) {
    return write_whole(name, file.data.data(), file.data.size(), error);
}

bool record_open(RecordFile& file, const std::string& name) {
    std::string bytes;
    file.ok = read_whole(name, bytes);
    file.data.assign(bytes.begin(), bytes.end());
    if (!file.ok) file.data.clear();
    return file.ok;
}

long record_file_length(const RecordFile& file) { return static_cast<long>(file.data.size()); }

bool record_read(const RecordFile& file, long n, std::uint8_t (&bytes)[6]) {
    if (n < 1 || static_cast<std::size_t>(n) > file.data.size() / 6) return false;
    std::memcpy(bytes, file.data.data() + (n - 1) * 6, 6);
    return true;
}

bool read_binary(const std::string& name, std::vector<std::uint8_t>& bytes) {
    std::string data;
    if (!read_whole(name, data)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

bool write_binary(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string& error) {
    return write_whole(name, bytes.data(), bytes.size(), error);
}

}  // namespace platform
