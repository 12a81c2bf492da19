// skyhop-predict --batch: a stream (standard input) read line by line by a pool of workers, each
// line answered (batch_lines.cpp) and the answers written in input order as each one at the head
// of the window is done; a regular file goes in blocks split up front (batch_blocks.cpp).
#include "predict/batch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cpus.h"
#include "platform/standard_input.h"
#include "predict/batch_blocks.h"
#include "predict/batch_lines.h"
#include "predict/crew.h"
#include "predict/modes.h"
#include "predict/predict_cli.h"

using namespace batch_lines;

namespace {

// The most lines a worker takes at one turn of the input, when they are there to take. One turn a
// line made the workers queue on the input, each line waiting for the last reader's wake-up; at 8
// a turn, 15 workers still spent as long waiting for their turns as answering their lines, the
// wake-ups of a turn passed from worker to worker setting the pace. A turn takes a share of what
// the input holds (turn_size), so lines already sent go in a few large turns.
constexpr std::size_t LINES_PER_TURN = 64;
// Lines read ahead of the one being written, per worker: enough that a slow line at the head does
// not idle the others, few enough that memory stays flat whatever the length of the input.
constexpr std::size_t WINDOW_PER_WORKER = 64;

// ---- the input, the workers and the writer ---------------------------------------------------------

// One line of at most MAX_LINE_BYTES (a line end of CR LF or LF, the last line with or without
// one); a longer one is read to its end and dropped, too_long set. False at the end of the input.
// lead is the line's first character other than a blank or tab (0 for none), kept even when the
// line itself is dropped, so an overlong first line still shows the input's form.
bool read_line(std::istream& in, std::string& line, bool& too_long, char& lead) {
    line.clear();
    too_long = false;
    lead = 0;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        any = true;
        if (c == '\n') break;
        if (lead == 0 && c != ' ' && c != '\t') lead = static_cast<char>(c);
        if (line.size() <= MAX_LINE_BYTES)
            line += static_cast<char>(c);
        else
            too_long = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    too_long = too_long || line.size() > MAX_LINE_BYTES;
    if (too_long) line.clear();
    return any;
}

bool read_line(std::istream& in, std::string& line, bool& too_long) {
    char lead;
    return read_line(in, line, too_long, lead);
}

struct Slot {
    bool done = false;
    Answer answer;
};

// The lines in flight and the parties that share them. There is no reader or writer thread: each
// worker reads its own next line (one at a time), answers it, and the worker that finishes the
// line at the head writes every finished line from there. With a reader and a writer handing
// lines over, each line cost two or three thread wake-ups, and on a loaded machine those, not the
// predictions, set the pace. Held by pointer so workers left blocked on standard input after the
// output failed still hold what they touch.
struct Window {
    Batch batch;
    std::istream* in = nullptr;
    std::ostream *out = nullptr, *err = nullptr;

    std::mutex input;            // held by the one worker reading; the rest wait their turn here
    std::size_t line_no = 0;     // the input's line count, under `input`
    std::size_t bytes_read = 0;  // and its bytes, under `input`
    std::size_t workers = 1;
    std::string first_line;  // JSON Lines: the line the form was seen in, a request not yet taken
    bool first_pending = false;
    bool first_too_long = false;  // that line was over the limit: its answer is the error record

    std::mutex lock;                   // everything below
    std::condition_variable space;     // the reader waits for the head to be written
    std::condition_variable finished;  // run_batch waits for the workers to be done
    std::vector<Slot> slots;           // line n is slot n % size, free once line n - size is written
    std::size_t read = 0, written = 0;
    bool input_ended = false, writing = false, stopped = false, any_failed = false;
};

// One line taken from the input: its place in the batch and in the input.
struct TakenLine {
    std::size_t index = 0, line_no = 0;
    std::string text;
    bool too_long = false;
};

// The input's turn taken: a few tries before the worker sleeps on it. A turn is held for a few
// microseconds a line, and a sleeping worker's wake-up costs far more on a loaded machine: passed
// from worker to worker, the wake-ups set the pace, and 15 workers spent as long waiting for
// their turns as answering their lines.
void take_turn(std::mutex& input) {
    constexpr int TRIES = 4096;
    for (int t = 0; t < TRIES; ++t) {
        if (input.try_lock()) return;
        if (t % 64 == 63) std::this_thread::yield();
    }
    input.lock();
}

// The lines a worker takes at one turn: a share of the lines the input holds (half of what an
// even share among the workers would be), at most LINES_PER_TURN, so the turns shrink as the
// input runs short (the end of what a pipe has sent) and the last lines are shared
// out among the workers instead of left to one worker's long turn while the rest wait; a caller on
// a pipe that waits for each answer gets its line taken alone.
std::size_t turn_size(const Window& w) {
    const std::streamsize buffered = w.in->rdbuf()->in_avail();
    std::size_t avail = buffered > 0 ? static_cast<std::size_t>(buffered) : 0;
    if (avail == 0) return 1;
    const std::size_t per_line = w.line_no > 0 ? w.bytes_read / w.line_no + 1 : 64;
    return std::clamp<std::size_t>(avail / per_line / (2 * w.workers), 1, LINES_PER_TURN);
}

// The next requests of the input (blank lines passed over) once the window has room, each as
// line `index` of the batch: the first waits for the input, the others (up to LINES_PER_TURN) are
// taken only while the input already holds more and the window has room, so a caller on a pipe
// that waits for each answer is never kept waiting for a line it has not sent. False when the
// input has ended or the batch stopped before the first.
bool next_lines(Window& w, std::vector<TakenLine>& taken) {
    taken.clear();
    take_turn(w.input);
    const std::lock_guard<std::mutex> turn(w.input, std::adopt_lock);
    std::size_t room = 0;  // the window's room: it only grows while this worker holds the input
    {
        std::unique_lock<std::mutex> hold(w.lock);
        w.space.wait(hold, [&] { return w.stopped || w.read - w.written < w.slots.size(); });
        if (w.stopped || w.input_ended) return false;
        room = w.slots.size() - (w.read - w.written);
    }
    // The lines are read with the input alone held, and take their places in the batch together:
    // one hold of the window's lock a turn, not one a line, which every worker's answers wait for.
    bool ended = false;
    std::size_t limit = 1;  // the turn's size, known after the first line
    for (;;) {
        TakenLine line;
        bool got = false;
        if (w.first_pending) {
            w.first_pending = false;
            line.text.swap(w.first_line);
            line.too_long = w.first_too_long;
            got = true;
        } else {
            while ((got = read_line(*w.in, line.text, line.too_long))) {
                ++w.line_no;
                w.bytes_read += line.text.size() + 1;
                if (line.too_long || !blank_line(line.text)) break;
            }
        }
        if (!got) {
            ended = true;
            break;
        }
        line.line_no = w.line_no;
        taken.push_back(std::move(line));
        if (taken.size() == 1) limit = std::min(room, turn_size(w));
        // A pipe's next line is there only once it has been sent.
        if (taken.size() >= limit || w.in->rdbuf()->in_avail() <= 0) break;
    }
    const std::lock_guard<std::mutex> hold(w.lock);
    for (TakenLine& line : taken) line.index = w.read++;
    w.input_ended = w.input_ended || ended;
    return !taken.empty();
}

// Writes the finished lines from the head on, each run flushed at once so a caller on a pipe reads
// an answer before it writes the next line. Called with the lock held by the worker that finished
// the head; one writer at a time, and it looks again after each run, so a line finished meanwhile
// by another worker is not left behind.
void write_from_head(Window& w, std::unique_lock<std::mutex>& hold) {
    if (w.writing || w.stopped) return;
    w.writing = true;
    std::vector<Answer> ready;
    for (;;) {
        for (std::size_t n = w.written; n < w.read && w.slots[n % w.slots.size()].done; ++n) {
            Slot& s = w.slots[n % w.slots.size()];
            ready.push_back(std::move(s.answer));
            s.done = false;
        }
        if (ready.empty()) break;
        hold.unlock();
        errno = 0;
        bool failed = false;
        for (const Answer& a : ready) {
            if (a.failed) {
                failed = true;
                *w.out << error_record(a, w.batch.json_out);
                *w.err << failed_line_note(w.batch, a);
            } else {
                *w.out << a.text;
            }
        }
        const bool out_failed = finish_output(*w.out, *w.err) != 0;
        hold.lock();
        w.any_failed = w.any_failed || failed;
        w.written += ready.size();
        ready.clear();
        w.stopped = w.stopped || out_failed;
        w.space.notify_one();
        if (out_failed) break;
    }
    w.writing = false;
}

void work(const std::shared_ptr<Window>& window) {
    Window& w = *window;
    std::vector<TakenLine> taken;
    std::vector<Answer> answers;
    SharedParses parses;
    while (next_lines(w, taken)) {
        answers.clear();
        for (const TakenLine& line : taken)
            answers.push_back(answer_line(w.batch, line.line_no, line.text, line.too_long, parses));
        std::unique_lock<std::mutex> hold(w.lock);
        bool head = false;
        for (std::size_t k = 0; k < taken.size(); ++k) {
            Slot& s = w.slots[taken[k].index % w.slots.size()];
            s.answer = std::move(answers[k]);
            s.done = true;
            head = head || taken[k].index == w.written;
        }
        if (head) write_from_head(w, hold);
    }
    // The input has ended for every worker waiting on it, or the output has failed.
    const std::lock_guard<std::mutex> hold(w.lock);
    w.space.notify_all();
    w.finished.notify_all();
}

}  // namespace

bool batch_flags_agree(const PredictOptions& o, std::string& error) {
    if (o.area)
        error = "--area: not with --batch";
    else if (!o.png_file.empty())
        error = "--png: not with --batch";
    else if (!o.plot_file.empty())
        error = "--plot: not with --batch";
    else if (o.step_set)
        error = "--step: not with --batch";
    else if (o.map_band_set)
        // As a single run says it: a lone frequency is a band only for --png.
        error = "--band: expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN, got \"" + o.map_band_text +
                "\"";
    else if (o.format_set && o.format != OutputFormat::CSV && o.format != OutputFormat::JSON)
        error = "--format: --batch writes csv or json";
    return error.empty();
}

int run_batch(const std::vector<std::string>& args, const PredictOptions& options, std::istream& in, std::ostream& out,
              std::ostream& err, unsigned threads, std::size_t file_bytes) {
    if (threads == 0) threads = options.threads != 0 ? options.threads : platform::usable_cpus();
    // A regular file's lines are split among the workers up front; the workers start now, while
    // the shared files and the first lines are read.
    std::optional<Crew> crew;
    if (file_bytes > 0) crew.emplace(threads);
    const auto w = std::make_shared<Window>();
    Batch& b = w->batch;
    b.label = "--batch " + options.batch_file;
    b.shared = shared_flags(args);
    b.json_out = options.format_set && options.format == OutputFormat::JSON;
    // The files every line shares, read and checked before the first line: a defaults file, a
    // sunspot table, CCIR maps or a sea mask that cannot be read would fail every line.
    b.files = load_batch_files(options, err);
    if (!b.files) return 2;
    const std::string csv_header_out = batch_csv_header(options, *b.files);

    // The form is the first non-blank character's: "{" JSON Lines, anything else a CSV header.
    std::string first;
    bool too_long = false, have_first = false;
    char lead = 0;
    while (read_line(in, first, too_long, lead)) {
        ++w->line_no;
        w->bytes_read += first.size() + 1;
        if (too_long || !blank_line(first)) {
            have_first = true;
            break;
        }
    }
    // A JSON Lines run has no header: an overlong first request fails alone, as any later one.
    b.form = have_first && lead == '{' ? InputForm::JSON_LINES : InputForm::CSV;
    if (have_first && b.form == InputForm::CSV) {
        const std::string why = too_long ? "the header is longer than " + std::to_string(MAX_LINE_BYTES) + " bytes"
                                         : read_csv_header(first, b.header);
        if (!why.empty()) {
            err << "skyhop-predict: " << b.label << ": line " << w->line_no << ": " << why << '\n';
            return 2;
        }
    }
    FirstLine pending{b.form == InputForm::JSON_LINES, too_long, std::move(first)};
    w->first_pending = pending.pending;
    w->first_too_long = pending.too_long;
    errno = 0;
    if (!b.json_out) out << csv_header_out << std::flush;
    if (!out) {
        err << "skyhop-predict: the output could not be written\n";
        return 1;
    }

    if (crew) return run_blocks(b, *crew, in, w->line_no, std::move(pending), out, err);
    w->first_line = std::move(pending.text);
    w->slots.resize(WINDOW_PER_WORKER * threads);
    w->workers = threads;
    w->in = &in;
    w->out = &out;
    w->err = &err;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work, w);
    bool stopped = false;
    {
        // The workers end once the input has (each line answered and written) or the output
        // failed; the stop is seen here only after the last writer has set it.
        std::unique_lock<std::mutex> hold(w->lock);
        w->finished.wait(hold, [&] { return w->stopped || (w->input_ended && w->written == w->read && !w->writing); });
        stopped = w->stopped;
    }
    // A worker waiting on standard input for a line that may never come is left to the end of the
    // process once the output has failed; any other input ends or sees the stop.
    for (std::thread& t : workers) {
        if (stopped && &in == &platform::standard_input())
            t.detach();
        else
            t.join();
    }
    if (stopped) return 1;
    return w->any_failed ? 2 : 0;
}

int run_batch(const std::vector<std::string>& args, const PredictOptions& options, std::ostream& out,
              std::ostream& err) {
    if (options.batch_file == "-") return run_batch(args, options, platform::standard_input(), out, err);
    // A FIFO or a device named here would block or never end; standard input is the way to stream.
    std::error_code ec;
    const auto status = std::filesystem::status(options.batch_file, ec);
    std::string why;
    std::ifstream file;
    if (ec)
        why = ec.message();
    else if (!std::filesystem::exists(status))
        why = std::strerror(ENOENT);
    else if (!std::filesystem::is_regular_file(status))
        why = "not a regular file";
    else if (file.open(options.batch_file, std::ios::binary); !file.is_open())
        why = std::strerror(errno);
    if (!why.empty()) {
        err << "skyhop-predict: --batch " << options.batch_file << ": cannot be read: " << why << '\n';
        return 2;
    }
    const std::uintmax_t bytes = std::filesystem::file_size(options.batch_file, ec);
    return run_batch(args, options, file, out, err, 0, ec ? 0 : static_cast<std::size_t>(bytes));
}
