// The per-user working directory, seeded from the installed data files, as ./run prepares it.
#include "platform/workdir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

std::string prepare_working_directory(const std::string& installed_data_dir, std::string& error) {
    std::error_code ec;
    // A folder holding any of the data files is the operator's own: stay there, so that a missing
    // file gets the usual not-found answer instead of a silent move.
    for (const char* name : {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL"})
        if (fs::exists(name, ec)) return fs::current_path(ec).string();
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        error = "no HOME directory to keep the settings in";
        return "";
    }
    const fs::path work = base / "skyhop";
    fs::create_directories(work, ec);
    if (ec) {
        error = "cannot create " + work.string() + ": " + ec.message();
        return "";
    }
    for (const auto& entry : fs::directory_iterator(installed_data_dir, ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = work / entry.path().filename();
        if (!fs::exists(target)) fs::copy_file(entry.path(), target, ec);
    }
    fs::current_path(work, ec);
    if (ec) {
        error = "cannot enter " + work.string() + ": " + ec.message();
        return "";
    }
    return work.string();
}

}  // namespace platform
