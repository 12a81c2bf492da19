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
    // Every call takes an error code: a folder that cannot be listed or a file that cannot be
    // copied leaves that file out, it does not throw out of the start-up.
    for (fs::directory_iterator it(installed_data_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec)) continue;
        const fs::path target = work / it->path().filename();
        if (!fs::exists(target, file_ec) && !file_ec) fs::copy_file(it->path(), target, file_ec);
    }
    ec.clear();
    fs::current_path(work, ec);
    if (ec) {
        error = "cannot enter " + work.string() + ": " + ec.message();
        return "";
    }
    return work.string();
}

}  // namespace platform
