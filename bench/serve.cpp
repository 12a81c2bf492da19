// The HamClock endpoints cold (no reply cache): the band matrix, and the map pairs from the
// request to the compressed reply, at each size; and the parts of a map pair (the area prediction
// at a few grid steps, the BMP encoding, zlib at a few levels) to choose the step and the level.
// Run by hand. The targets: a 660 x 330 pair under 12 ms, a band matrix under 0.5 ms.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <thread>

#include "engine/area.h"
#include "serve/command.h"
#include "serve/hamclock.h"
#include "serve/http.h"

namespace {

const serve::Service& shipped_service() {
    static const serve::Service service = [] {
        serve::Service s;
        serve::load_service(s, SKYHOP_SOURCE_DIR "/data");
        return s;
    }();
    return service;
}

serve::Request parsed(const std::string& target) {
    serve::Request request;
    int status = 0;
    std::string why;
    serve::parse_request_head("GET " + target + " HTTP/1.0\r\n\r\n", {}, request, status, why);
    return request;
}

std::string map_target(const char* page, int zoom, const char* mhz) {
    return std::string("/ham/HamClock/") + page + "?YEAR=2026&MONTH=12&UTC=16&TXLAT=51.500&TXLNG=-0.100&PATH=0" +
           "&WATTS=100&WIDTH=" + std::to_string(660 * zoom) + "&HEIGHT=" + std::to_string(330 * zoom) + "&MHZ=" + mhz +
           "&TOA=3.0&MODE=19&TOA=3.0";
}

void BM_BandMatrix(benchmark::State& state) {
    const serve::Request request = parsed(
        "/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=12&RXLAT=40.700&RXLNG=-74.000&TXLAT=51.500"
        "&TXLNG=-0.100&UTC=16&PATH=0&POW=100&MODE=19&TOA=3.0");
    for (auto _ : state) benchmark::DoNotOptimize(serve::hamclock_route(shipped_service(), request));
}
BENCHMARK(BM_BandMatrix)->Unit(benchmark::kMillisecond);

void BM_MapPair(benchmark::State& state, const char* page, const char* mhz) {
    const serve::Request request = parsed(map_target(page, static_cast<int>(state.range(0)), mhz));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto reply = serve::hamclock_route(shipped_service(), request);
        bytes = reply->body.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["reply_kB"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK_CAPTURE(BM_MapPair, reliability, "fetchVOACAPArea.pl", "14.10")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapPair, muf, "fetchVOACAP-MUF.pl", "0.00")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapPair, take_off, "fetchVOACAP-TOA.pl", "14.10")->Arg(1)->Unit(benchmark::kMillisecond);

// A 660 x 330 reliability pair's steps on the service's compute pool: range(0) 0, the area
// prediction; 1, the two pictures of that area; 2, the two BMPs of those pictures, packed and
// compressed as the reply does it.
void BM_MapPairStep(benchmark::State& state) {
    const serve::Service& service = shipped_service();
    serve::MapQuery q;
    q.home_lat = 51.5f;
    q.home_lon = -0.1f;
    q.month = 12;
    q.utc_hour = 16;
    q.ssn = 100;
    q.mhz = 14.1f;
    const AreaResult area = serve::hamclock_map_area(service, q);
    const serve::MapPair pair = serve::hamclock_map_pictures(service, q, area);
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                benchmark::DoNotOptimize(serve::hamclock_map_area(service, q));
                break;
            case 1:
                benchmark::DoNotOptimize(serve::hamclock_map_pictures(service, q, area));
                break;
            default:
                benchmark::DoNotOptimize(serve::hamclock_map_reply_bytes(service, pair));
                break;
        }
    }
}
BENCHMARK(BM_MapPairStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The area prediction alone at grid steps of 1, 2 and 3 degrees (range(0) tenths of a degree).
void BM_MapArea(benchmark::State& state) {
    PathQuery q;
    q.method_code = shipped_service().settings.method_code;
    q.tx_lat_deg = 51.5f;
    q.tx_lon_east_deg = -0.1f;
    q.month = 12;
    q.day = 15;
    q.local_time_h = 16;
    q.ssn = 100;
    q.min_elevation_deg = 3;
    q.tx_power_w = 100;
    q.band_count = 1;
    q.bands[0].freq_mhz = 14.1f;
    q.bands[0].wavelength_m = 300 / 14.1f;
    q.bands[0].home_height_m = q.bands[0].dx_height_m = 10;
    const real step = static_cast<real>(state.range(0)) / 10;
    for (auto _ : state) benchmark::DoNotOptimize(predict_area(q, sea_lookup_of(shipped_service().sea_mask), step));
}
BENCHMARK(BM_MapArea)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

// One day map's BMP compressed at zlib level range(0).
void BM_MapCompress(benchmark::State& state) {
    serve::MapQuery q;
    q.home_lat = 51.5f;
    q.home_lon = -0.1f;
    q.month = 12;
    q.utc_hour = 16;
    q.ssn = 100;
    const serve::MapPair pair = serve::hamclock_maps(shipped_service(), q);
    const std::string bmp = serve::bmp_rgb565(pair.day, pair.width, pair.height);
    const int level = static_cast<int>(state.range(0));
    uLongf size = 0;
    std::string out(compressBound(static_cast<uLong>(bmp.size())), '\0');
    for (auto _ : state) {
        size = static_cast<uLongf>(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bmp.data()),
                  static_cast<uLong>(bmp.size()), level);
        benchmark::DoNotOptimize(size);
    }
    state.counters["kB"] = static_cast<double>(size) / 1000.0;
}
BENCHMARK(BM_MapCompress)->Arg(1)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
