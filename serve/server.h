// The server: a listening socket served by GNU libmicrohttpd, whose polling threads hold the
// connections until each request head is whole and then answer it through the handler. Every reply
// is HTTP/1.0 with a Content-Length and the connection closed, the form the HamClock clients read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "serve/http.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace serve {

struct ServerOptions {
    std::string host = "127.0.0.1";  // numeric IPv4 or IPv6 (without brackets)
    int port = 8073;                 // 0: any free port
    unsigned threads = 4;            // the library's polling threads, each answering one request at a time
    // Connections open at once, whether still sending their head or being answered; beyond, 429 as
    // soon as the head is in. A connection waiting for its head costs no thread, only a descriptor
    // and its head's memory, so the limit can be far above the threads.
    int max_connections = 256;
    // A connection that sends nothing for this long before its head is whole is closed (the
    // library counts whole seconds, rounding up). The HamClock clients send their head in one write.
    int read_timeout_ms = 10000;
    int write_timeout_ms = 30000;  // a client that stops reading the reply is dropped after this
    RequestLimits limits;
    // The names a request's Host may give (lower case, IPv6 in brackets, without the port), else 421:
    // a web page whose own name its owner points at 127.0.0.1 must not read the server as its own
    // origin. A Host with a port must name the listening port. Empty: any Host. A request without a
    // Host (an HTTP/1.0 client may send none; no browser does) is answered.
    std::vector<std::string> allowed_hosts;
};

// Whether `host` (a Host header's value) names one of `allowed` and, when it has a port, `port`.
bool host_allowed(std::string_view host, const std::vector<std::string>& allowed, int port);

// "ADDR:PORT" with ADDR a dotted IPv4 address, "[IPv6]" or "localhost"; false with why.
bool parse_listen_address(std::string_view text, std::string& host, int& port, std::string& why);
// 127.0.0.0/8 and ::1: addresses no other machine can reach.
bool is_loopback_address(const std::string& host);
// The URL form of a host and port: "http://127.0.0.1:8073/", "http://[::1]:8073/".
std::string listen_url(const std::string& host, int port);

using Handler = std::function<Response(const Request&)>;

class Server {
  public:
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    // Binds, listens and starts the threads; false with why (address in use, bad address, ...).
    // The handler is called on the library's threads, for parsed GET and HEAD requests only; what it
    // throws becomes a 500 reply.
    bool start(const ServerOptions& options, Handler handler, std::string& why);
    int port() const { return bound_port_; }  // the real port, also when 0 was asked
    // Stops accepting, lets each thread finish the answer it is making, closes every connection.
    // Safe to call again, and from the destructor.
    void stop();

    // Counts, for the tests and the log.
    std::uint64_t served() const { return served_.load(); }
    std::uint64_t refused_busy() const { return refused_busy_.load(); }

  private:
    struct Glue;  // the library's callbacks
    // Connections the library holds beyond max_connections, so that those hear 429 rather than a
    // closed socket; beyond them it closes new connections at once.
    static constexpr unsigned REFUSAL_RESERVE = 16;
    Response answer(MHD_Connection* connection, const char* method, const char* version, const std::string& target);

    ServerOptions options_;
    Handler handler_;
    MHD_Daemon* daemon_ = nullptr;
    int listen_fd_ = -1;
    int bound_port_ = 0;
    std::atomic<int> open_connections_{0};
    std::atomic<std::uint64_t> served_{0}, refused_busy_{0};
};

}  // namespace serve
