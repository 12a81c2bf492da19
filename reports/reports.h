// Prediction reports: the single-time path report on the map screen, the signal tables and the
// printed 24-hour table with its MUF chart.
#pragma once

#include "shell/program_state.h"

void show_path_report(ProgramState& state, int entry);
void print_day_report(ProgramState& state);
