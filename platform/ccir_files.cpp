// The CCIR coefficient files: their folder's search and the guarded reads.
#include "platform/ccir_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

// The month is padded to two digits, so 3 gives coeff03.asc; the 11 characters and the terminator
// fit in the 16 bytes.
std::string ccir_month_file(int month) {
    char name[16];
    std::snprintf(name, sizeof name, "coeff%02d.asc", month);
    return name;
}

// Stops at the first file that fails, so after false texts may hold the files read before it.
bool read_ccir_files(const std::string& dir, CcirTexts& texts, std::string& error) {
    auto read = [&](const std::string& name, std::string& text) {
        const std::string path = (fs::path(dir) / name).string();
        std::string why;
        if (read_regular_file(path, MAX_CCIR_FILE_BYTES, text, why)) return true;
        error = path + ": cannot be read: " + why;
        return false;
    };
    if (!read(CCIR_FOF2_FILE, texts.fof2)) return false;
    for (int m = 1; m <= 12; ++m)
        if (!read(ccir_month_file(m), texts.months[static_cast<std::size_t>(m - 1)])) return false;
    return true;
}

std::vector<std::string> ccir_folders(const std::string& explicit_dir, const std::string& env_dir,
                                      const DataPlaces& places) {
    std::vector<std::string> folders;
    // Folders are compared by their normalised text, without touching the disk: a/./b and a/b
    // count as one, but a symbolic link and its target stay two entries.
    auto add = [&](const fs::path& folder) {
        // An empty entry would otherwise make find_ccir_dir look in the current folder.
        if (folder.empty()) return;
        const std::string text = folder.lexically_normal().string();
        for (const std::string& known : folders)
            if (known == text) return;
        folders.push_back(text);
    };
    add(explicit_dir);
    add(env_dir);
    for (const std::string& data : data_folders(places)) add(fs::path(data) / "ccir");
    // With an empty home this would become a relative path.
    if (!places.home.empty()) add(fs::path(places.home) / "itshfbc" / "coeffs");
    add("/usr/local/share/voacapl/itshfbc/coeffs");
    add("/usr/share/voacapl/itshfbc/coeffs");
    return folders;
}

CcirSearch find_ccir_dir(const std::vector<std::string>& folders) {
    CcirSearch search;
    for (const std::string& folder : folders) {
        search.searched.push_back(folder);
        std::error_code ec;
        // The error_code form makes a missing or unreadable folder a plain miss instead of an
        // exception. The month files are not checked here; a missing one fails later in
        // read_ccir_files.
        if (fs::is_regular_file(fs::path(folder) / CCIR_FOF2_FILE, ec)) {
            search.found = folder;
            return search;
        }
    }
    return search;
}

CcirSearch find_ccir_dir(const std::string& explicit_dir) {
    const char* env = std::getenv(CCIR_ENV);
    // A std::string must not be built from a null pointer, so an unset variable becomes "", which
    // ccir_folders drops.
    return find_ccir_dir(ccir_folders(explicit_dir, env != nullptr ? env : "", this_process_places()));
}

std::string ccir_not_found_message(const CcirSearch& search) {
    std::string places;
    for (const std::string& folder : search.searched) places += (places.empty() ? "" : ", ") + folder;
    return std::string("the CCIR maps (") + CCIR_FOF2_FILE + ", coeff01.asc .. coeff12.asc) were not found in " +
           places + "; skyhop-predict --get-ccir fetches them into the per-user folder's ccir/";
}

}  // namespace platform
