// The data-file search and the guarded whole-file read. The search order lets a program installed
// under any prefix, or run from its build tree, find its data from whatever folder it is started in.
#include "platform/data_search.h"

#include "platform/internal.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool inside(const fs::path& path, const fs::path& folder) {
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

std::string text_of_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The file mapped at this function's address: the executable, or the shared library (libskyhop)
// the data search was linked into. From /proc/self/maps, so that a program linked whole needs no
// dynamic loader for it.
std::string file_holding_this_code() {
    std::ifstream maps("/proc/self/maps");
    const auto here = reinterpret_cast<std::uintptr_t>(&file_holding_this_code);
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream fields(line);
        fields >> std::hex >> from >> dash >> to;
        if (!fields || dash != '-' || here < from || here >= to) continue;
        const std::size_t slash = line.find('/');
        return slash == std::string::npos ? "" : line.substr(slash);
    }
    return "";
}

// PREFIX/share/skyhop of a library in PREFIX/lib, PREFIX/lib64 or PREFIX/lib/<multiarch>; empty
// for a library anywhere else.
fs::path share_beside_library(const fs::path& library) {
    const fs::path folder = library.parent_path();
    const auto is_lib = [](const fs::path& p) { return p.filename().string().rfind("lib", 0) == 0; };
    if (is_lib(folder)) return folder.parent_path() / "share" / "skyhop";
    if (is_lib(folder.parent_path())) return folder.parent_path().parent_path() / "share" / "skyhop";
    return {};
}

}  // namespace

DataPlaces this_process_places() {
    DataPlaces places;
    places.xdg_data_home = text_of_env("XDG_DATA_HOME");
    places.home = text_of_env("HOME");
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) places.executable = exe.string();
    if (const std::string code = file_holding_this_code(); !code.empty() && code != places.executable)
        places.library = code;
#ifdef SKYHOP_BUILD_DIR
    // The build folder may be reached through a symlink; the executable's path never is.
    const fs::path build = fs::weakly_canonical(SKYHOP_BUILD_DIR, ec);
    places.build_dir = ec ? std::string(SKYHOP_BUILD_DIR) : build.string();
#endif
#ifdef SKYHOP_SOURCE_DATA_DIR
    places.source_data_dir = SKYHOP_SOURCE_DATA_DIR;
#endif
#ifdef SKYHOP_DATA_INSTALL_DIR
    places.install_data_dir = SKYHOP_DATA_INSTALL_DIR;
#endif
    places.current_folder_open = detail::folder_open_to_others(".");
    return places;
}

std::string per_user_data_folder(const DataPlaces& places) {
    if (!places.xdg_data_home.empty() && fs::path(places.xdg_data_home).is_absolute())
        return (fs::path(places.xdg_data_home) / "skyhop").string();
    if (!places.home.empty()) return (fs::path(places.home) / ".local" / "share" / "skyhop").string();
    return "";
}

std::vector<std::string> data_folders(const DataPlaces& places) {
    std::vector<std::string> folders;
    auto add = [&](const fs::path& folder) {
        const std::string text = folder.lexically_normal().string();
        for (const std::string& known : folders)
            if (fs::path(known).lexically_normal().string() == text) return;
        folders.push_back(text);
    };
    folders.push_back(".");
    if (const std::string user = per_user_data_folder(places); !user.empty()) add(user);
    if (!places.executable.empty()) add(fs::path(places.executable).parent_path().parent_path() / "share" / "skyhop");
    if (!places.library.empty())
        if (const fs::path share = share_beside_library(places.library); !share.empty()) add(share);
    // Only a program still in its build tree reads the source tree: an installed copy must not
    // pick up a developer's checkout that happens to exist at the same path.
    if (!places.source_data_dir.empty() && !places.build_dir.empty() && !places.executable.empty() &&
        inside(fs::path(places.executable).lexically_normal(), fs::path(places.build_dir).lexically_normal()))
        add(places.source_data_dir);
    if (!places.install_data_dir.empty()) add(places.install_data_dir);
    if (places.current_folder_open) folders.erase(folders.begin());
    return folders;
}

std::string shipped_data_folder(const DataPlaces& places) {
    std::error_code ec;
    if (!places.executable.empty()) {
        const fs::path beside = fs::path(places.executable).parent_path().parent_path() / "share" / "skyhop";
        if (fs::is_regular_file(beside / "SKYHOP.DEF", ec)) return beside.string();
        if (!places.source_data_dir.empty() && !places.build_dir.empty() &&
            inside(fs::path(places.executable).lexically_normal(), fs::path(places.build_dir).lexically_normal()))
            return places.source_data_dir;
    }
    return places.install_data_dir;
}

DataSearch find_data_file(const std::string& name, const std::vector<std::string>& folders) {
    DataSearch search;
    for (const std::string& folder : folders) {
        search.searched.push_back(folder);
        const std::string path = folder == "." ? name : (fs::path(folder) / name).string();
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) {
            search.found = path;
            return search;
        }
    }
    return search;
}

DataSearch find_data_file(const std::string& name) {
    const DataPlaces places = this_process_places();
    if (places.current_folder_open) {
        static std::atomic<bool> said{false};
        std::error_code ec;
        if (fs::is_regular_file(name, ec) && !said.exchange(true))
            std::fprintf(stderr, "skyhop: others can write the current folder, so its data files (%s) are not used\n",
                         name.c_str());
    }
    return find_data_file(name, data_folders(places));
}

bool read_regular_file(const std::string& path, std::size_t max_bytes, std::string& data, std::string& why) {
    std::string detail;
    switch (detail::read_limited(path, max_bytes, data, detail)) {
        case detail::ReadFault::NONE:
            return true;
        case detail::ReadFault::NOT_REGULAR:
            why = "not a regular file";
            return false;
        case detail::ReadFault::TOO_LARGE:
            why = "larger than " + std::to_string(max_bytes) + " bytes";
            return false;
        case detail::ReadFault::MISSING:
        case detail::ReadFault::UNREADABLE:
        case detail::ReadFault::READ_ERROR:
            why = detail;
            return false;
    }
    return false;
}

}  // namespace platform
