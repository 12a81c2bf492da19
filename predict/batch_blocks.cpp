// skyhop-predict --batch over a regular file, a segment at a time (batch_blocks.h).
#include "predict/batch_blocks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "predict/crew.h"
#include "predict/modes.h"

namespace batch_lines {
namespace {

// A segment's requests a worker: enough that the workers' hand-over at a segment's end is a small
// part of the segment, few enough that a segment's answers (some 5 kB a 24-hour table) stay a
// few megabytes whatever the length of the input.
constexpr std::size_t LINES_PER_MEMBER = 256;
// One read of the input.
constexpr std::size_t READ_BYTES = std::size_t{128} * 1024;

// A request of the segment: its bytes in the segment's text, its line number in the input.
struct LineRef {
    std::size_t at = 0, size = 0, line_no = 0;
    bool too_long = false;
};

// The input's requests a segment at a time, blank lines passed over, each line as read_line in
// batch.cpp takes it (an LF or CR LF end, the last line with or without one, a line over
// MAX_LINE_BYTES read to its end and dropped).
class Segments {
  public:
    Segments(std::istream& in, std::size_t line_no, FirstLine first)
        : in_(in), line_no_(line_no), first_(std::move(first)) {}

    // The next segment of at most `limit` requests; false when the input has none left.
    bool next(std::size_t limit) {
        lines_.clear();
        text_.erase(0, pos_);
        pos_ = 0;
        if (first_.pending) {
            first_.pending = false;
            text_.insert(0, first_.text);
            lines_.push_back({0, first_.too_long ? 0 : first_.text.size(), line_no_, first_.too_long});
            pos_ = first_.text.size();
        }
        while (lines_.size() < limit && take_line()) {
        }
        return !lines_.empty();
    }
    const std::string& text() const { return text_; }
    const std::vector<LineRef>& lines() const { return lines_; }

  private:
    // One line of the input taken (kept when it is a request); false at the end of the input.
    bool take_line() {
        std::size_t end = 0, next = 0;
        for (;;) {
            const void* nl = std::memchr(text_.data() + pos_, '\n', text_.size() - pos_);
            if (nl != nullptr) {
                end = static_cast<std::size_t>(static_cast<const char*>(nl) - text_.data());
                next = end + 1;
                break;
            }
            if (text_.size() - pos_ > MAX_LINE_BYTES + 1) {
                // Over the limit whatever its end: the rest of it read and dropped.
                lines_.push_back({pos_, 0, ++line_no_, true});
                text_.resize(pos_);
                skip_rest_of_line();
                return true;
            }
            if (read_more()) continue;
            if (pos_ == text_.size()) return false;
            end = next = text_.size();  // the last line, with no line end
            break;
        }
        ++line_no_;
        std::size_t size = end - pos_;
        if (size > 0 && text_[end - 1] == '\r') --size;
        const bool too_long = size > MAX_LINE_BYTES;
        if (too_long || !blank_line(std::string_view(text_).substr(pos_, size)))
            lines_.push_back({pos_, too_long ? 0 : size, line_no_, too_long});
        pos_ = next;
        return true;
    }

    // Another piece of the input onto the text; false at its end.
    bool read_more() {
        if (ended_) return false;
        const std::size_t old = text_.size();
        text_.resize(old + READ_BYTES);
        const std::streamsize got = in_.rdbuf()->sgetn(text_.data() + old, static_cast<std::streamsize>(READ_BYTES));
        text_.resize(old + static_cast<std::size_t>(got > 0 ? got : 0));
        ended_ = got <= 0;
        return !ended_;
    }

    void skip_rest_of_line() {
        std::string piece(READ_BYTES, '\0');
        while (!ended_) {
            const std::streamsize got = in_.rdbuf()->sgetn(piece.data(), static_cast<std::streamsize>(piece.size()));
            if (got <= 0) {
                ended_ = true;
                break;
            }
            const std::string_view read(piece.data(), static_cast<std::size_t>(got));
            if (const std::size_t nl = read.find('\n'); nl != std::string_view::npos) {
                text_.append(read.substr(nl + 1));
                break;
            }
        }
    }

    std::istream& in_;
    std::size_t line_no_;
    FirstLine first_;
    std::string text_;
    std::size_t pos_ = 0;  // the first byte not yet taken
    bool ended_ = false;
    std::vector<LineRef> lines_;
};

// A worker's answers, in pieces of a fixed size kept from segment to segment: one buffer grown to
// a worker's share of a segment's answers was mapped afresh at each doubling and unmapped after,
// each unmap a TLB shoot-down on every CPU the process runs on.
class Pieces {
  public:
    // Where text went: its piece, and its place there.
    struct Place {
        std::size_t piece = 0, at = 0, size = 0;
    };
    Place add(std::string_view text) {
        if (used_ == 0 || pieces_[used_ - 1].size() + text.size() > pieces_[used_ - 1].capacity()) {
            if (used_ == pieces_.size()) {
                pieces_.emplace_back();
                pieces_.back().reserve(std::max(PIECE_BYTES, text.size()));
            } else if (pieces_[used_].capacity() < text.size()) {
                pieces_[used_].reserve(text.size());
            }
            ++used_;
        }
        std::string& piece = pieces_[used_ - 1];
        const Place place{used_ - 1, piece.size(), text.size()};
        piece += text;
        return place;
    }
    std::string_view text(const Place& p) const { return std::string_view(pieces_[p.piece]).substr(p.at, p.size); }
    void clear() {
        for (std::size_t k = 0; k < used_; ++k) pieces_[k].clear();
        used_ = 0;
    }

  private:
    // Below the size glibc maps on its own (128 kB), so each comes from the worker's arena.
    static constexpr std::size_t PIECE_BYTES = std::size_t{64} * 1024;
    std::vector<std::string> pieces_;
    std::size_t used_ = 0;
};

// Where a request's answer is: its worker, and its bytes there.
struct Placed {
    unsigned member = 0;
    bool failed = false;
    Pieces::Place out;   // the rows, or the error record
    Pieces::Place note;  // failed: the line for err
};

// A worker's own state, on cache lines apart from its neighbours'. The answers are copied into
// the worker's own pieces, so each line's answer is freed by the thread that made it: freed by
// the writer, a run's answers cost it over a millisecond (each a fetch of another CPU's cache
// lines and its arena's lock).
struct alignas(64) Member {
    std::string line;  // the request being answered
    Pieces out;        // the segment's answers, and the lines for err of those that failed
    SharedParses parses;
};

// The segment's answers in input order; the workers take runs of requests off `next`.
struct Answers {
    std::vector<Placed> placed;
    alignas(64) std::atomic<std::size_t> next{0};
};

void answer_one(const Batch& b, const Segments& s, std::size_t i, unsigned k, Member& member, Placed& placed) {
    const LineRef& ref = s.lines()[i];
    member.line.assign(s.text(), ref.at, ref.size);
    const Answer a = answer_line(b, ref.line_no, member.line, ref.too_long, member.parses);
    placed.member = k;
    placed.failed = a.failed;
    if (a.failed) {
        placed.out = member.out.add(error_record(a, b.json_out));
        placed.note = member.out.add(failed_line_note(b, a));
    } else {
        placed.out = member.out.add(a.text);
    }
}

// The requests taken a run at a time: a share of those left (a quarter of an even share among the
// members), so the runs shrink toward the end and a worker on a slower CPU (a virtual machine's
// CPUs run at different speeds under load) holds up the end by a few lines at most.
void answer_runs(const Batch& b, const Segments& s, unsigned k, Member& member, Answers& answers, unsigned members) {
    member.out.clear();
    const std::size_t count = s.lines().size();
    for (;;) {
        const std::size_t seen = answers.next.load(std::memory_order_relaxed);
        if (seen >= count) break;
        const std::size_t take = std::max<std::size_t>(1, (count - seen) / (4 * std::size_t{members}));
        const std::size_t from = answers.next.fetch_add(take, std::memory_order_relaxed);
        for (std::size_t i = from; i < count && i < from + take; ++i) answer_one(b, s, i, k, member, answers.placed[i]);
    }
}

// The answers in input order (a failed line's record on out, its line on err), flushed; false
// (with the message on err) when out failed.
bool write_answers(const std::vector<Member>& member, const std::vector<Placed>& placed, bool& any_failed,
                   std::ostream& out, std::ostream& err) {
    errno = 0;
    for (const Placed& p : placed) {
        const Pieces& from = member[p.member].out;
        out << from.text(p.out);
        if (p.failed) {
            any_failed = true;
            err << from.text(p.note);
        }
    }
    return finish_output(out, err) == 0;
}

}  // namespace

int run_blocks(const Batch& b, Crew& crew, std::istream& in, std::size_t line_no, FirstLine first, std::ostream& out,
               std::ostream& err) {
    const unsigned members = crew.size();
    std::vector<Member> member(members);
    Answers answers;
    Segments segments(in, line_no, std::move(first));
    bool stopped = false;
    bool any_failed = false;
    const std::size_t limit = LINES_PER_MEMBER * members;
    while (!stopped && segments.next(limit)) {
        const std::size_t count = segments.lines().size();
        answers.placed.assign(count, Placed{});
        answers.next.store(0, std::memory_order_relaxed);
        // The answers are written in order once all are in. A short segment is the input's last.
        crew.run([&](unsigned k) { answer_runs(b, segments, k, member[k], answers, members); }, count < limit);
        stopped = !write_answers(member, answers.placed, any_failed, out, err);
    }
    if (stopped) return 1;
    return any_failed ? 2 : 0;
}

}  // namespace batch_lines
