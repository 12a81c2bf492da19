// The server's wire: strict parsing and its refusals, HEAD, the deadlines, the connection limit,
// and the router's cache key and LRU.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "serve/command.h"
#include "serve/routes.h"
#include "serve/server.h"
#include "serve_test_support.h"
#include "shipped_service.h"

namespace {

using namespace serve_test;

// The echo handler: the decoded path and query back, one "name=value" a line.
serve::Response echo(const serve::Request& request) {
    if (request.path == "/throw") throw std::runtime_error("boom");
    serve::Response response;
    response.body = "path=" + request.path + "\n";
    for (const auto& [name, value] : request.query) response.body += name + "=" + value + "\n";
    return response;
}

struct EchoServer {
    serve::Server server;
    explicit EchoServer(serve::ServerOptions options = quick()) {
        std::string why;
        if (!server.start(options, echo, why)) throw std::runtime_error(why);
    }
    static serve::ServerOptions quick() {
        serve::ServerOptions o;
        o.port = 0;
        o.threads = 2;
        o.read_timeout_ms = 400;
        return o;
    }
    int port() const { return server.port(); }
};

TEST(ServeWire, EachMalformedOrOverLimitRequestGetsItsStatus) {
    EchoServer s;
    const std::string long_line = "GET /" + std::string(9000, 'a') + " HTTP/1.0\r\n\r\n";
    const std::string long_query = "GET /?q=" + std::string(5000, 'b') + " HTTP/1.0\r\n\r\n";
    std::string many_headers = "GET / HTTP/1.0\r\n";
    for (int i = 0; i < 65; ++i) many_headers += "X-" + std::to_string(i) + ": 1\r\n";
    many_headers += "\r\n";
    const std::string big_headers = "GET / HTTP/1.0\r\nX-Big: " + std::string(17000, 'c') + "\r\n\r\n";
    // `ours`: the refusal is our parser's, with its one line. The rest the HTTP library decides
    // before a request reaches us: its own refusal page (status 0: the connection closed without
    // a reply to a line that is no HTTP at all), and two forms it reads leniently, as RFC 9112
    // lets a server (a doubled blank in the request line, a folded header unfolded).
    const struct {
        const char* label;
        std::string bytes;
        int status;
        bool ours = true;
    } cases[] = {
        {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", 200},
        {"HTTP/1.1 answered as 1.0", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"bare LF lines", "GET / HTTP/1.0\nHost: x\n\n", 200},
        {"POST", "POST / HTTP/1.0\r\n\r\n", 405},
        {"unknown method", "BREW / HTTP/1.0\r\n\r\n", 405},
        {"body by length", "GET / HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello", 413},
        {"zero length is no body", "GET / HTTP/1.0\r\nContent-Length: 0\r\n\r\n", 200},
        {"chunked body", "GET / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 413},
        {"bad length", "GET / HTTP/1.0\r\nContent-Length: -1\r\n\r\n", 400, false},
        {"bad percent in path", "GET /%zz HTTP/1.0\r\n\r\n", 400},
        {"cut percent in query", "GET /?a=%4 HTTP/1.0\r\n\r\n", 400},
        {"decoded NUL", "GET /a%00b HTTP/1.0\r\n\r\n", 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", 505, false},
        {"not HTTP", "GET / HTTX/1.0\r\n\r\n", 400, false},
        {"two blanks", "GET  / HTTP/1.0\r\n\r\n", 200, false},
        {"no version", "GET /\r\n\r\n", 400, false},
        {"not a path", "GET relative HTTP/1.0\r\n\r\n", 400},
        {"one word", "GARBAGE\r\n\r\n", 0, false},
        {"header without colon", "GET / HTTP/1.0\r\nNoColon\r\n\r\n", 400, false},
        {"folded header", "GET / HTTP/1.0\r\nX-A: 1\r\n  more\r\n\r\n", 200, false},
        {"blank in header name", "GET / HTTP/1.0\r\nX A: 1\r\n\r\n", 400},
        {"request line over 8 KiB", long_line, 414},
        {"query over 4 KiB", long_query, 414},
        {"65 header lines", many_headers, 431},
        {"headers over 16 KiB", big_headers, 431, false},
        {"handler throws", "GET /throw HTTP/1.0\r\n\r\n", 500},
    };
    for (const auto& c : cases) {
        const std::string bytes = round_trip(s.port(), c.bytes);
        const Reply r = parse_reply(bytes);
        EXPECT_EQ(r.status, c.status) << c.label << ": " << r.status_line;
        if (c.status == 0) {
            EXPECT_TRUE(bytes.empty()) << c.label;
            continue;
        }
        EXPECT_EQ(r.status_line.substr(0, 7), "HTTP/1.") << c.label;
        EXPECT_EQ(r.header("Connection"), "close") << c.label;
        if (!c.ours && c.status != 200) continue;
        EXPECT_EQ(r.status_line.substr(0, 9), "HTTP/1.0 ") << c.label;
        EXPECT_TRUE(r.whole) << c.label;
        // A refusal says why on one line that starts with its status.
        if (c.status != 200) {
            EXPECT_EQ(r.body.rfind(std::to_string(c.status) + " ", 0), 0U) << c.label << ": " << r.body;
        }
    }
    const Reply refused = parse_reply(round_trip(s.port(), "DELETE / HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(refused.header("Allow"), "GET, HEAD");
}

TEST(ServeWire, DecodesThePathAndQueryAndAnswersHeadWithoutBody) {
    EchoServer s;
    const Reply r = get(s.port(), "/a%20b?x=1+2&y=%41&flag&=v&&z=");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "path=/a b\nx=1 2\ny=A\nflag=\n=v\nz=\n");
    const Reply head = get(s.port(), "/a%20b?x=1+2&y=%41&flag&=v&&z=", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(r.body.size()));
    EXPECT_TRUE(head.body.empty());
}

TEST(ServeWire, SlowAndSilentClientsHoldNoThreadAndAreClosedAfterTheDeadline) {
    serve::ServerOptions options = EchoServer::quick();
    options.threads = 1;  // one thread: a client that held it would block the good request below
    options.read_timeout_ms = 1000;
    EchoServer s(options);
    const int silent = connect_loopback(s.port());
    const int slow = connect_loopback(s.port());
    send_bytes(slow, "GET / HT");
    // Answered while both are still held, well inside their deadline.
    EXPECT_EQ(get(s.port(), "/").status, 200);
    pollfd held[2] = {{silent, POLLIN, 0}, {slow, POLLIN, 0}};
    EXPECT_EQ(::poll(held, 2, 0), 0) << "a held client was closed before its deadline";
    // Then each is closed, with nothing sent: the library answers no half-sent head.
    for (const int fd : {silent, slow}) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(read_to_end(fd, 5000), "");
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(4000));
        ::close(fd);
    }
    EXPECT_EQ(get(s.port(), "/").status, 200);
}

TEST(ServeWire, ConnectionsBeyondTheLimitHear429AtOnce) {
    serve::ServerOptions options = EchoServer::quick();
    options.threads = 1;
    options.max_connections = 2;
    options.read_timeout_ms = 5000;
    EchoServer s(options);
    const int held_a = connect_loopback(s.port());
    const int held_b = connect_loopback(s.port());
    // The third is refused by the acceptor while both are held (the refusal does not wait for the
    // held ones' deadline); the counts tell when the acceptor has taken the first two.
    std::string refused;
    for (int attempt = 0; attempt < 50 && parse_reply(refused).status != 429; ++attempt)
        refused = round_trip(s.port(), "GET / HTTP/1.0\r\n\r\n", false, 4000);
    EXPECT_EQ(parse_reply(refused).status, 429);
    EXPECT_NE(refused.find("\r\nRetry-After: 1\r\n"), std::string::npos) << refused;
    EXPECT_GE(s.server.refused_busy(), 1U);
    send_bytes(held_a, "GET /a HTTP/1.0\r\n\r\n");
    send_bytes(held_b, "GET /b HTTP/1.0\r\n\r\n");
    EXPECT_EQ(parse_reply(read_to_end(held_a)).body, "path=/a\n");
    EXPECT_EQ(parse_reply(read_to_end(held_b)).body, "path=/b\n");
    ::close(held_a);
    ::close(held_b);
}

TEST(ServeWire, AnswersOnIpv6Loopback) {
    serve::ServerOptions options = EchoServer::quick();
    options.host = "::1";
    serve::Server server;
    std::string why;
    if (!server.start(options, echo, why)) GTEST_SKIP() << "no IPv6 loopback here: " << why;
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<std::uint16_t>(server.port()));
    a.sin6_addr = in6addr_loopback;
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    send_bytes(fd, "GET /six HTTP/1.1\r\nHost: [::1]\r\n\r\n");
    EXPECT_EQ(parse_reply(read_to_end(fd)).body, "path=/six\n");
    ::close(fd);
}

TEST(ServeWire, ListenAddressesAndLoopback) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
        bool loopback;
    } cases[] = {
        {"127.0.0.1:8073", true, "127.0.0.1", 8073, true},
        {"127.1.2.3:0", true, "127.1.2.3", 0, true},
        {"localhost:80", true, "127.0.0.1", 80, true},
        {"0.0.0.0:8073", true, "0.0.0.0", 8073, false},
        {"192.168.1.5:8073", true, "192.168.1.5", 8073, false},
        {"[::1]:8073", true, "::1", 8073, true},
        {"[::]:8073", true, "::", 8073, false},
        {"127.0.0.1", false, "", 0, false},
        {"127.0.0.1:65536", false, "", 0, false},
        {"127.0.0.1:-1", false, "", 0, false},
        {"127.0.0.1:", false, "", 0, false},
        {"::1:8073", false, "", 0, false},
        {"[::1]8073", false, "", 0, false},
        {"example.org:80", false, "", 0, false},
    };
    for (const auto& c : cases) {
        std::string host, why;
        int port = -1;
        EXPECT_EQ(serve::parse_listen_address(c.text, host, port, why), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
        EXPECT_EQ(serve::is_loopback_address(host), c.loopback) << c.text;
    }
    EXPECT_EQ(serve::listen_url("::1", 80), "http://[::1]:80/");
}

serve::Request request_of(const std::string& path, serve::Fields query) {
    serve::Request r;
    r.path = path;
    r.query = std::move(query);
    return r;
}

TEST(ServeCache, KeysReadNumbersAsTheEndpointsDoAndIgnoreOrder) {
    const struct {
        const char* label;
        serve::Request a, b;
        bool same;
    } cases[] = {
        {"positions as read, not rounded", request_of("/p", {{"TXLAT", "51.47"}, {"TXLNG", "-0.12"}}),
         request_of("/p", {{"TXLAT", "51.5"}, {"TXLNG", "-0.1"}}), false},
        {"0.1 degree apart", request_of("/p", {{"deLat", "51.4"}}), request_of("/p", {{"deLat", "51.5"}}), false},
        {"order of parameters", request_of("/p", {{"A", "1"}, {"B", "2"}}), request_of("/p", {{"B", "2"}, {"A", "1"}}),
         true},
        {"the first of a repeated name", request_of("/p", {{"ssn", "71"}, {"ssn", "100"}}),
         request_of("/p", {{"ssn", "100"}, {"ssn", "71"}}), false},
        {"MHz written two ways", request_of("/p", {{"MHZ", "14.1"}}), request_of("/p", {{"MHZ", "14.10"}}), true},
        {"a plus sign and an exponent", request_of("/p", {{"POW", "+100"}}), request_of("/p", {{"POW", "1e2"}}), true},
        {"another band", request_of("/p", {{"MHZ", "14.1"}}), request_of("/p", {{"MHZ", "18.1"}}), false},
        {"a hair above the range", request_of("/p", {{"ssn", "300"}}), request_of("/p", {{"ssn", "300.004"}}), false},
        {"a hair below a month", request_of("/p", {{"MONTH", "1"}}), request_of("/p", {{"MONTH", "0.99999999"}}),
         false},
        {"a hair past the pole", request_of("/p", {{"TXLAT", "90"}}), request_of("/p", {{"TXLAT", "90.0000001"}}),
         false},
        {"minus zero", request_of("/p", {{"TXLNG", "-0.01"}}), request_of("/p", {{"TXLNG", "0"}}), false},
        {"texts as sent", request_of("/p", {{"mode", "CW"}}), request_of("/p", {{"mode", "cw"}}), false},
        {"not a number stays a text", request_of("/p", {{"SSN", "nan"}}), request_of("/p", {{"SSN", "inf"}}), false},
        {"another path", request_of("/p", {}), request_of("/q", {}), false},
        {"a value holding & and =", request_of("/p", {{"p", "x&path=LP"}}),
         request_of("/p", {{"p", "x"}, {"path", "LP"}}), false},
        {"a name holding =", request_of("/p", {{"a=b", "c"}}), request_of("/p", {{"a", "b=c"}}), false},
        {"a path holding ?", request_of("/p?SSN=71", {}), request_of("/p", {{"SSN", "71"}}), false},
        {"a value holding %26", request_of("/p", {{"p", "%26"}}), request_of("/p", {{"p", "&"}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serve::cache_key(c.a) == serve::cache_key(c.b), c.same)
            << c.label << ": " << serve::cache_key(c.a) << " / " << serve::cache_key(c.b);
}

serve::Response shareable_reply(std::string body) {
    serve::Response r;
    r.body = std::move(body);
    r.headers.emplace_back("Cache-Control", "public, max-age=600");
    return r;
}

TEST(ServeCache, KeepsOnlyShareableRepliesAndDropsTheLeastRecentlyUsed) {
    serve::ResponseCache cache({2, 1 << 20});
    int computed = 0;
    bool hit = false;
    auto answer = [&](std::string key) {
        return cache.get_or_compute(
            key,
            [&] {
                ++computed;
                return shareable_reply("body of " + key);
            },
            hit);
    };
    answer("a");
    answer("b");
    EXPECT_EQ(answer("a").body, "body of a");  // a is now the most recent
    EXPECT_TRUE(hit);
    answer("c");  // drops b
    EXPECT_EQ(cache.entries(), 2U);
    answer("a");
    EXPECT_TRUE(hit);
    answer("b");
    EXPECT_FALSE(hit);
    EXPECT_EQ(computed, 4);

    // Refusals and replies not marked public are computed every time.
    int private_computed = 0;
    for (int i = 0; i < 2; ++i) {
        cache.get_or_compute(
            "e",
            [&] {
                ++private_computed;
                return serve::error_response(400, "no");
            },
            hit);
        cache.get_or_compute(
            "p",
            [&] {
                ++private_computed;
                return serve::Response{};
            },
            hit);
    }
    EXPECT_EQ(private_computed, 4);

    // A reply larger than the whole byte budget is answered and not kept.
    serve::ResponseCache small({8, 1000});
    small.get_or_compute(
        "big", [] { return shareable_reply(std::string(5000, 'x')); }, hit);
    EXPECT_EQ(small.entries(), 0U);
    EXPECT_LE(small.bytes(), 1000U);
}

// A parameter whose value holds "&PATH=1" once shared the key of the request that really asks for
// the long path: asked first, it left its short-path matrix in the cache for the other.
TEST(ServeCache, AnEncodedSeparatorCannotPoisonAnotherRequestsAnswer) {
    const serve::Service& service = shipped_service();
    const std::string base =
        "/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=12&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16"
        "&POW=100&MODE=19&TOA=3";
    const std::string carrier = base + "&P=x%26PATH%3D1", long_path = base + "&P=x&PATH=1";
    serve::ResponseCache shared, none({0, 0});
    const serve::Response first = serve::route_request(service, parsed_request(carrier), shared);
    const serve::Response second = serve::route_request(service, parsed_request(long_path), shared);
    ASSERT_EQ(first.status, 200) << first.body;
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_NE(second.body, first.body);
    EXPECT_EQ(second.body, serve::route_request(service, parsed_request(long_path), none).body);
}

// Each pair's first request is answered and kept; the second must get what it gets alone. A key
// that rounded numbers once answered the second of each from the first's entry: a refusal became a
// 200 (ssn=300.004, MONTH=0.99999999, TXLAT=90.0000001), and a dashboard's own ssn or a HamClock's
// power got another request's figures.
TEST(ServeCache, EachRequestGetsWhatItGetsAloneWhateverWasAskedBefore) {
    const serve::Service& service = shipped_service();
    const std::string bands =
        "/ham/HamClock/fetchBandConditions.pl?YEAR=2026&RXLAT=40.7&RXLNG=-74&TXLNG=-0.1&UTC=16"
        "&MODE=19&TOA=3&PATH=0";
    const std::string hourly = "/api/predict/hourly?txLat=51.5&txLon=-0.1&rxLat=40.7&rxLon=-74&month=12";
    const struct {
        std::string first, second;
    } pairs[] = {
        {hourly + "&ssn=300", hourly + "&ssn=300.004"},
        {bands + "&MONTH=1&TXLAT=51.5&POW=100", bands + "&MONTH=0.99999999&TXLAT=51.5&POW=100"},
        {bands + "&MONTH=12&TXLAT=90&POW=100", bands + "&MONTH=12&TXLAT=90.0000001&POW=100"},
        {bands + "&MONTH=12&TXLAT=51.5&POW=100", bands + "&MONTH=12&TXLAT=51.5&POW=1000"},
        {hourly, hourly + "&ssn=71"},
    };
    for (const auto& pair : pairs) {
        serve::ResponseCache shared, none({0, 0});
        const serve::Response first = serve::route_request(service, parsed_request(pair.first), shared);
        ASSERT_EQ(first.status, 200) << pair.first << ": " << first.body;
        const serve::Response second = serve::route_request(service, parsed_request(pair.second), shared);
        const serve::Response alone = serve::route_request(service, parsed_request(pair.second), none);
        EXPECT_EQ(second.status, alone.status) << pair.second;
        EXPECT_EQ(second.body, alone.body) << pair.second;
    }
}

// Requests waiting on one key take only an answer that could be kept: another request's refusal
// (whose text may name what that one sent) or failure is not theirs.
TEST(ServeCache, ARefusalOrFailureIsNeverHandedToAWaitingRequest) {
    for (const bool throws : {false, true}) {
        serve::ResponseCache cache;
        std::atomic<bool> started{false};
        std::thread first([&] {
            bool hit = false;
            try {
                cache.get_or_compute(
                    "k",
                    [&]() -> serve::Response {
                        started = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        if (throws) throw std::runtime_error("first's failure");
                        return serve::error_response(400, "first's own fault");
                    },
                    hit);
            } catch (const std::exception&) {
            }
        });
        while (!started.load()) std::this_thread::yield();
        bool hit = true;
        const serve::Response second = cache.get_or_compute(
            "k", [] { return serve::error_response(400, "second's own fault"); }, hit);
        first.join();
        EXPECT_EQ(second.body, "400 Bad Request: second's own fault\n") << throws;
        EXPECT_FALSE(hit);
    }
}

TEST(ServeCache, AThrowingComputationIsNotKeptAndReachesItsCaller) {
    serve::ResponseCache cache;
    bool hit = false;
    EXPECT_THROW(cache.get_or_compute(
                     "k", []() -> serve::Response { throw std::runtime_error("x"); }, hit),
                 std::runtime_error);
    EXPECT_EQ(cache
                  .get_or_compute(
                      "k", [] { return shareable_reply("fine"); }, hit)
                  .body,
              "fine");
    EXPECT_FALSE(hit);
}

}  // namespace

namespace {

// Started and stopped again and again while clients keep asking and others hold half a head: each
// stop returns (it once could wait forever for a thread that missed its wake-up), and every reply
// a client got before the end is whole.
// The descriptors this process holds.
std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(ServeWire, StopsUnderLoadAgainAndAgain) {
    const std::size_t descriptors_before = open_descriptors();
    for (int round = 0; round < 25; ++round) {
        serve::ServerOptions options = EchoServer::quick();
        options.threads = 1 + static_cast<unsigned>(round % 4);
        auto server = std::make_unique<serve::Server>();
        std::string why;
        ASSERT_TRUE(server->start(
            options,
            [](const serve::Request& r) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                return echo(r);
            },
            why))
            << why;
        const int port = server->port();
        std::atomic<bool> done{false};
        std::atomic<int> answered{0}, broken{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 6; ++c)
            clients.emplace_back([&] {
                while (!done.load()) {
                    const std::string bytes = round_trip(port, "GET /x HTTP/1.0\r\n\r\n", false, 2000);
                    if (bytes.empty()) continue;  // refused or closed by the stop
                    const Reply r = parse_reply(bytes);
                    if (r.status == 200 && r.whole && r.body == "path=/x\n")
                        ++answered;
                    else if (r.status != 0)
                        ++broken;
                }
            });
        std::vector<int> idle;
        for (int i = 0; i < 4; ++i) {
            const int fd = connect_loopback(port);
            if (fd >= 0) send_bytes(fd, "GET / HTTP/1.0\r\n");
            idle.push_back(fd);
        }
        // Stopped while the clients are being answered: at least one answer first (a loaded
        // machine can take longer than a fixed 20 ms to give one), then a little more load.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (answered.load() == 0 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server->stop();
        done = true;
        for (auto& client : clients) client.join();
        for (const int fd : idle)
            if (fd >= 0) ::close(fd);
        server->stop();  // a second stop does nothing
        server.reset();
        EXPECT_EQ(broken.load(), 0) << "round " << round;
        EXPECT_GT(answered.load(), 0) << "round " << round;
    }
    // Every stop closed the listening socket and every connection.
    EXPECT_EQ(open_descriptors(), descriptors_before);
}

}  // namespace

namespace {

TEST(ServeHosts, AHostIsAnsweredOnlyWhenItNamesAnAllowedNameAndTheListeningPort) {
    const std::vector<std::string> allowed = {"127.0.0.1", "localhost", "[::1]", "shack.local"};
    const struct {
        const char* host;
        bool answered;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:8073", true},
        {"localhost:8073", true},
        {"LocalHost", true},
        {"localhost.", true},
        {"[::1]:8073", true},
        {"[::1]", true},
        {"shack.local", true},
        {"127.0.0.1:8074", false},
        {"localhost:", false},
        {"localhost:80x", false},
        {"evil.example", false},
        {"evil.example:8073", false},
        {"127.0.0.1.evil.example", false},
        {"[::1", false},
        {"", false},
        {"[::2]:8073", false},
        {"localhost:999999", false},
    };
    for (const auto& c : cases) EXPECT_EQ(serve::host_allowed(c.host, allowed, 8073), c.answered) << c.host;
}

// The real program: without --public a page whose own name was pointed at 127.0.0.1 hears 421;
// the listening address's names, a request without Host and --allow-host's names are answered,
// and --public answers any Host.
TEST(ServeHosts, TheProgramRefusesForeignHostsUnlessAllowedOrPublic) {
    const auto folder = data_folder("hosts");
    auto status_for = [](int port, const std::string& host_line) {
        return parse_reply(round_trip(port, "GET /api/health HTTP/1.1\r\n" + host_line + "\r\n")).status;
    };
    {
        Program program;
        ASSERT_TRUE(program.start(folder, {"--listen", "127.0.0.1:0", "--allow-host", "Shack.Local"}))
            << program.first_line;
        const std::string port = std::to_string(program.port);
        EXPECT_EQ(status_for(program.port, "Host: 127.0.0.1:" + port + "\r\n"), 200);
        EXPECT_EQ(status_for(program.port, "Host: localhost:" + port + "\r\n"), 200);
        EXPECT_EQ(status_for(program.port, "Host: [::1]:" + port + "\r\n"), 200);
        EXPECT_EQ(status_for(program.port, "Host: shack.local:" + port + "\r\n"), 200);
        EXPECT_EQ(status_for(program.port, ""), 200);
        const Reply foreign = parse_reply(
            round_trip(program.port, "GET /api/health HTTP/1.1\r\nHost: rebound.example:" + port + "\r\n\r\n"));
        EXPECT_EQ(foreign.status, 421);
        EXPECT_EQ(foreign.body.rfind("421 Misdirected Request: ", 0), 0U) << foreign.body;
        EXPECT_EQ(foreign.body.find("\"latitude\""), std::string::npos);
        EXPECT_EQ(status_for(program.port, "Host: 127.0.0.1:1\r\n"), 421);
        EXPECT_EQ(program.stop(), 0);
    }
    {
        Program program;
        ASSERT_TRUE(program.start(folder, {"--listen", "127.0.0.1:0", "--public"})) << program.first_line;
        EXPECT_EQ(status_for(program.port, "Host: rebound.example\r\n"), 200);
        EXPECT_EQ(program.stop(), 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
