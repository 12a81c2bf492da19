// The program's data files: sequential text read item by item, sequential text written in the
// console's number form and print zones, 6-byte record files, and whole binary images. Every file
// is read whole into memory, and only a regular file within its format's size limit is read: a
// FIFO, device or folder in place of a data file counts as a damaged file and is never waited on.
// Every file written goes to a temporary name beside it first and is renamed over the old one, so
// a failed write never leaves a half-written SKYHOP.DEF or cache file; the saved file keeps its
// place (a symbolic link is written through), its hard links, its mode and, where permitted, its
// owner. A link is written through only when it is the operator's own or sits in a folder nobody
// else can write: in a shared folder (or another user's), a link planted by someone else would
// otherwise make a program run as root overwrite any file the link names.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/internal.h"

namespace platform {

namespace {

// The temporary files of a save: NAME.tmp-PID-N, unique within the process and recognisable as
// ours when a crashed run leaves one behind.
constexpr const char* TEMP_MARK = ".tmp-";

std::string size_text(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

int open_retrying(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens name for reading without blocking: O_NONBLOCK makes a FIFO's open return at once instead
// of waiting for a writer, and a regular file does not notice the flag.
FileState open_for_reading(const std::string& name, int& fd, struct stat& st, std::string& why) {
    fd = open_retrying(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return errno == ENOENT || errno == ENOTDIR ? FileState::MISSING : FileState::UNREADABLE;
    }
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        fd = -1;
        return FileState::UNREADABLE;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO" : "a device";
        ::close(fd);
        fd = -1;
        return FileState::NOT_REGULAR;
    }
    return FileState::OK;
}

bool read_whole(const std::string& name, std::size_t max_bytes, std::string& out, std::string& error) {
    std::string detail;
    switch (detail::read_limited(name, max_bytes, out, detail)) {
        case detail::ReadFault::NONE:
            error.clear();
            return true;
        case detail::ReadFault::MISSING:
            error = name + " not found";
            break;
        case detail::ReadFault::UNREADABLE:
            error = name + " cannot be read: " + detail;
            break;
        case detail::ReadFault::NOT_REGULAR:
            error = name + " is not a regular file but " + detail;
            break;
        case detail::ReadFault::TOO_LARGE:
            error = name + " is larger than its limit of " + size_text(max_bytes);
            break;
        case detail::ReadFault::READ_ERROR:
            error = name + " could not be read: " + detail;
            break;
    }
    return false;
}

bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save must replace: name itself, or the end of its chain of symbolic links (a
// relative link counts from the folder of the link), so a linked SKYHOP.DEF stays a link. Each
// link is followed only when the operator owns it or its folder is closed to others (the rule
// Linux applies in sticky world-writable folders, here for every folder); else the save is
// refused and error says why in one line.
bool save_target(const std::string& name, std::filesystem::path& target, std::string& error) {
    namespace fs = std::filesystem;
    target = name;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
        struct stat link {};
        if (::lstat(target.c_str(), &link) != 0) break;
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        if (link.st_uid != ::geteuid() && detail::folder_open_to_others(folder.string())) {
            error = name + (hops == 0 ? "" : " leads to " + target.string() + ", which") +
                    " is a link of another user in a folder others can write: not followed, nothing saved";
            return false;
        }
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return true;
}

bool same_bytes(const std::string& file, const void* data, std::size_t size) {
    std::string back, error;
    return read_whole(file, size, back, error) && back.size() == size && std::memcmp(back.data(), data, size) == 0;
}

void sync_folder(const std::filesystem::path& folder) {
    const int fd = open_retrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems cannot sync a folder; the rename stands all the same
    ::close(fd);
}

bool write_whole(const std::string& name, const void* data, std::size_t size, std::string& error) {
    namespace fs = std::filesystem;
    fs::path target;
    if (!save_target(name, target, error)) return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        // Renaming over a FIFO or a device (or a link to /dev/null) would replace it: the old one
        // stays and the save fails.
        error = name + " is not a regular file";
        return false;
    }
    static unsigned serial = 0;
    const fs::path tmp = target.string() + TEMP_MARK + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    const int fd = open_retrying(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    // The new file takes the old one's mode and owner (a 0600 file stays private); a new file
    // the mode the umask gives. It is made 0600 first, so it is never readable by more people
    // than the finished file.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(fd, old.st_uid, old.st_gid);  // permitted only to root; the group may work
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int failure = 0;
    if (::fchmod(fd, mode) != 0 && errno != EPERM) failure = errno;
    if (failure == 0 && !write_all(fd, data, size)) failure = errno;
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        error = "writing " + tmp.string() + " failed: " + std::strerror(failure);
        ::unlink(tmp.c_str());
        return false;
    }
    // Another user's hard-linked file in a folder others can write may be a name planted for a
    // file the operator must not overwrite: it is replaced by the rename, never written in place.
    const bool planted_link =
        exists && old.st_nlink > 1 && old.st_uid != ::geteuid() &&
        detail::folder_open_to_others(target.parent_path().empty() ? "." : target.parent_path().string());
    if (exists && old.st_nlink > 1 && !planted_link && same_bytes(tmp.string(), data, size)) {
        // A rename would part this name from the file's other names. With the whole new text safe
        // in the temporary file, the old file is overwritten in place instead; should that fail
        // half-way, the temporary file is renamed over it after all, so the file is never left
        // half-written (only then does the hard link part).
        const int in_place = open_retrying(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        bool written = in_place >= 0 && write_all(in_place, data, size) && ::fsync(in_place) == 0;
        if (in_place >= 0) written = ::close(in_place) == 0 && written;
        if (written) {
            ::unlink(tmp.c_str());
            return true;
        }
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        error = "cannot rename " + tmp.string() + " to " + target.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    sync_folder(target.parent_path());
    return true;
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }
constexpr char DOS_EOF = 0x1A;  // a DOS editor's end-of-file mark ends the items

void skip_blanks_and_line_ends(SeqReader& f) {
    while (f.pos < f.data.size() && (is_blank(f.data[f.pos]) || is_line_end(f.data[f.pos]))) ++f.pos;
}

// After an item: blanks, then one comma or one line end (CR LF, LF or CR) belongs to it.
void take_separator(SeqReader& f) {
    while (f.pos < f.data.size() && is_blank(f.data[f.pos])) ++f.pos;
    if (f.pos >= f.data.size()) return;
    if (f.data[f.pos] == ',' || f.data[f.pos] == '\n') {
        ++f.pos;
    } else if (f.data[f.pos] == '\r') {
        ++f.pos;
        if (f.pos < f.data.size() && f.data[f.pos] == '\n') ++f.pos;
    }
}

}  // namespace

FileState file_state(const std::string& name, std::string& why) {
    int fd;
    struct stat st {};
    why.clear();
    const FileState state = open_for_reading(name, fd, st, why);
    if (fd >= 0) ::close(fd);
    return state;
}

bool file_can_open(const std::string& name) {
    std::string why;
    return file_state(name, why) == FileState::OK;
}

bool seq_open(SeqReader& file, const std::string& name, std::size_t max_bytes) {
    file.pos = 0;
    file.ok = read_whole(name, max_bytes, file.data, file.error);
    return file.ok;
}

void seq_from_text(SeqReader& file, std::string text) {
    file.data = std::move(text);
    file.pos = 0;
    file.ok = true;
    file.error.clear();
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

bool record_open(RecordFile& file, const std::string& name, std::size_t max_bytes) {
    std::string bytes;
    file.ok = read_whole(name, max_bytes, bytes, file.error);
    file.data.assign(bytes.begin(), bytes.end());
    return file.ok;
}

long record_file_length(const RecordFile& file) { return static_cast<long>(file.data.size()); }

bool record_read(const RecordFile& file, long n, std::uint8_t (&bytes)[6]) {
    if (n < 1 || static_cast<std::size_t>(n) > file.data.size() / 6) return false;
    std::memcpy(bytes, file.data.data() + (n - 1) * 6, 6);
    return true;
}

bool read_binary(const std::string& name, std::vector<std::uint8_t>& bytes, std::size_t max_bytes, std::string& error) {
    std::string data;
    bytes.clear();
    if (!read_whole(name, max_bytes, data, error)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

bool write_binary(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string& error) {
    return write_whole(name, bytes.data(), bytes.size(), error);
}

bool make_folders(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path path = fs::path(folder).lexically_normal();
    fs::path made;
    for (const fs::path& part : path) {
        made /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(made.c_str(), 0755) == 0 || errno == EEXIST) continue;
        error = "cannot make the folder " + made.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = path.string() + " is not a folder";
        return false;
    }
    return true;
}

int remove_stale_temporaries(const std::string& folder, const std::vector<std::string>& own_names) {
    // NAME.tmp-PID-N of a process that is gone: a run that ended between writing and renaming.
    // A live process's file (another SKYHOP saving in the same folder) is left alone, and so is
    // any file whose NAME is not one of the program's own: another program's temporaries in the
    // same folder may look alike.
    int removed = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        const std::size_t mark = file.rfind(TEMP_MARK);
        if (mark == std::string::npos || mark == 0) continue;
        if (std::find(own_names.begin(), own_names.end(), file.substr(0, mark)) == own_names.end()) continue;
        const std::string tail = file.substr(mark + std::strlen(TEMP_MARK));
        const std::size_t dash = tail.find('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size() ||
            tail.find_first_not_of("0123456789-") != std::string::npos ||
            tail.find('-', dash + 1) != std::string::npos || dash > 9)
            continue;
        const long pid = std::stol(tail.substr(0, dash));
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        std::string path = folder;
        path += '/';
        path += file;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

namespace detail {

bool folder_open_to_others(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return true;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
    return st.st_uid != ::geteuid() && st.st_uid != 0 && (st.st_mode & S_IWUSR) != 0;
}

ReadFault read_limited(const std::string& name, std::size_t max_bytes, std::string& out, std::string& detail) {
    out.clear();
    int fd;
    struct stat st {};
    switch (open_for_reading(name, fd, st, detail)) {
        case FileState::OK:
            break;
        case FileState::MISSING:
            return ReadFault::MISSING;
        case FileState::UNREADABLE:
            return ReadFault::UNREADABLE;
        case FileState::NOT_REGULAR:
            return ReadFault::NOT_REGULAR;
    }
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        ::close(fd);
        return ReadFault::TOO_LARGE;
    }
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            detail = std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadFault::READ_ERROR;
        }
        if (n == 0) break;
        // The file may grow while it is read; the limit holds all the same.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(fd);
            out.clear();
            return ReadFault::TOO_LARGE;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadFault::NONE;
}

}  // namespace detail

}  // namespace platform
