// skyhop: the interactive program.
#include <memory>

#include "platform/console.h"
#include "shell/program_state.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    int status = 0;
    if (!platform::start(argc, argv, status)) return status;
    auto state = std::make_unique<ProgramState>();
    status = run_skyhop(*state);
    platform::end_program(status);
}
