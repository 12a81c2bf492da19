// The server's socket and its HTTP library. GNU libmicrohttpd holds every connection in its polling
// threads until the request head is whole, so a client that sends half a head and stops costs a
// descriptor and a little memory, never a thread; the head it hands over is checked again by our own
// strict parser, so every refusal and limit stays ours. Nothing thrown while answering leaves the
// library's thread.
#include "serve/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

namespace serve {

namespace {

bool all_digits(std::string_view text) {
    if (text.empty() || text.size() > 5) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool parse_listen_address(std::string_view text, std::string& host, int& port, std::string& why) {
    std::string_view host_part, port_part;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            why = "expected [IPv6]:PORT, got \"" + std::string(text) + "\"";
            return false;
        }
        host_part = text.substr(1, close - 1);
        port_part = text.substr(close + 2);
        in6_addr probe{};
        if (::inet_pton(AF_INET6, std::string(host_part).c_str(), &probe) != 1) {
            why = "not an IPv6 address: \"" + std::string(host_part) + "\"";
            return false;
        }
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            why = "expected ADDR:PORT, got \"" + std::string(text) + "\"";
            return false;
        }
        host_part = text.substr(0, colon);
        port_part = text.substr(colon + 1);
        if (host_part == "localhost") host_part = "127.0.0.1";
        in_addr probe{};
        if (::inet_pton(AF_INET, std::string(host_part).c_str(), &probe) != 1) {
            why = "not an IPv4 address: \"" + std::string(host_part) + "\" (write IPv6 as [ADDR]:PORT)";
            return false;
        }
    }
    if (!all_digits(port_part) || std::stoi(std::string(port_part)) > 65535) {
        why = "port must be 0 to 65535, got \"" + std::string(port_part) + "\"";
        return false;
    }
    host = std::string(host_part);
    port = std::stoi(std::string(port_part));
    return true;
}

bool is_loopback_address(const std::string& host) {
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool host_allowed(std::string_view host, const std::vector<std::string>& allowed, int port) {
    std::string_view name = host, port_text;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        name = host.substr(0, close + 1);
        port_text = host.substr(close + 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port_text = host.substr(colon);
    }
    if (!port_text.empty()) {
        if (port_text.front() != ':' || !all_digits(port_text.substr(1)) ||
            std::stoi(std::string(port_text.substr(1))) != port)
            return false;
    }
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!lower.empty() && lower.back() == '.') lower.pop_back();  // "localhost." is localhost
    return std::find(allowed.begin(), allowed.end(), lower) != allowed.end();
}

std::string listen_url(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

namespace {

// What the library keeps for one request: the target as it came on the request line (the library
// hands the handler a decoded path without the query; ours decodes it itself), and whether it has
// been answered.
struct RequestState {
    std::string target;
    bool answered = false;
};

// The whole head again, as our parser reads it: the library has read and split it, and holds it in
// its own memory until the request ends.
struct HeadText {
    std::string text;
    static MHD_Result add(void* cls, MHD_ValueKind, const char* name, const char* value) {
        auto* head = static_cast<HeadText*>(cls);
        head->text += name;
        head->text += ": ";
        if (value != nullptr) head->text += value;
        head->text += "\r\n";
        return MHD_YES;
    }
};

// Every reply as the HamClock clients read it: "HTTP/1.0", a Content-Length (the library writes it,
// for HEAD too) and the connection closed after it.
MHD_Result queue_reply(MHD_Connection* connection, const Response& reply) {
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_set_response_options(response,
                             static_cast<MHD_ResponseFlags>(MHD_RF_HTTP_1_0_COMPATIBLE_STRICT | MHD_RF_HTTP_1_0_SERVER),
                             MHD_RO_END);
    bool ok = MHD_add_response_header(response, "Content-Type", reply.content_type.c_str()) == MHD_YES;
    for (const auto& [name, value] : reply.headers)
        ok = ok && MHD_add_response_header(response, name.c_str(), value.c_str()) == MHD_YES;
    const MHD_Result queued =
        ok ? MHD_queue_response(connection, static_cast<unsigned>(reply.status), response) : MHD_NO;
    MHD_destroy_response(response);
    return queued;
}

unsigned seconds_of(int ms) { return static_cast<unsigned>(std::max(1, (ms + 999) / 1000)); }

}  // namespace

// The library's callbacks, with the server as their context.
struct Server::Glue {
    static void* uri_seen(void*, const char* uri, MHD_Connection*) {
        auto state = std::make_unique<RequestState>();
        state->target = uri != nullptr ? uri : "";
        return state.release();
    }

    static void completed(void* cls, MHD_Connection*, void** req_cls, MHD_RequestTerminationCode code) {
        auto* server = static_cast<Server*>(cls);
        const std::unique_ptr<RequestState> state(static_cast<RequestState*>(*req_cls));
        *req_cls = nullptr;
        if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK && state && state->answered) ++server->served_;
    }

    static void connection_event(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code) {
        auto* server = static_cast<Server*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            ++server->open_connections_;
        else
            --server->open_connections_;
    }

    static MHD_Result access(void* cls, MHD_Connection* connection, const char*, const char* method,
                             const char* version, const char*, std::size_t* upload_data_size, void** req_cls) {
        auto* server = static_cast<Server*>(cls);
        auto* state = static_cast<RequestState*>(*req_cls);
        if (state == nullptr) {
            *req_cls = state = new RequestState;
        }
        if (state->answered) {
            // A body the client sends after its refusal: read away, not kept.
            *upload_data_size = 0;
            return MHD_YES;
        }
        state->answered = true;
        *upload_data_size = 0;
        Response reply;
        try {
            reply = server->answer(connection, method, version, state->target);
        } catch (...) {
            // No memory for the reply: the connection goes, the library's thread stays.
            return MHD_NO;
        }
        // The reply has its own deadline: a client that stops reading it is dropped after this.
        MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                  seconds_of(server->options_.write_timeout_ms));
        return queue_reply(connection, reply);
    }
};

Response Server::answer(MHD_Connection* connection, const char* method, const char* version,
                        const std::string& target) {
    if (open_connections_.load() > options_.max_connections) {
        // Answered at once, before any work: a flood of connections must not make the clients
        // already being answered wait longer.
        ++refused_busy_;
        Response busy = error_response(429, "too many connections; try again shortly");
        busy.headers.emplace_back("Retry-After", "1");
        return busy;
    }
    HeadText head;
    head.text = std::string(method != nullptr ? method : "") + " " + target + " " +
                (version != nullptr ? version : "") + "\r\n";
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &HeadText::add, &head);
    head.text += "\r\n";
    Request request;
    int status = 0;
    std::string why;
    if (!parse_request_head(head.text, options_.limits, request, status, why)) {
        Response refused = error_response(status, why);
        if (status == 405) refused.headers.emplace_back("Allow", "GET, HEAD");
        return refused;
    }
    if (const std::string* host = header_value(request, "host");
        host != nullptr && !options_.allowed_hosts.empty() &&
        !host_allowed(*host, options_.allowed_hosts, bound_port_)) {
        std::string names;
        for (const std::string& name : options_.allowed_hosts) names += (names.empty() ? "" : ", ") + name;
        return error_response(421, "this server answers for " + names + " only, not for \"" + host->substr(0, 80) +
                                       "\" (skyhop serve --allow-host NAME adds a name)");
    }
    try {
        return handler_(request);
    } catch (const std::exception& e) {
        return error_response(500, e.what());
    } catch (...) {
        return error_response(500, "unexpected server error");
    }
}

Server::~Server() { stop(); }

bool Server::start(const ServerOptions& options, Handler handler, std::string& why) {
    options_ = options;
    handler_ = std::move(handler);
    if (options_.threads == 0) options_.threads = 1;
    if (options_.max_connections < 1) options_.max_connections = 1;

    sockaddr_storage address{};
    socklen_t address_length = 0;
    int family = AF_INET;
    if (options_.host.find(':') != std::string::npos) {
        family = AF_INET6;
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<std::uint16_t>(options_.port));
        if (::inet_pton(AF_INET6, options_.host.c_str(), &a->sin6_addr) != 1) {
            why = "not an IPv6 address: " + options_.host;
            return false;
        }
        address_length = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<std::uint16_t>(options_.port));
        if (::inet_pton(AF_INET, options_.host.c_str(), &a->sin_addr) != 1) {
            why = "not an IPv4 address: " + options_.host;
            return false;
        }
        address_length = sizeof(sockaddr_in);
    }

    listen_fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (family == AF_INET6) ::setsockopt(listen_fd_, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), address_length) != 0 ||
        // The system's own bound (net.core.somaxconn) on connections waiting to be taken: a
        // backlog of 128 dropped the opening of most of 1000 clients connecting at once, who came
        // back 1 and 3 s later (bench_serve_scale's p99 of 3.4 s).
        ::listen(listen_fd_, SOMAXCONN) != 0) {
        why = listen_url(options_.host, options_.port) + ": " + std::strerror(errno);
        ::close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    sockaddr_storage bound{};
    socklen_t bound_length = sizeof bound;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &bound_length);
    bound_port_ = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    // The library holds a few connections beyond the limit, so that those hear 429 rather than
    // a closed socket; beyond that reserve it closes them at once.
    const unsigned held = static_cast<unsigned>(options_.max_connections) + REFUSAL_RESERVE;
    // One connection's memory: the request head (request line and headers, up to the larger of
    // the two limits), the library's bookkeeping and the reply's head. A head that does not fit is
    // refused by the library itself (414 or 431).
    const std::size_t memory = std::max(options_.limits.max_request_line, options_.limits.max_header_bytes) + 2048;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_SUPPRESS_DATE_NO_CLOCK | MHD_USE_ITC;
    if (family == AF_INET6) flags |= MHD_USE_IPv6;
#ifdef __linux__
    flags |= MHD_USE_EPOLL;
#else
    flags |= MHD_USE_POLL;
#endif
    daemon_ = MHD_start_daemon(
        flags, static_cast<std::uint16_t>(bound_port_), nullptr, nullptr, &Glue::access, this, MHD_OPTION_LISTEN_SOCKET,
        static_cast<MHD_socket>(listen_fd_), MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(options_.threads),
        MHD_OPTION_CONNECTION_LIMIT, held, MHD_OPTION_CONNECTION_TIMEOUT, seconds_of(options_.read_timeout_ms),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory, MHD_OPTION_URI_LOG_CALLBACK, &Glue::uri_seen, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Glue::completed, this, MHD_OPTION_NOTIFY_CONNECTION, &Glue::connection_event,
        this, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        why = listen_url(options_.host, bound_port_) + ": the HTTP library did not start";
        ::close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    return true;
}

void Server::stop() {
    if (daemon_ == nullptr) return;
    // The library wakes its polling threads, lets each finish the answer it is making, joins them
    // and closes every connection and the listening socket. (Quiescing first is not done: with
    // epoll it takes the listening socket out of each thread's set, and a thread that had just
    // taken it out itself, at the connection limit, made the library abort.)
    MHD_Daemon* const daemon = daemon_;
    daemon_ = nullptr;
    MHD_stop_daemon(daemon);
    listen_fd_ = -1;
}

}  // namespace serve
