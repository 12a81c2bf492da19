// skyhop-predict --batch over a regular file: the input taken a segment of many lines at a time
// (read in large pieces, no line read alone; two segments in flight, the next read while the
// workers answer this one), each segment's requests taken by the workers in runs off one atomic
// counter (no lock a line or a turn), each answer copied into its worker's own buffers, and the
// answers written in input order as they come in by the caller, who answers lines between.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "predict/batch_lines.h"

class Crew;

namespace batch_lines {

// A request already read from the input (JSON Lines: the line its form was seen in).
struct FirstLine {
    bool pending = false;
    bool too_long = false;
    std::string text;
};

// The rest of `in` after line line_no (and `first`, when pending) answered by the crew. Returns 0; 2
// when a line failed (its error record on out, a line on err); 1 when out could not be written.
int run_blocks(const Batch& b, Crew& crew, std::istream& in, std::size_t line_no, FirstLine first, std::ostream& out,
               std::ostream& err);

}  // namespace batch_lines
