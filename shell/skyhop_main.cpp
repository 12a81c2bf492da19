// skyhop: the interactive program.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/state.h"
#include "map/map.h"
#include "map/sea_mask.h"
#include "platform/data_search.h"
#include "platform/files.h"
#include "platform/start.h"
#include "platform/workdir.h"
#include "serve/command.h"
#include "shell/shell.h"

namespace {

// The files the program keeps in its working folder: the shipped data files copied there, the
// settings and their damaged copy, the map caches and their stamp, and the sea mask it builds.
// Only their temporaries are ever removed at start.
std::vector<std::string> own_file_names(const std::string& shipped) {
    std::vector<std::string> names = {"SKYHOP.DEF",    "SKYHOP.DEF.bad", WEST_CACHE_FILE,
                                      EAST_CACHE_FILE, STAMP_FILE,       "SEA-MAP.DAT"};
    for (std::string& name : platform::shipped_file_names(shipped)) names.push_back(std::move(name));
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing thrown leaves main: an error the program does not expect (no memory, a file system
    // that fails) ends it with a message naming it, on the screen when one is open.
    try {
        std::string error;
        // The command line's relative names (--keys, --printer, snapshots) belong to the folder
        // they were typed in, which the move below leaves.
        {
            std::error_code ec;
            const std::filesystem::path here = std::filesystem::current_path(ec);
            if (!ec) platform::set_command_folder(here.string());
        }
        const std::string shipped = platform::shipped_data_folder(platform::this_process_places());
        if (platform::prepare_working_directory(shipped, error).empty())
            std::fprintf(stderr, "skyhop: %s; staying in the current directory\n", error.c_str());
        // A run that ended between writing a temporary file and renaming it left the file behind.
        platform::remove_stale_temporaries(".", own_file_names(shipped));
        // `skyhop serve` answers the shack dashboards instead of opening the screen; it reads the
        // same files from the same working directory.
        if (argc > 1 && std::string_view(argv[1]) == "serve") return serve::run_serve(argc, argv);
        int status = 0;
        if (!platform::start(argc, argv, status)) return status;
        auto state = std::make_unique<ProgramState>();
        // The sea mask of the working folder, read at the first bounce that needs it (the
        // configuration pass may build SEA-MAP.DAT first) and held here for the whole run.
        const ProgramSea sea;
        status = run_skyhop(*state, sea.lookup());
        platform::end_program(status);
    } catch (const std::exception& e) {
        platform::fatal_error(e.what());
    } catch (...) {
        platform::fatal_error("unexpected program error");
    }
}
