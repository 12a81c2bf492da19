// The server's connections: one request's round trip on loopback while N other clients each hold a
// connection with half a request head sent (the idle clients that once held every thread), and the
// drawing of HamClock's background maps at each zoom (done once per size and kept). Run by hand.
// The target: a request beside 4 or 64 idle clients answered as fast as beside none.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "serve/background.h"
#include "serve/command.h"
#include "serve/server.h"
#include "serve_bench_support.h"

namespace {

using servebench::connect_loopback;

std::size_t round_trip(int port, const std::string& bytes) {
    const int fd = connect_loopback(port);
    if (fd < 0) return 0;
    [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::size_t got_total = 0;
    char chunk[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) break;
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        got_total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return got_total;
}

void BM_RequestBesideIdleClients(benchmark::State& state) {
    serve::Server server;
    serve::ServerOptions options;
    options.port = 0;
    std::string why;
    server.start(
        options,
        [](const serve::Request&) {
            serve::Response r;
            r.body = "ok\n";
            return r;
        },
        why);
    std::vector<int> idle;
    for (int i = 0; i < state.range(0); ++i) {
        const int fd = connect_loopback(server.port());
        const std::string half = "GET / HTTP/1.0\r\n";
        if (fd >= 0) [[maybe_unused]]
            const ssize_t sent = ::send(fd, half.data(), half.size(), MSG_NOSIGNAL);
        idle.push_back(fd);
    }
    for (auto _ : state) benchmark::DoNotOptimize(round_trip(server.port(), "GET / HTTP/1.0\r\n\r\n"));
    for (const int fd : idle)
        if (fd >= 0) ::close(fd);
    server.stop();
}
BENCHMARK(BM_RequestBesideIdleClients)->Arg(0)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CountriesMap(benchmark::State& state) {
    static const serve::Service service = [] {
        serve::Service s;
        serve::load_service(s, SKYHOP_SOURCE_DIR "/data");
        return s;
    }();
    const int zoom = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(serve::countries_day_pixels(service.world_segments, 660 * zoom, 330 * zoom).size());
}
BENCHMARK(BM_CountriesMap)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
