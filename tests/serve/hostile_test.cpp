// A few thousand hostile connections against the real router, with the server's real deadlines,
// while good requests run beside them: random bytes, endless lines, header floods, silent and
// trickling clients, half-closed and reset sockets, clients that leave without reading, and crowds
// of idle clients that send half a head and stop. The server must answer every one it can with a
// whole 4xx (505 for a version it does not speak) or close it, hold a head that never ends no longer
// than its deadline, and answer good requests correctly throughout and afterwards.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "serve/command.h"
#include "serve/hamclock.h"
#include "serve/routes.h"
#include "serve/server.h"
#include "serve_test_support.h"

namespace {

using namespace serve_test;

const std::string GOOD =
    "/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=3&RXLAT=-33.9&RXLNG=18.4&TXLAT=52.2"
    "&TXLNG=21.0&UTC=9&PATH=0&POW=100&MODE=38&TOA=3.0";

// The server's real deadline for a request head.
const int READ_DEADLINE_MS = serve::ServerOptions{}.read_timeout_ms;

// What the server sent until it closed, and whether it did close (rather than `wait_ms` passing).
std::string read_until_closed(int fd, int wait_ms, bool& closed) {
    std::string out;
    char chunk[65536];
    closed = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) <= 0) return out;
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            closed = true;
            return out;
        }
        out.append(chunk, static_cast<std::size_t>(got));
    }
}

// Sockets whose head never ends (an endless line, a flood of headers, a head cut short by a
// half-close): held by the server without a thread until its deadline, then closed with nothing
// sent; checked all together at the end.
struct Held {
    std::mutex mutex;
    std::vector<int> fds;
    void add(int fd) {
        const std::lock_guard lock(mutex);
        fds.push_back(fd);
    }
};

// One hostile client of kind `kind`; true when what came back is acceptable: a whole refusal (4xx,
// 429 while the limit is full, 505 for a version it does not speak), or the connection closed with
// nothing sent (what the HTTP library does with bytes that are no HTTP request).
bool hostile_client(int port, int kind, std::mt19937& random, Held& held) {
    const int fd = connect_loopback(port);
    if (fd < 0) return true;  // the backlog was full for a moment: nothing was sent
    std::string bytes;
    bool half_close = false, endless = false;
    switch (kind) {
        case 0: {  // random bytes, then our end closed (held when they hold no line end)
            bytes.resize(1 + random() % 3000);
            for (char& c : bytes) c = static_cast<char>(random());
            half_close = true;
            endless = true;
            break;
        }
        case 1:  // an endless request line
            bytes = "GET /" + std::string(20000 + random() % 5000, 'A');
            endless = true;
            break;
        case 2:  // a header flood
            bytes = "GET / HTTP/1.1\r\n";
            for (int i = 0; i < 200; ++i) bytes += "X-Flood-" + std::to_string(i) + ": yes\r\n";
            endless = true;
            break;
        case 3:  // a head cut short and the socket half-closed: held like a head that never ends
            bytes = "GET /ham/HamClock/fetchBandConditions.pl?MONTH=3 HTTP/1.0\r\nHost:";
            half_close = true;
            endless = true;
            break;
        case 4:  // bad percent-encoding, a body, a bad version
            bytes = random() % 3 == 0   ? "GET /%G0 HTTP/1.0\r\n\r\n"
                    : random() % 2 == 0 ? "GET / HTTP/1.0\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 'b')
                                        : "GET / HTTP/9.9\r\n\r\n";
            break;
        case 5: {  // reset at once, with the request only half sent
            send_bytes(fd, "GET /ham/HamClock/fetchVOACAPArea.pl?");
            linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::close(fd);
            return true;
        }
        case 6:  // a good request, and gone before the reply
            send_bytes(fd, "GET " + GOOD + " HTTP/1.0\r\n\r\n");
            ::close(fd);
            return true;
        default:  // a bad query on a real endpoint
            bytes = "GET /ham/HamClock/fetchVOACAP-MUF.pl?WIDTH=99999999999999999999&TXLAT=%2B%2B HTTP/1.0\r\n\r\n";
            break;
    }
    send_bytes(fd, bytes);
    if (half_close) ::shutdown(fd, SHUT_WR);
    bool closed = false;
    const std::string reply = read_until_closed(fd, endless ? 500 : 5000, closed);
    if (reply.empty() && !closed && endless) {
        held.add(fd);
        return true;
    }
    ::close(fd);
    const Reply r = parse_reply(reply);
    if (reply.empty()) return closed;
    return r.whole && ((r.status >= 400 && r.status < 500) || r.status == 505);
}

// `count` connections that each send half a head and stop.
std::vector<int> idle_clients(int port, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = connect_loopback(port);
        if (fd < 0) continue;
        send_bytes(fd, "GET / HTTP/1.0\r\n");
        fds.push_back(fd);
    }
    return fds;
}

// Whether the server closed each of `fds` with nothing sent, within its deadline and a margin.
int closed_in_time(const std::vector<int>& fds) {
    int count = 0;
    for (const int fd : fds) {
        bool closed = false;
        if (read_until_closed(fd, READ_DEADLINE_MS + 3000, closed).empty() && closed) ++count;
        ::close(fd);
    }
    return count;
}

TEST(ServeHostile, ThousandsOfBadClientsNeitherCrashNorStarveGoodOnes) {
    serve::Service service;
    serve::load_service(service, SKYHOP_SOURCE_DIR "/data");
    const std::string expected = [&] {
        serve::ResponseCache none({0, 0});
        serve::Request request;
        int status = 0;
        std::string why;
        serve::parse_request_head("GET " + GOOD + " HTTP/1.0\r\n\r\n", {}, request, status, why);
        return serve::route_request(service, request, none).body;
    }();
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 26);

    serve::ResponseCache cache;
    serve::ServerOptions options;
    options.port = 0;
    options.threads = 4;
    serve::Server server;
    std::string why;
    ASSERT_TRUE(server.start(
        options, [&](const serve::Request& r) { return serve::route_request(service, r, cache); }, why))
        << why;
    const int port = server.port();

    // Idle clients first, 4 (as many as threads) and then 64: good requests are answered beside
    // them, while they are all still held.
    for (const int crowd : {4, 64}) {
        const std::vector<int> idle = idle_clients(port, crowd);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(get(port, GOOD).body, expected) << crowd << " idle";
        std::vector<pollfd> still(idle.size());
        for (std::size_t i = 0; i < idle.size(); ++i) still[i] = {idle[i], POLLIN, 0};
        EXPECT_EQ(::poll(still.data(), still.size(), 0), 0) << "an idle client was dropped before its deadline";
        for (const int fd : idle) ::close(fd);
    }

    Held held;
    std::atomic<int> bad_answers{0}, hostile_done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(1234 + static_cast<unsigned>(t));
            for (int i = 0; i < 400; ++i) {
                if (!hostile_client(port, static_cast<int>(random() % 8), random, held)) ++bad_answers;
                ++hostile_done;
            }
        });
    // Silent and trickling clients, held open beside the flood until the server drops them.
    std::atomic<int> silent_open{0}, silent_closed{0};
    threads.emplace_back([&] {
        std::vector<int> silent;
        for (int i = 0; i < 30; ++i) {
            const int fd = connect_loopback(port);
            if (fd < 0) continue;
            if (i % 2 == 0) send_bytes(fd, "G");
            silent.push_back(fd);
        }
        silent_open = static_cast<int>(silent.size());
        silent_closed = closed_in_time(silent);
    });
    // Good requests all the while: each is the right matrix, or a whole 429 while the limit is full.
    std::atomic<int> good_ok{0}, good_busy{0}, good_wrong{0};
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            while (hostile_done.load() < 6 * 400) {
                const Reply r = get(port, GOOD);
                if (r.status == 200 && r.body == expected)
                    ++good_ok;
                else if (r.status == 429 && r.whole)
                    ++good_busy;
                else
                    ++good_wrong;
            }
        });
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(bad_answers.load(), 0);
    EXPECT_EQ(good_wrong.load(), 0);
    EXPECT_GT(good_ok.load(), 0);
    EXPECT_EQ(silent_closed.load(), silent_open.load());
    EXPECT_EQ(closed_in_time(held.fds), static_cast<int>(held.fds.size()));
    // Afterwards the server answers as before, uncached and cached alike.
    EXPECT_EQ(get(port, GOOD).body, expected);
    const Reply fresh = get(port, GOOD + "&SSN=40");
    EXPECT_EQ(fresh.status, 200);
    EXPECT_EQ(std::count(fresh.body.begin(), fresh.body.end(), '\n'), 26);
    server.stop();
}

}  // namespace
