// skyhop: the interactive program.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/console.h"
#include "platform/workdir.h"
#include "core/state.h"
#include "shell/shell.h"

namespace {

// The data files installed beside the program (bin/../share/skyhop), else the configured prefix.
std::string installed_data_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path().parent_path() / "share" / "skyhop";
        if (std::filesystem::exists(beside / "SKYHOP.DEF", ec)) return beside.string();
    }
    return SKYHOP_DATA_INSTALL_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (platform::prepare_working_directory(installed_data_dir(), error).empty())
        std::fprintf(stderr, "skyhop: %s; staying in the current directory\n", error.c_str());
    int status = 0;
    if (!platform::start(argc, argv, status)) return status;
    auto state = std::make_unique<ProgramState>();
    status = run_skyhop(*state);
    platform::end_program(status);
}
