// The per-user working directory, seeded and refreshed from the shipped data files. The refresh
// tells our released files from the operator's edits by their SHA-256 sums in the shipped
// MANIFEST, so an upgrade brings a new atlas or map to every operator who never touched theirs.
#include "platform/workdir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "core/sha256.h"
#include "platform/data_search.h"
#include "platform/files.h"
#include "platform/internal.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// The largest data file we ship is WORLD.ALL, whose reader takes at most 64 MB; a larger file in
// the working folder is no copy of ours.
constexpr std::size_t MAX_DATA_BYTES = std::size_t{64} << 20;
constexpr std::size_t MAX_MANIFEST_BYTES = std::size_t{1} << 20;
constexpr const char* SETTINGS_FILE = "SKYHOP.DEF";

// The released sums of each shipped file, by name.
using ReleasedSums = std::map<std::string, std::set<std::string>, std::less<>>;

bool is_sha256_hex(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Lines "sha256  NAME  VERSION" (tools/make-manifest.sh writes them), '#' lines and blank lines
// aside. Any other line makes the whole manifest unusable: a manifest cut short or mangled could
// otherwise leave out the sum that tells an edited file from ours, and a file wrongly taken for
// ours would be overwritten.
std::optional<ReleasedSums> parse_manifest(std::string_view text) {
    ReleasedSums sums;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t name_at = line.find("  ");
        if (name_at == std::string_view::npos) return std::nullopt;
        const std::string_view sum = line.substr(0, name_at);
        const std::string_view rest = line.substr(name_at + 2);
        const std::size_t version_at = rest.find("  ");
        if (version_at == std::string_view::npos) return std::nullopt;
        const std::string_view name = rest.substr(0, version_at);
        const std::string_view version = rest.substr(version_at + 2);
        if (!is_sha256_hex(sum) || name.empty() || name.find_first_of(" /") != std::string_view::npos ||
            version.empty() || version.find(' ') != std::string_view::npos)
            return std::nullopt;
        sums[std::string(name)].insert(std::string(sum));
    }
    return sums;
}

std::optional<ReleasedSums> read_manifest(const fs::path& shipped_dir) {
    std::string text, detail;
    if (detail::read_limited((shipped_dir / DATA_MANIFEST_FILE).string(), MAX_MANIFEST_BYTES, text, detail) !=
        detail::ReadFault::NONE)
        return std::nullopt;
    return parse_manifest(text);
}

bool read_data(const fs::path& path, std::string& bytes) {
    std::string detail;
    return detail::read_limited(path.string(), MAX_DATA_BYTES, bytes, detail) == detail::ReadFault::NONE;
}

// A copy that fails (a full disk, a folder the operator made read-only) is said once; the next
// start tries again.
bool write_data(const fs::path& path, const std::string& bytes, DataRefresh& result) {
    std::string error;
    if (write_binary(path.string(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()), error)) return true;
    result.messages.push_back("skyhop: could not bring " + path.filename().string() + " up to date: " + error);
    return false;
}

// A shipped data file: a regular file other than the manifest, and not a save's leftover.
bool is_shipped_file(const fs::directory_entry& entry) {
    std::error_code ec;
    const std::string name = entry.path().filename().string();
    return entry.is_regular_file(ec) && name != DATA_MANIFEST_FILE && name.front() != '.' &&
           name.find(".tmp-") == std::string::npos;
}

void refresh_one(const fs::path& shipped, const fs::path& target, const std::optional<ReleasedSums>& released,
                 DataRefresh& result) {
    const std::string name = shipped.filename().string();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    std::string shipped_bytes;
    if (status.type() == fs::file_type::not_found) {
        if (read_data(shipped, shipped_bytes) && write_data(target, shipped_bytes, result))
            result.copied.push_back(name);
        return;
    }
    // A link, folder or FIFO in the file's place is the operator's arrangement, and the settings
    // file is the operator's own: neither is ever replaced.
    if (name == SETTINGS_FILE || !released || status.type() != fs::file_type::regular) return;
    std::string here_bytes;
    if (!read_data(target, here_bytes) || !read_data(shipped, shipped_bytes) || here_bytes == shipped_bytes) return;
    const auto sums = released->find(name);
    if (sums != released->end() && sums->second.contains(sha256_hex(here_bytes))) {
        if (write_data(target, shipped_bytes, result)) result.replaced.push_back(name);
        return;
    }
    result.kept.push_back(name);
    result.messages.push_back("skyhop: " + name + " in " + target.parent_path().string() +
                              " was edited, so it is kept; the newer shipped one is " + shipped.string());
}

}  // namespace

DataRefresh refresh_working_folder(const std::string& shipped_dir, const std::string& work_dir) {
    DataRefresh result;
    const std::optional<ReleasedSums> released = read_manifest(shipped_dir);
    result.manifest_read = released.has_value();
    // Every call takes an error code: a folder that cannot be listed or a file that cannot be
    // copied leaves that file out, it does not throw out of the start-up.
    std::error_code ec;
    for (fs::directory_iterator it(shipped_dir, ec), end; !ec && it != end; it.increment(ec))
        if (is_shipped_file(*it)) refresh_one(it->path(), fs::path(work_dir) / it->path().filename(), released, result);
    return result;
}

std::string prepare_working_directory(const std::string& installed_data_dir, std::string& error) {
    std::error_code ec;
    const fs::path work = per_user_data_folder(this_process_places());
    // A folder holding any of the data files is the operator's own: stay there, so that a missing
    // file gets the usual not-found answer instead of a silent move, and nothing in it is touched.
    // The per-user folder is ours to refresh even as the current folder (./run starts us there).
    for (const char* name : {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL"}) {
        if (!fs::exists(name, ec)) continue;
        const fs::path here = fs::current_path(ec);
        if (work.empty() || !fs::equivalent(here, work, ec)) return here.string();
        break;
    }
    if (work.empty()) {
        error = "no HOME directory to keep the settings in";
        return "";
    }
    fs::create_directories(work, ec);
    if (ec) {
        error = "cannot create " + work.string() + ": " + ec.message();
        return "";
    }
    for (const std::string& line : refresh_working_folder(installed_data_dir, work.string()).messages)
        std::fprintf(stderr, "%s\n", line.c_str());
    ec.clear();
    fs::current_path(work, ec);
    if (ec) {
        error = "cannot enter " + work.string() + ": " + ec.message();
        return "";
    }
    return work.string();
}

std::vector<std::string> shipped_file_names(const std::string& installed_data_dir) {
    std::vector<std::string> names;
    if (installed_data_dir.empty()) return names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(installed_data_dir, ec))
        if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace platform
