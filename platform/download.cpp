// download_to_memory: runs skyhop-fetch with the address and the size limit, reads its standard
// output (the body) and its standard error (the reason of a failure) together, and waits for it.
#include "platform/download.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/data_search.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* HELPER_NAME = "skyhop-fetch";
// The helper ends its own transfer after 180 s; this guard ends a helper that hangs all the same.
constexpr auto HELPER_GUARD = std::chrono::seconds(240);
// The helper's reason is one line; more than this is not read.
constexpr std::size_t MAX_REASON_BYTES = 4096;

// The regular-file test comes first because access() with X_OK also succeeds on a directory that
// may be searched.
bool is_program(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Without a newline, find gives npos and substr keeps the whole text. "no route\r\nmore" becomes
// "no route".
std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// An end still at -1 was never opened and is skipped, so this works after either pipe2 call has
// failed.
void close_pair(int (&fds)[2]) {
    for (int& fd : fds)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

// Starts the helper with its output and error on two pipes and its input on /dev/null.
bool start_helper(const std::string& helper, const std::string& url, std::size_t max_bytes, pid_t& pid, int& out_fd,
                  int& err_fd, std::string& error) {
    int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of other programs started meanwhile; a write end
    // held there would delay end of file in collect. The helper still gets its streams, since the
    // dup2 copies made below as 1 and 2 do not carry the flag.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        // The message is built before the pipes are closed, as close may change errno.
        error = std::string("cannot start ") + HELPER_NAME + ": " + std::strerror(errno);
        close_pair(out_pipe);
        close_pair(err_pipe);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    const std::string limit = std::to_string(max_bytes);
    // The array holds bare pointers into helper, url and limit, so all three must outlive the
    // spawn call. No shell is involved: an & or ? in the address reaches the helper unchanged.
    std::vector<char*> argv = {const_cast<char*>(helper.c_str()), const_cast<char*>(url.c_str()),
                               const_cast<char*>(limit.c_str()), nullptr};
    // posix_spawn returns the error number itself, which is why strerror below takes spawned and
    // not errno.
    const int spawned = ::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write ends are closed whether or not the spawn worked; with one left open,
    // collect would never see end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (spawned != 0) {
        error = "cannot run " + helper + ": " + std::strerror(spawned);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        return false;
    }
    // From here the caller owns both read ends and has to close them.
    out_fd = out_pipe[0];
    err_fd = err_pipe[0];
    return true;
}

// Reads both pipes until the helper closes them. False when the body outgrows max_bytes or the
// guard runs out; the caller then ends the helper.
bool collect(int out_fd, int err_fd, std::size_t max_bytes, std::string& body, std::string& reason,
             std::string& error) {
    // One deadline covers the whole transfer, so a helper that trickles bytes cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + HELPER_GUARD;
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "timed out";
            return false;
        }
        // poll skips an entry whose fd is negative, so a finished stream no longer wakes it. On a
        // timeout it returns 0, no revents are set, and the next round reports "timed out".
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = std::string("cannot read from ") + HELPER_NAME + ": " + std::strerror(errno);
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP,
            // and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fds[i].fd = -1;  // end of file (or a broken pipe): that stream is done
                continue;
            }
            std::string& into = i == 0 ? body : reason;
            into.append(buffer, static_cast<std::size_t>(n));
            // Checked after appending, so body can pass the limit by up to one buffer before the
            // transfer is refused; exactly max_bytes is accepted.
            if (i == 0 && body.size() > max_bytes) {
                error = "larger than " + std::to_string(max_bytes) + " bytes";
                return false;
            }
            // The excess is dropped but the pipe is still drained, otherwise a talkative helper
            // would block on a full pipe.
            if (i == 1 && reason.size() > MAX_REASON_BYTES) reason.resize(MAX_REASON_BYTES);
        }
    }
    return true;
}

// Reaps the helper and gives its exit status, 0 to 255, or -1 when it did not exit by itself or
// waitpid failed.
int wait_for(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

bool download_url_allowed(const std::string& url, std::string& why) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t n = std::strlen(scheme);
        if (url.size() >= n && url.compare(0, n, scheme) == 0) {
            if (url.size() == n || url[n] == '/') {
                why = "no host in \"" + url + "\"";
                return false;
            }
            return true;
        }
    }
    why = "only http:// and https:// addresses, not \"" + url + "\"";
    return false;
}

// The first candidate that can be run wins. For /usr/bin/prog these are /usr/bin/skyhop-fetch,
// then /usr/libexec/skyhop/skyhop-fetch, then the configured path if one was compiled in. PATH is
// not consulted.
std::string download_helper_path() {
    const DataPlaces places = this_process_places();
    std::vector<fs::path> candidates;
    if (!places.executable.empty()) {
        const fs::path bin = fs::path(places.executable).parent_path();
        candidates.push_back(bin / HELPER_NAME);
        candidates.push_back(bin / ".." / "libexec" / "skyhop" / HELPER_NAME);
    }
#ifdef SKYHOP_FETCH_INSTALL_PATH
    candidates.emplace_back(SKYHOP_FETCH_INSTALL_PATH);
#endif
    for (const fs::path& path : candidates)
        if (is_program(path)) return path.lexically_normal().string();
    return "";
}

// Blocks until the helper has ended. On every failure body is empty and error holds the reason; on
// success error is empty.
bool download_to_memory(const std::string& url, std::size_t max_bytes, std::string& body, std::string& error) {
    body.clear();
    error.clear();
    if (!download_url_allowed(url, error)) return false;
    const std::string helper = download_helper_path();
    if (helper.empty()) {
        error =
            std::string("cannot find the download helper ") + HELPER_NAME + " (it is installed with skyhop-predict)";
        return false;
    }
    pid_t pid = -1;
    int out_fd = -1, err_fd = -1;
    if (!start_helper(helper, url, max_bytes, pid, out_fd, err_fd, error)) return false;
    std::string reason;
    // The pipes are read before the wait: a helper with more output than a pipe holds would block
    // in its write and never exit.
    const bool whole = collect(out_fd, err_fd, max_bytes, body, reason, error);
    ::close(out_fd);
    ::close(err_fd);
    // The kill must precede the wait, which would otherwise last as long as the stuck helper. The
    // pid is still ours here because the helper has not been reaped.
    if (!whole) ::kill(pid, SIGKILL);
    const int status = wait_for(pid);
    // collect's own reason is kept, as the status now only reflects the kill.
    if (!whole) {
        body.clear();
        return false;
    }
    // End of file alone does not prove a complete body, since a failing helper closes its pipes as
    // well; only status 0 lets the body through.
    if (status != 0) {
        body.clear();
        error = first_line(reason);
        if (error.empty())
            error = status < 0 ? std::string(HELPER_NAME) + " ended by a signal"
                               : std::string(HELPER_NAME) + " failed with status " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace platform
