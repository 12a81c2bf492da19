// The propagation engine: one prediction for a path and a moment.
#pragma once

#include "shell/program_state.h"
