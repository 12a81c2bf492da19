// skyhop-predict --batch over a regular file, a segment at a time (batch_blocks.h).
#include "predict/batch_blocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <exception>
#include <istream>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "predict/crew.h"
#include "predict/modes.h"

namespace batch_lines {
namespace {

// A segment's requests a worker: enough that a segment's end (where the workers move on to the
// next one, read while they answered this one) is a small part of it, few enough that the two
// segments in flight hold a few megabytes of answers (some 5 kB a 24-hour table) whatever the
// length of the input.
constexpr std::size_t LINES_PER_MEMBER = 128;
// One read of the input.
constexpr std::size_t READ_BYTES = std::size_t{64} * 1024;
// The most requests a worker takes at once: the writer writes a run's answers only once those
// before them are in, so a worker keeps some two runs of answers in its pieces.
constexpr std::size_t MOST_A_RUN = 8;
// A segment number no segment has: the buffer is being filled.
constexpr std::size_t NO_SEGMENT = std::numeric_limits<std::size_t>::max();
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

    // Another piece of the input onto the text; false at its end. It is read into a buffer left
    // as it was allocated, then appended: the text grown by a whole read and cut back wrote (and
    // faulted in) all of its pages, some 0.1 ms a read while the workers start.
    bool read_more() {
        const std::string_view read = read_piece();
        text_.append(read);
        return !read.empty();
    }
    std::string_view read_piece() {
        if (ended_) return {};
        if (!piece_) piece_ = std::make_unique_for_overwrite<char[]>(READ_BYTES);
        const std::streamsize got = in_.rdbuf()->sgetn(piece_.get(), static_cast<std::streamsize>(READ_BYTES));
        ended_ = got <= 0;
        return ended_ ? std::string_view() : std::string_view(piece_.get(), static_cast<std::size_t>(got));
    }

    void skip_rest_of_line() {
        while (!ended_) {
            const std::string_view read = read_piece();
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
    std::unique_ptr<char[]> piece_;  // one read of the input
    std::vector<LineRef> lines_;
};

// A worker's answers, in pieces of a fixed size, each used again once the writer has written
// every answer in it. Memory the process has not touched before costs a page fault a 4 kB, and
// with 15 workers faulting at once each fault took some 4 us, a tenth of a line's time: pieces
// handed back as soon as they are written keep a worker to a few of them, warm in its cache,
// however many lines it answers. (One buffer grown to a worker's share was worse still: mapped
// afresh at each doubling and unmapped after, each unmap a TLB shoot-down on every CPU the process
// runs on.) What add returns stays where it is, whatever is added after it, until the writer has
// written it: the writer reads it while the worker goes on.
class Pieces {
  public:
    // text, the answer of the request with sequence number seq (its place in the input's
    // requests), kept; written: how many of the input's requests the writer has written.
    std::string_view add(std::string_view text, std::size_t seq, std::size_t written) {
        if (in_use_.empty() || in_use_.back().text.size() + text.size() > in_use_.back().text.capacity()) {
            while (!in_use_.empty() && in_use_.front().last <= written) {
                in_use_.front().text.clear();
                spare_.push_back(std::move(in_use_.front()));
                in_use_.pop_front();
            }
            if (spare_.empty()) spare_.emplace_back().text.reserve(PIECE_BYTES);
            in_use_.push_back(std::move(spare_.back()));
            spare_.pop_back();
            if (in_use_.back().text.capacity() < text.size()) in_use_.back().text.reserve(text.size());
        }
        Piece& piece = in_use_.back();
        const std::size_t at = piece.text.size();
        piece.text += text;
        piece.last = seq + 1;
        return std::string_view(piece.text).substr(at);
    }

  private:
    // A few answers' worth, below the size glibc maps on its own (128 kB), so each comes from
    // the worker's arena.
    static constexpr std::size_t PIECE_BYTES = std::size_t{32} * 1024;
    struct Piece {
        std::string text;
        std::size_t last = 0;  // one past the highest sequence number of the answers in it
    };
    std::deque<Piece> in_use_;  // oldest first
    std::vector<Piece> spare_;
};

// A request's answer, in its worker's pieces.
struct Placed {
    bool failed = false;
    std::string_view out;   // the rows, or the error record
    std::string_view note;  // failed: the line for err
};

// One of the two segments in flight: its text and requests (copied from the reader, which goes on
// to the next), each request's answer and whether it is in, and the counter the workers take
// runs of requests off. A worker enters it (users) and then checks that the buffer still holds
// the segment it came for; the writer refills it only once every request is written, after
// marking it as no segment and seeing no user in it.
struct Segment {
    std::string text;
    std::vector<LineRef> lines;
    std::vector<Placed> placed;
    std::size_t first_seq = 0;                           // the sequence number of its first request
    std::unique_ptr<std::atomic<unsigned char>[]> done;  // 1 once placed[i] is in
    alignas(64) std::atomic<std::size_t> next{0};
    alignas(64) std::atomic<std::size_t> number{NO_SEGMENT};
    std::atomic<unsigned> users{0};
};

// A worker's own state, on cache lines apart from its neighbours'. The answers are copied into
// the worker's own pieces, so each line's answer is freed by the thread that made it: freed by the
// writer, a run's answers cost it over a millisecond (each a fetch of another CPU's cache lines and
// its arena's lock).
struct alignas(64) Member {
    std::string line;  // the request being answered
    Pieces out;
    SharedParses parses;
};

// What the crew shares. `state` is the count of segments published, times two, plus one once no
// more will be (the input has ended, the output failed or a worker failed).
struct Run {
    Run(const Batch& batch, unsigned members, std::size_t limit) : b(batch), member(members), limit(limit) {
        for (Segment& s : segment) s.done = std::make_unique<std::atomic<unsigned char>[]>(limit);
    }
    const Batch& b;
    std::vector<Member> member;
    std::size_t limit;
    std::size_t requests = 0;  // read so far (the writer's own)
    std::array<Segment, 2> segment;
    alignas(64) std::atomic<std::size_t> state{0};
    // How many of the input's requests the writer has written: their pieces may be used again.
    alignas(64) std::atomic<std::size_t> written{0};
    // Bumped as each answer comes in, and at a stop: what the writer sleeps on.
    alignas(64) std::atomic<unsigned> progress{0};
    std::atomic<bool> stopped{false};
    std::mutex failure_lock;
    std::exception_ptr failure;

    void end_segments() {
        state.fetch_or(1, std::memory_order_release);
        state.notify_all();
    }
    // Everyone stops taking requests; the first failure is kept for the caller.
    void stop(std::exception_ptr why) {
        if (why) {
            const std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure) failure = std::move(why);
        }
        stopped.store(true, std::memory_order_release);
        end_segments();
        progress.fetch_add(1, std::memory_order_release);
        progress.notify_all();
    }
};

void answer_one(Run& r, Segment& seg, std::size_t i, Member& member) {
    const LineRef& ref = seg.lines[i];
    member.line.assign(seg.text, ref.at, ref.size);
    const Answer a = answer_line(r.b, ref.line_no, member.line, ref.too_long, member.parses);
    Placed& placed = seg.placed[i];
    placed.failed = a.failed;
    const std::size_t seq = seg.first_seq + i;
    const std::size_t written = r.written.load(std::memory_order_acquire);
    if (a.failed) {
        placed.out = member.out.add(error_record(a, r.b.json_out), seq, written);
        placed.note = member.out.add(failed_line_note(r.b, a), seq, written);
    } else {
        placed.out = member.out.add(a.text, seq, written);
    }
}

// A run of segment s's requests (at most `most`) answered by member k: a share of those left (a
// quarter of an even share among the members), so the runs shrink toward the segment's end and a
// worker on a slower CPU (a virtual machine's CPUs run at different speeds under load) holds up
// the end by a few lines at most. False when none was left to take (or the run has stopped).
bool answer_run(Run& r, std::size_t s, unsigned k, std::size_t most) {
    Segment& seg = r.segment[s % 2];
    seg.users.fetch_add(1, std::memory_order_seq_cst);
    bool took = false;
    if (seg.number.load(std::memory_order_seq_cst) == s && !r.stopped.load(std::memory_order_acquire)) {
        const std::size_t count = seg.lines.size();
        const std::size_t members = r.member.size();
        const std::size_t seen = seg.next.load(std::memory_order_relaxed);
        if (seen < count) {
            const std::size_t take =
                std::clamp<std::size_t>((count - seen) / (4 * members), 1, std::min(most, MOST_A_RUN));
            const std::size_t from = seg.next.fetch_add(take, std::memory_order_relaxed);
            Member& member = r.member[k];
            for (std::size_t i = from; i < count && i < from + take; ++i) {
                took = true;
                try {
                    if (!r.stopped.load(std::memory_order_relaxed)) answer_one(r, seg, i, member);
                } catch (...) {
                    r.stop(std::current_exception());
                }
                seg.done[i].store(1, std::memory_order_release);
                r.progress.fetch_add(1, std::memory_order_release);
                r.progress.notify_all();
            }
        }
    }
    seg.users.fetch_sub(1, std::memory_order_release);
    return took;
}

// A worker: each segment in turn, once it is published, until no more will be.
void work(Run& r, unsigned k) {
    for (std::size_t s = 0;; ++s) {
        std::size_t st = r.state.load(std::memory_order_acquire);
        while (st / 2 <= s && (st & 1) == 0) {
            wait_while(r.state, st);
            st = r.state.load(std::memory_order_acquire);
        }
        if (st / 2 <= s || r.stopped.load(std::memory_order_acquire)) return;
        while (answer_run(r, s, k, std::numeric_limits<std::size_t>::max())) {
        }
    }
}

// The reader's next segment copied into a free buffer; false when the input has no more.
bool fill(Segments& segments, Segment& seg, std::size_t s, std::size_t limit, std::size_t& requests) {
    if (!segments.next(limit)) return false;
    const std::vector<LineRef>& lines = segments.lines();
    seg.first_seq = requests;
    requests += lines.size();
    seg.text.assign(segments.text(), 0, lines.back().at + lines.back().size);
    seg.lines = lines;
    seg.placed.assign(lines.size(), Placed{});
    for (std::size_t i = 0; i < lines.size(); ++i) seg.done[i].store(0, std::memory_order_relaxed);
    seg.next.store(0, std::memory_order_relaxed);
    seg.number.store(s, std::memory_order_release);
    return true;
}

// The caller's part: the answers written in input order as they come in (a failed line's record
// on out, its line on err), the next segment read once a buffer is free, and requests answered
// one at a time while the head of the output is not in. Returns errno of a failed write, -1 for
// none.
class Writer {
  public:
    Writer(Run& r, Segments& segments, std::ostream& out, std::ostream& err)
        : r_(r), segments_(segments), out_(out), err_(err) {}

    int run() {
        try {
            loop();
        } catch (...) {
            r_.stop(std::current_exception());
        }
        return cause_;
    }
    bool any_failed() const { return any_failed_; }

  private:
    void loop() {
        for (;;) {
            const std::size_t st = r_.state.load(std::memory_order_acquire);
            const std::size_t published = st / 2;
            if (r_.stopped.load(std::memory_order_acquire)) return;
            if (w_ == published) {
                // Every published segment written: the next one read, or the end.
                if ((st & 1) != 0) return;
                if (!refill(published)) std::this_thread::yield();  // a worker on its way out of the buffer
                continue;
            }
            Segment& seg = r_.segment[w_ % 2];
            write_ready(seg);
            if (cause_ >= 0) return;
            if (i_ == seg.lines.size()) {
                put();  // written before moving on: the input's end may come next
                if (cause_ >= 0) return;
                ++w_;
                i_ = 0;
                continue;
            }
            if ((st & 1) == 0 && published == w_ + 1) refill(published);
            if (answer_run(r_, w_, 0, 1) || (published > w_ + 1 && answer_run(r_, w_ + 1, 0, 1))) continue;
            // Nothing to take: the head line is being answered by a worker.
            put();
            flush();
            if (cause_ >= 0) return;
            const unsigned seen = r_.progress.load(std::memory_order_acquire);
            if (seg.done[i_].load(std::memory_order_acquire) == 0 && !r_.stopped.load(std::memory_order_acquire))
                wait_while(r_.progress, seen);
        }
    }

    // The buffer of segment s - 2 (all written) filled with segment s, once no worker is in it;
    // false while one is.
    bool refill(std::size_t s) {
        Segment& seg = r_.segment[s % 2];
        seg.number.store(NO_SEGMENT, std::memory_order_seq_cst);
        if (seg.users.load(std::memory_order_seq_cst) != 0) return false;
        if (fill(segments_, seg, s, r_.limit, r_.requests)) {
            r_.state.fetch_add(2, std::memory_order_release);
            r_.state.notify_all();
        } else {
            r_.end_segments();
        }
        return true;
    }

    // The answers in from the head; a worker's consecutive ones are written as one piece.
    void write_ready(Segment& seg) {
        while (i_ < seg.lines.size() && seg.done[i_].load(std::memory_order_acquire) != 0) {
            if (r_.stopped.load(std::memory_order_acquire)) return;
            const Placed& p = seg.placed[i_];
            const std::size_t seq = seg.first_seq + i_++;
            if (!pending_.empty() && pending_.data() + pending_.size() == p.out.data()) {
                pending_ = std::string_view(pending_.data(), pending_.size() + p.out.size());
            } else {
                put();
                pending_ = p.out;
            }
            pending_end_ = seq + 1;
            if (p.failed) {
                any_failed_ = true;
                err_ << p.note;
            }
            if (pending_.size() >= WRITE_BYTES) put();
        }
    }
    // What is gathered written, and its pieces handed back to their workers.
    void put() {
        if (cause_ >= 0) return;
        if (!pending_.empty()) {
            errno = 0;
            out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
            pending_ = {};
            check();
        }
        r_.written.store(pending_end_, std::memory_order_release);
    }
    void flush() {
        errno = 0;
        out_.flush();
        check();
    }
    void check() {
        if (out_) return;
        cause_ = errno;
        r_.stop(nullptr);
    }

    // Answers gathered for one write.
    static constexpr std::size_t WRITE_BYTES = std::size_t{64} * 1024;
    Run& r_;
    Segments& segments_;
    std::ostream& out_;
    std::ostream& err_;
    std::size_t w_ = 0, i_ = 0;    // the next answer to write: its segment, its place there
    std::string_view pending_;     // answers taken, not yet written
    std::size_t pending_end_ = 0;  // the sequence number after the last of them
    int cause_ = -1;
    bool any_failed_ = false;
};

}  // namespace

int run_blocks(const Batch& b, Crew& crew, std::istream& in, std::size_t line_no, FirstLine first, std::ostream& out,
               std::ostream& err) {
    const std::size_t limit = LINES_PER_MEMBER * crew.size();
    Run r(b, crew.size(), limit);
    Segments segments(in, line_no, std::move(first));
    if (fill(segments, r.segment[0], 0, limit, r.requests))
        r.state.store(2, std::memory_order_release);
    else
        r.state.store(1, std::memory_order_release);
    Writer writer(r, segments, out, err);
    int cause = -1;
    crew.run(
        [&](unsigned k) {
            if (k == 0)
                cause = writer.run();
            else
                work(r, k);
        },
        true);
    if (r.failure) std::rethrow_exception(r.failure);
    errno = cause >= 0 ? cause : 0;  // the reason finish_output names
    if (finish_output(out, err) != 0) return 1;
    return writer.any_failed() ? 2 : 0;
}

}  // namespace batch_lines
