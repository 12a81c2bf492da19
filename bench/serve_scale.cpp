// The server at the scale of a club's or a national backend, on one machine: 1000 clients at once
// for 30 s on loopback (SKYHOP_SCALE_SECONDS, SKYHOP_SCALE_CLIENTS change them), each asking in turn
// three HamClock band matrices for positions that change every time (no reply comes from the cache)
// and one 660 x 330 reliability map pair for a home among 500 (as a club's clocks ask them). The
// server runs in a child process as `skyhop serve --max-connections 2000` would (the defaults
// otherwise; SKYHOP_SCALE_THREADS sets --threads), so its memory and threads are its own. Run by hand:
//   build/release/bench_serve_scale
// Counters: requests a second, p50 and p99 latency in ms (every reply whole), the server's peak
// resident memory and most threads, and the 429s and failures seen.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/cpus.h"
#include "serve/command.h"
#include "serve/routes.h"
#include "serve/server.h"
#include "serve_bench_support.h"

namespace {

// The text goes through atoi, so an unset, non-numeric, zero or negative value gives the fallback,
// and "30s" counts as 30.
int env_or(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

using servebench::connect_loopback;

// The status of one exchange (0 when the reply did not come whole within 30 s).
int exchange(int port, const std::string& target) {
    // Each exchange opens its own connection and reads until the server closes it, so a
    // connection's set-up is part of every latency.
    const int fd = connect_loopback(port);
    if (fd < 0) return 0;
    const std::string head = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    // A short send is counted as a failed exchange, not resumed.
    if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) {
        ::close(fd);
        return 0;
    }
    std::string reply;
    char chunk[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The limit applies to each wait for more bytes, so it starts again after every chunk
        // received.
        if (::poll(&p, 1, 30000) <= 0) break;
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero means the server closed its side, negative an error; both only end the reading, and
        // the length check below decides whether the reply is whole.
        if (got <= 0) break;
        reply.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const std::size_t end = reply.find("\r\n\r\n");
    const std::size_t length = reply.find("Content-Length: ");
    if (end == std::string::npos || length == std::string::npos || reply.size() < 12) return 0;
    // 4 skips the blank line's "\r\n\r\n" and 16 the text "Content-Length: ". With the head ending
    // at offset 100 and 1104 bytes read, the body is 1000 bytes and the header must say 1000.
    if (reply.size() - end - 4 != std::strtoul(reply.c_str() + length + 16, nullptr, 10)) return 0;
    // In "HTTP/1.0 200" the status digits start at offset 9, which is why at least 12 bytes were
    // required above.
    return std::atoi(reply.c_str() + 9);
}

// Finds the line starting with the field's name, colon included; atol skips the blanks after it
// and stops at a unit, so "VmHWM:   51200 kB" gives 51200. The result is 0 when the process or the
// field is gone.
long status_field(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return 0;
}

// The server in a child: loaded, listening on a free port (written to `port_pipe`), until SIGTERM.
pid_t start_server(int& port) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        // Blocked before the server starts so that threads created later inherit the mask. SIGTERM
        // then stays pending for sigwait below; unblocked, its default action would end the child
        // without server.stop().
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        ::signal(SIGPIPE, SIG_IGN);
        serve::Service service;
        serve::load_service(service, SKYHOP_SOURCE_DIR "/data");
        serve::ResponseCache cache;
        serve::ServerOptions options;
        options.port = 0;
        options.max_connections = 2000;
        options.threads = static_cast<unsigned>(env_or("SKYHOP_SCALE_THREADS", 4));
        serve::Server server;
        std::string why;
        if (!server.start(
                options, [&](const serve::Request& r) { return serve::route_request(service, r, cache); }, why))
            ::_exit(1);
        const int bound = server.port();
        // Written only once the server has started, so the number also tells the parent that it
        // may connect.
        [[maybe_unused]] const ssize_t w = ::write(fds[1], &bound, sizeof bound);
        int signal_number = 0;
        sigwait(&ending, &signal_number);
        server.stop();
        ::_exit(0);
    }
    ::close(fds[1]);
    port = 0;
    // Waits while the child loads its data. The parent's copy of the write end has to be closed
    // first: if the child exits without writing, the read then sees end of file and port stays 0,
    // instead of blocking forever.
    if (::read(fds[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(fds[0]);
    return pid;
}

void BM_ServeAtScale(benchmark::State& state) {
    const int clients = env_or("SKYHOP_SCALE_CLIENTS", 1000);
    const int seconds = env_or("SKYHOP_SCALE_SECONDS", 30);
    for (auto _ : state) {
        int port = 0;
        // Forks before the sampler and client threads exist, since a forked child keeps only the
        // calling thread.
        const pid_t server = start_server(port);
        if (server <= 0 || port == 0) {
            state.SkipWithError("the server did not start");
            return;
        }
        std::atomic<bool> stop{false};
        std::atomic<long> most_threads{0}, refused{0}, failed{0};
        // One list per client, so each thread appends to its own without a lock; they are merged
        // after the joins.
        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
        std::thread sampler([&] {
            while (!stop) {
                // Only this thread writes most_threads, so the separate load and store lose no
                // update. A peak shorter than the 50 ms between samples can be missed.
                most_threads = std::max(most_threads.load(), status_field(server, "Threads:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds(seconds);
        std::vector<std::thread> pool;
        pool.reserve(static_cast<std::size_t>(clients));
        for (int c = 0; c < clients; ++c)
            pool.emplace_back([&, c] {
                // Seeded from the client's index (1 for client 0, 7920 for client 1), so clients
                // differ from each other but repeat their sequences from run to run.
                std::mt19937 random(static_cast<unsigned>(c) * 7919U + 1U);
                std::uniform_real_distribution<double> lat(-60, 70), lon(-180, 180);
                std::uniform_int_distribution<int> home(0, 499), hour(0, 23);
                char target[512];
                // The deadline is checked only before a request; one already under way is finished
                // and counted.
                for (long n = 0; std::chrono::steady_clock::now() < deadline; ++n) {
                    if (n % 4 == 3) {
                        // The hour and position all follow from h, so a repeated h gives an
                        // identical target, which the reply cache can answer. For h = 499: UTC 19,
                        // latitude 19 - 55 = -36, longitude 103 - 180 = -77.
                        const int h = home(random);
                        std::snprintf(target, sizeof target,
                                      "/ham/HamClock/fetchVOACAPArea.pl?YEAR=2026&MONTH=6&UTC=%d&TXLAT=%d&TXLNG=%d"
                                      "&PATH=0&WATTS=100&WIDTH=660&HEIGHT=330&MHZ=14.10&TOA=3.0&MODE=19",
                                      h % 24, h % 120 - 55, (h * 37) % 360 - 180);
                    } else {
                        std::snprintf(target, sizeof target,
                                      "/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=6&RXLAT=%.3f&RXLNG=%.3f"
                                      "&TXLAT=%.3f&TXLNG=%.3f&UTC=%d&PATH=0&POW=100&MODE=19&TOA=3",
                                      lat(random), lon(random), lat(random), lon(random), hour(random));
                    }
                    const auto asked = std::chrono::steady_clock::now();
                    const int status = exchange(port, target);
                    const double ms =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                    if (status == 200)
                        latencies[static_cast<std::size_t>(c)].push_back(ms);
                    else if (status == 429)
                        ++refused;
                    else
                        ++failed;
                }
            });
        for (std::thread& t : pool) t.join();
        // Taken after the joins, so it includes the requests that ran past the deadline.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stop = true;
        sampler.join();
        // Read before the SIGTERM, because the memory figures vanish from /proc once the process
        // has ended.
        const long peak_kb = status_field(server, "VmHWM:");
        ::kill(server, SIGTERM);
        int status = 0;
        ::waitpid(server, &status, 0);

        std::vector<double> all;
        for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        // The index is rounded down: with 1000 latencies, at(0.99) takes element 989 of the sorted
        // list. With none it gives 0.
        auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * (all.size() - 1))]; };
        state.SetIterationTime(elapsed);
        // Counts only replies with status 200; refusals and failures are left out of the rate and
        // the percentiles.
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / elapsed;
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
        state.counters["threads"] = static_cast<double>(most_threads.load());
        state.counters["refused_429"] = static_cast<double>(refused.load());
        state.counters["failed"] = static_cast<double>(failed.load());
        state.counters["cpus"] = platform::usable_cpus();
    }
}
// One iteration already lasts the whole run. Manual time reports the clients' elapsed time alone,
// without the server's loading and shutdown.
BENCHMARK(BM_ServeAtScale)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
