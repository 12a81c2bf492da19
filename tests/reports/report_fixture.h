// The headless platform for the report tests: started once per test process with an empty key
// script and a printer file of its own, so each test reads back what it printed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"

namespace report_test {

// Starts the headless platform at the first call; later calls do nothing.
void start_headless();
// Everything printed since the last call (or since the start), as the printer file holds it.
std::string take_printed();
// The printed text split at line ends (a form feed stays in the line it was printed in).
std::vector<std::string> lines_of(const std::string& text);
// Row `row` of the text grid, columns first..last, trailing blanks removed.
std::string grid_text(int row, int first = 1, int last = 80);

// A state for reports: text-mode colour rules and 25 rows, home 40 N 75 W, June 15 at 14:00 home time, sunspot
// number 100, MINIMUF, minimum elevation 3 degrees, 100 W.
ProgramState report_state();
// Candidate 1 = (prefix, name, lat, lon east positive); selection 1.
void set_candidate(ProgramState& state, const std::string& prefix, const std::string& name, real lat, real lon);
// Four horizontal 10 m dipoles at both ends, 2.1 dBi: 7.1, 14.2, 21.2 and 28.5 MHz.
void set_four_bands(ProgramState& state);

}  // namespace report_test
