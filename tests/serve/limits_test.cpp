// The server's two counted limits exactly at their bound and one past it: a request line of
// max_request_line bytes is answered and one byte more is 414, by the parser and over the wire; the
// max_connections-th open connection is answered and the one after it hears 429.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "serve/http.h"
#include "serve/server.h"
#include "serve_test_support.h"

namespace {

using namespace serve_test;

// "GET /aaa... HTTP/1.0" of exactly `length` bytes, without its line end.
std::string request_line_of(std::size_t length) {
    const std::string frame = "GET / HTTP/1.0";
    return "GET /" + std::string(length - frame.size(), 'a') + " HTTP/1.0";
}

TEST(RequestLineLimit, TheParserTakesTheLimitAndRefusesOneByteMore) {
    const serve::RequestLimits limits;
    ASSERT_EQ(limits.max_request_line, 8192U);
    const struct {
        std::size_t length;
        const char* line_end;
        bool taken;
    } cases[] = {
        {8192, "\r\n", true}, {8193, "\r\n", false}, {8192, "\n", true}, {8193, "\n", false}, {8191, "\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes, " << (c.line_end[0] == '\r' ? "CR LF" : "LF"));
        const std::string head = request_line_of(c.length) + c.line_end + c.line_end;
        serve::Request request;
        int status = 0;
        std::string why;
        EXPECT_EQ(serve::parse_request_head(head, limits, request, status, why), c.taken) << why;
        if (!c.taken) {
            EXPECT_EQ(status, 414);
            EXPECT_EQ(why, "request line longer than 8192 bytes");
        }
        // The early check on bytes still arriving agrees: before the line end, and after a CR LF
        // (after a bare LF it leaves one byte for the CR it cannot tell is missing).
        std::vector<std::string> so_far = {request_line_of(c.length)};
        if (c.line_end[0] == '\r') so_far.push_back(head);
        for (const std::string& bytes : so_far) {
            int early_status = 0;
            std::string early_why;
            EXPECT_EQ(serve::head_too_long(bytes, limits, early_status, early_why), !c.taken)
                << bytes.size() << " bytes so far";
            if (!c.taken) {
                EXPECT_EQ(early_status, 414);
            }
        }
    }
}

serve::Response echo_path(const serve::Request& request) {
    serve::Response response;
    response.body = "path length " + std::to_string(request.path.size()) + "\n";
    return response;
}

TEST(RequestLineLimit, OverTheWireTheLimitIsAnsweredAndOneByteMoreIs414) {
    serve::Server server;
    serve::ServerOptions options;
    options.port = 0;
    options.threads = 2;
    options.read_timeout_ms = 2000;
    std::string why;
    ASSERT_TRUE(server.start(options, echo_path, why)) << why;
    const std::size_t limit = options.limits.max_request_line;
    const Reply at = parse_reply(round_trip(server.port(), request_line_of(limit) + "\r\n\r\n"));
    EXPECT_EQ(at.status, 200) << at.status_line << ": " << at.body;
    EXPECT_EQ(at.body, "path length " + std::to_string(limit - 14 + 1) + "\n");
    const Reply past = parse_reply(round_trip(server.port(), request_line_of(limit + 1) + "\r\n\r\n"));
    EXPECT_EQ(past.status, 414) << past.status_line;
    EXPECT_EQ(past.body, "414 URI Too Long: request line longer than 8192 bytes\n");
}

// A handler that holds every request for /hold until released, and counts those it holds: a held
// request is an open connection the server has taken and counted.
struct Holder {
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;

    serve::Response operator()(const serve::Request& request) {
        serve::Response response;
        response.body = "path=" + request.path + "\n";
        if (request.path != "/hold") return response;
        std::unique_lock lock(mutex);
        ++holding;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        --holding;
        return response;
    }
    bool wait_for(int count, std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, wait, [&] { return holding >= count; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

TEST(ConnectionLimit, TheLimitsLastConnectionIsAnsweredAndTheNextHears429) {
    constexpr int LIMIT = 3;
    Holder holder;
    serve::Server server;
    serve::ServerOptions options;
    options.port = 0;
    options.threads = LIMIT + 1;  // a thread free beside every held request
    options.max_connections = LIMIT;
    options.read_timeout_ms = 5000;
    std::string why;
    ASSERT_TRUE(server.start(
        options, [&](const serve::Request& r) { return holder(r); }, why))
        << why;
    // Whatever fails below, the held requests are let go before the server stops (it waits for them).
    struct LetGo {
        Holder& holder;
        ~LetGo() { holder.release(); }
    } let_go{holder};

    // Holds one more connection in the handler. A connection that closed a moment ago may not yet
    // be counted out, and a hold refused for it is tried again.
    std::vector<int> held;
    auto hold_one = [&] {
        const int want = static_cast<int>(held.size()) + 1;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const int fd = connect_loopback(server.port());
            if (fd < 0) continue;
            send_bytes(fd, "GET /hold HTTP/1.0\r\n\r\n");
            // Held, or refused (its reply arrives), whichever comes first.
            for (int wait = 0; wait < 100; ++wait) {
                if (holder.wait_for(want, std::chrono::milliseconds(100))) {
                    held.push_back(fd);
                    return true;
                }
                pollfd reply{fd, POLLIN, 0};
                if (::poll(&reply, 1, 0) > 0) break;
            }
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    // A refusal is answered at once; an answer at the limit may have to wait for a closed
    // connection to be counted out, so a 429 there is asked again.
    auto status_of_one_more = [&](int retry_while) {
        int status = 0;
        for (int attempt = 0; attempt < 20; ++attempt) {
            status = parse_reply(round_trip(server.port(), "GET /one HTTP/1.0\r\n\r\n", false, 4000)).status;
            if (status != retry_while) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status;
    };

    for (int i = 0; i < LIMIT - 1; ++i) ASSERT_TRUE(hold_one()) << "holding connection " << i + 1;
    // LIMIT - 1 held: the LIMIT-th open connection is answered.
    EXPECT_EQ(status_of_one_more(429), 200);
    EXPECT_EQ(server.refused_busy(), 0U);
    // LIMIT held: the next one is past the limit.
    ASSERT_TRUE(hold_one()) << "holding connection " << LIMIT;
    EXPECT_EQ(status_of_one_more(-1), 429);
    EXPECT_GE(server.refused_busy(), 1U);

    holder.release();
    for (const int fd : held) {
        EXPECT_EQ(parse_reply(read_to_end(fd)).body, "path=/hold\n");
        ::close(fd);
    }
}

}  // namespace
