// What the server's tests share: a raw loopback client that sends exact bytes and reads the reply
// to the end, a parsed reply, and the real `skyhop serve` started in a folder of its own.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace serve_test {

// A connected loopback socket, or -1.
inline int connect_loopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline void send_bytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;  // the server may refuse half way through: its reply still counts
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Everything the server sends until it closes, or until `wait_ms` passes with nothing new.
inline std::string read_to_end(int fd, int wait_ms = 15000) {
    std::string out;
    char chunk[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) <= 0) break;
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        out.append(chunk, static_cast<std::size_t>(got));
    }
    return out;
}

// One exchange: connect, send, (optionally) half-close, read the whole reply.
inline std::string round_trip(int port, std::string_view bytes, bool half_close = false, int wait_ms = 15000) {
    const int fd = connect_loopback(port);
    if (fd < 0) return {};
    send_bytes(fd, bytes);
    if (half_close) ::shutdown(fd, SHUT_WR);
    std::string reply = read_to_end(fd, wait_ms);
    ::close(fd);
    return reply;
}

struct Reply {
    std::string status_line;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent
    std::string body;
    bool whole = false;  // a head ending in a blank line and a body of its Content-Length
    std::string header(std::string_view name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return v;
        return {};
    }
};

inline Reply parse_reply(const std::string& bytes) {
    Reply r;
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return r;
    std::size_t pos = bytes.find("\r\n");
    r.status_line = bytes.substr(0, pos);
    if (r.status_line.size() >= 12) r.status = std::atoi(r.status_line.c_str() + 9);
    while (pos < end) {
        const std::size_t next = bytes.find("\r\n", pos + 2);
        const std::string line = bytes.substr(pos + 2, next - pos - 2);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        pos = next;
    }
    r.body = bytes.substr(end + 4);
    r.whole = std::to_string(r.body.size()) == r.header("Content-Length");
    return r;
}

inline Reply get(int port, const std::string& target, const std::string& method = "GET") {
    return parse_reply(round_trip(port, method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
}

// The real program, `skyhop serve ARGS...`, started in `folder` with its stdout read for the
// listening line. A folder holding the data files keeps the program there (no per-user folder).
struct Program {
    // `skyhop serve`, or with binary set, that program alone (skyhop-serve) with the arguments.
    std::string binary;
    pid_t pid = -1;
    int port = 0;
    std::string first_line;  // what it printed first on stdout
    int out_fd = -1;

    bool start(const std::filesystem::path& folder, const std::vector<std::string>& args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        std::vector<std::string> argv_text = {SKYHOP_BINARY_DIR "/skyhop", "serve"};
        if (!binary.empty()) argv_text = {binary};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string dir = folder.string();
        pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::dup2(out[1], 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_fd = out[0];
        if (pid < 0) return false;
        // The listening line, or the end of output (a refused start).
        char c;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{out_fd, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            if (::read(out_fd, &c, 1) != 1 || c == '\n') break;
            first_line.push_back(c);
        }
        const std::size_t colon = first_line.rfind(':');
        if (first_line.rfind("skyhop serve: listening on http://", 0) == 0 && colon != std::string::npos)
            port = std::atoi(first_line.c_str() + colon + 1);
        return port > 0;
    }
    // SIGTERM, then the exit status (-1 when it did not end by itself within 10 s).
    int stop(int signal_number = SIGTERM) {
        if (pid <= 0) return -1;
        if (signal_number != 0) ::kill(pid, signal_number);
        return wait_exit();
    }
    int wait_exit() {
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                if (out_fd >= 0) ::close(out_fd);
                out_fd = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return -1;
    }
    ~Program() {
        if (pid > 0) stop(SIGKILL);
    }
};

// A fresh folder under the system's temporary folder with the shipped data files copied in, so the
// program reads them there; `defaults` (when not empty) replaces SKYHOP.DEF.
inline std::filesystem::path data_folder(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("skyhop-serve-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "SEA-MAP.DAT", "WORLD.ALL"})
        fs::copy_file(fs::path(SKYHOP_SOURCE_DIR) / "data" / file, dir / file, fs::copy_options::overwrite_existing);
    return dir;
}

}  // namespace serve_test
