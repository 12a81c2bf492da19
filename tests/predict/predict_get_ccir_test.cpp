// skyhop-predict --get-ccir, the real program against a small HTTP server on the loopback address
// serving a folder: the whole set lands with its sums, a second run fetches nothing, a damaged,
// short, oversized or missing file fails naming the file and writes nothing, and addresses that
// cannot serve (refused, a redirect loop, not http) are named. No test reaches past the loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../fixtures/program_run.h"
#include "core/sha256.h"

namespace {

namespace fs = std::filesystem;

const std::string PROGRAM = std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict";
const std::vector<std::string> NAMES = {"fof2CCIR.asc", "coeff01.asc", "coeff02.asc", "coeff03.asc", "coeff04.asc",
                                        "coeff05.asc",  "coeff06.asc", "coeff07.asc", "coeff08.asc", "coeff09.asc",
                                        "coeff10.asc",  "coeff11.asc", "coeff12.asc"};

bool holds_the_set(const fs::path& folder) {
    for (const std::string& name : NAMES)
        if (!fs::is_regular_file(folder / name)) return false;
    return true;
}

// The coefficient files are not part of the source tree; the shared copies sit beside a clone
// (../shared/data/ccir), or beside the folder of worktrees for a worktree one level deeper.
fs::path shared_ccir() {
    const fs::path source(SKYHOP_SOURCE_DIR);
    for (const fs::path& folder :
         {source / ".." / "shared" / "data" / "ccir", source / ".." / ".." / "shared" / "data" / "ccir"})
        if (holds_the_set(folder)) return folder.lexically_normal();
    return source / ".." / "shared" / "data" / "ccir";
}
const fs::path SHARED_CCIR = shared_ccir();

bool have_shared_copies() { return holds_the_set(SHARED_CCIR); }

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("skyhop_get_ccir_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One GET at a time, HTTP/1.0 style: a file of the folder by its last path segment (200), a path
// under /loop/ answered by a redirect to itself, anything else 404. Counts the requests it served.
class LoopbackServer {
  public:
    explicit LoopbackServer(fs::path folder) : folder_(std::move(folder)) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_fd_, 16) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_fd_ >= 0) ::close(listen_fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requests() const { return requests_; }
    bool ready() const { return port_ != 0; }

  private:
    void serve() {
        while (!stop_) {
            pollfd wait{listen_fd_, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) continue;
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            answer(fd);
            ::close(fd);
        }
    }

    void answer(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        ++requests_;
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const std::string name = path.substr(path.rfind('/') + 1);
        std::string reply;
        if (path.rfind("/loop/", 0) == 0) {
            reply = "HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (!name.empty() && fs::is_regular_file(folder_ / name)) {
            const std::string body = read(folder_ / name);
            reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body;
        } else {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        for (std::size_t sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    fs::path folder_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Runs skyhop-predict with only the given data-folder variables set, and no proxy: the loopback
// server must be asked directly.
ProgramRun run_get(const fs::path& dir, const std::string& arguments, const std::string& xdg, const std::string& home) {
    std::string env =
        "env -u XDG_DATA_HOME -u HOME -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY"
        " -u ALL_PROXY -u all_proxy";
    if (!xdg.empty()) env += " XDG_DATA_HOME='" + xdg + "'";
    if (!home.empty()) env += " HOME='" + home + "'";
    return run_command("cd '" + dir.string() + "' && " + env + " '" + PROGRAM + "' " + arguments + " </dev/null",
                       (dir / "stderr.txt").string());
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

class GetCcir : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_shared_copies()) GTEST_SKIP() << "no CCIR coefficient files in " << SHARED_CCIR.string();
    }
};

TEST_F(GetCcir, FetchesTheWholeSetOnceAndFindsItThereAfter) {
    const fs::path root = scratch("whole");
    const fs::path home = root / "home";
    LoopbackServer server(SHARED_CCIR);
    ASSERT_TRUE(server.ready());

    // With HOME alone the per-user folder is ~/.local/share/skyhop, made with its parents.
    const ProgramRun first = run_get(root, "--get-ccir-from " + server.base(), "", home.string());
    const fs::path ccir = home / ".local" / "share" / "skyhop" / "ccir";
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(count_of(first.err, " bytes) ... ok\n"), 13) << first.err;
    EXPECT_NE(first.err.find("fetching coeff03.asc (147223 bytes) ... ok\n"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("the CCIR maps are in " + ccir.string() + "\n"), std::string::npos) << first.err;
    EXPECT_TRUE(first.out.empty());
    EXPECT_EQ(entries(ccir).size(), NAMES.size());
    for (const std::string& name : NAMES)
        EXPECT_EQ(sha256_hex(read(ccir / name)), sha256_hex(read(SHARED_CCIR / name))) << name;
    struct stat st {};
    ASSERT_EQ(::stat(ccir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777 & ~0755, 0u);

    // The same folder reached through XDG_DATA_HOME: nothing is asked of the server; the base
    // without its trailing slash is the same origin.
    const int asked = server.requests();
    std::string base = server.base();
    base.pop_back();
    const ProgramRun second =
        run_get(root, "--get-ccir-from " + base, (home / ".local" / "share").string(), (root / "elsewhere").string());
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(count_of(second.err, ": already there\n"), 13) << second.err;
    EXPECT_EQ(server.requests(), asked);

    // A file changed by hand is not the file: it alone is fetched again.
    std::ofstream(ccir / "coeff09.asc", std::ios::binary | std::ios::app) << "x";
    const ProgramRun third = run_get(root, "--get-ccir-from " + server.base(), "", home.string());
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(count_of(third.err, ": already there\n"), 12) << third.err;
    EXPECT_NE(third.err.find("fetching coeff09.asc (147223 bytes) ... ok\n"), std::string::npos) << third.err;
    EXPECT_EQ(sha256_hex(read(ccir / "coeff09.asc")), sha256_hex(read(SHARED_CCIR / "coeff09.asc")));
    fs::remove_all(root);
}

// A served file that is not the one expected: the run stops at it, names it and why, and writes
// nothing, not even the good files fetched before it.
TEST_F(GetCcir, ABadServedFileFailsAndLeavesNothing) {
    struct Case {
        const char* label;
        const char* file;
        void (*spoil)(const fs::path& path);
        const char* expected;
    };
    const Case cases[] = {
        {"one byte changed", "coeff07.asc",
         [](const fs::path& p) {
             std::string bytes = read(p);
             bytes[1000] ^= 1;
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         },
         "coeff07.asc: checksum mismatch: SHA-256 "},
        {"cut short", "coeff12.asc", [](const fs::path& p) { fs::resize_file(p, 100000); },
         "coeff12.asc: wrong size: 100000 bytes, expected 147223"},
        {"far too large", "coeff02.asc", [](const fs::path& p) { fs::resize_file(p, 3 << 20); },
         "coeff02.asc: larger than 1048576 bytes"},
        {"missing", "coeff04.asc", [](const fs::path& p) { fs::remove(p); }, "coeff04.asc: HTTP status 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path root = scratch("bad");
        const fs::path served = root / "served", xdg = root / "xdg";
        fs::create_directories(served);
        for (const std::string& name : NAMES) fs::copy_file(SHARED_CCIR / name, served / name);
        fs::permissions(served, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::directory_iterator(served))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        c.spoil(served / c.file);
        LoopbackServer server(served);
        ASSERT_TRUE(server.ready());

        const ProgramRun run = run_get(root, "--get-ccir-from " + server.base(), xdg.string(), "");
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find(std::string("skyhop-predict: --get-ccir: ") + c.expected), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing written\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("the CCIR maps are in"), std::string::npos) << run.err;
        EXPECT_TRUE(entries(xdg / "skyhop" / "ccir").empty());
        fs::remove_all(root);
    }
}

// Origins that cannot serve: a loopback port nobody listens on and a redirect loop fail at the first
// file (status 3); an address that is not http or https is refused before anything runs (status 2).
TEST_F(GetCcir, OriginsThatCannotServeAreNamed) {
    LoopbackServer server(SHARED_CCIR);
    ASSERT_TRUE(server.ready());
    int closed_port = 0;
    {
        LoopbackServer gone(SHARED_CCIR);
        closed_port = std::stoi(gone.base().substr(gone.base().rfind(':') + 1));
    }
    struct Case {
        std::string origin;
        int status;
        std::string expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closed_port) + "/", 3,
         "--get-ccir: fof2CCIR.asc: connection refused (http://127.0.0.1:" + std::to_string(closed_port) +
             "/fof2CCIR.asc)"},
        {server.base() + "loop/", 3, "--get-ccir: fof2CCIR.asc: more than 3 redirects"},
        {"file://" + SHARED_CCIR.string(), 2, "--get-ccir-from: only http:// and https:// addresses, not \"file://"},
        {"ftp://127.0.0.1/ccir/", 2, "--get-ccir-from: only http:// and https:// addresses, not \"ftp://"},
        {SHARED_CCIR.string(), 2, "--get-ccir-from: only http:// and https:// addresses, not \"/"},
        {"https:///ccir", 2, "--get-ccir-from: no host in \"https:///ccir\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        const fs::path root = scratch("origin");
        const ProgramRun run = run_get(root, "--get-ccir-from '" + c.origin + "'", (root / "xdg").string(), "");
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find("skyhop-predict: " + c.expected), std::string::npos) << run.err;
        EXPECT_TRUE(entries(root / "xdg" / "skyhop" / "ccir").empty());
        fs::remove_all(root);
    }
}

}  // namespace
