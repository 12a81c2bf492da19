// skyhop-serve: `skyhop serve` as a program of its own, for the service manager. It links no
// window or screen library (the window program loads SDL2 and its libraries at every start), and
// takes the same options, the same data files and the same working folder.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/data_search.h"
#include "platform/files.h"
#include "platform/workdir.h"
#include "serve/command.h"

int main(int argc, char** argv) {
    try {
        std::string error;
        const std::string shipped = platform::shipped_data_folder(platform::this_process_places());
        if (platform::prepare_working_directory(shipped, error).empty())
            std::fprintf(stderr, "skyhop serve: %s; staying in the current directory\n", error.c_str());
        // The server writes nothing of its own there: only the refresh's temporaries of the
        // shipped files are the program's to remove.
        platform::remove_stale_temporaries(".", platform::shipped_file_names(shipped));
        return serve::run_serve_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skyhop serve: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "skyhop serve: unexpected program error\n");
    }
    return 1;
}
