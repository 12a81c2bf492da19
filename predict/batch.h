// skyhop-predict --batch: one request a line, CSV with a header row or JSON Lines, each line the
// flags of one run (a missing column takes the command line's flag), answered in input order on
// every core. A line becomes its argument list and goes through predict_main, so a line's answer
// and its messages are exactly those of the single run with the same flags.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

struct PredictOptions;

// The command line of a batch: the flags shared by its lines, checked as a whole once --batch is
// among them (the per-line checks, a missing --dx or --date, wait for the lines). False with error
// naming the flag that cannot go with --batch.
bool batch_flags_agree(const PredictOptions& options, std::string& error);

// The batch over `in`: args is the whole command line as predict_main got it, options its parse.
// threads 0: options.threads, else one worker a CPU the process may run on. Returns 0; 2 when a line failed (each with
// its error record on out and a line on err) or the shared files cannot be read (one line on err, nothing on out); 1
// when out could not be written.
// file_bytes: the size of the regular file `in` reads, 0 for a pipe or a stream of unknown size.
// A file's lines are taken a segment of many lines at a time, shared out among the workers in
// runs, and each segment written once answered (batch_blocks.h); a stream's are taken a few at a time, each answer
// written as soon as those before it are, so a caller on a pipe that waits for each answer gets it.
int run_batch(const std::vector<std::string>& args, const PredictOptions& options, std::istream& in, std::ostream& out,
              std::ostream& err, unsigned threads = 0, std::size_t file_bytes = 0);
// The batch over options.batch_file, a regular file, or standard input for "-".
int run_batch(const std::vector<std::string>& args, const PredictOptions& options, std::ostream& out,
              std::ostream& err);
