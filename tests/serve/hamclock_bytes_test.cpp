// The HamClock replies byte for byte: the map pairs (both compressed BMPs and their X-2Z-lengths)
// and the band matrix, against the sums of the replies as the server made them before the map
// pictures' rows were shared out on the compute pool, on pools of every size and on none.
#include <gtest/gtest.h>

#include <string>

#include "core/sha256.h"
#include "serve/command.h"
#include "serve/hamclock.h"
#include "serve/routes.h"
#include "serve/service.h"
#include "shipped_service.h"

namespace {

struct Case {
    const char* target;
    const char* sha256;  // of the body, then a newline and X-2Z-lengths where there is one
};

const Case CASES[] = {
    {"/ham/HamClock/fetchVOACAPArea.pl?YEAR=2026&MONTH=12&UTC=16&TXLAT=51.500&TXLNG=-0.100&PATH=0&WATTS=100"
     "&WIDTH=660&HEIGHT=330&MHZ=14.10&TOA=3.0&MODE=19",
     "553fed6c8009be01b54c7b863c6a010c18d9fd22a755beb19f95955e3815fedc"},
    {"/ham/HamClock/fetchVOACAPArea.pl?YEAR=2026&MONTH=6&UTC=3&TXLAT=-33.900&TXLNG=151.200&PATH=1&WATTS=5"
     "&WIDTH=1320&HEIGHT=660&MHZ=7.10&TOA=6.0&MODE=38",
     "1a46441dca47072fc57e51e342ef0f35b7263e1d0a37e11f7fded686e5ea00ee"},
    {"/ham/HamClock/fetchVOACAP-MUF.pl?YEAR=2026&MONTH=3&UTC=23&TXLAT=64.100&TXLNG=-21.900&PATH=0&WATTS=100"
     "&WIDTH=660&HEIGHT=330&MHZ=0.00&TOA=3.0&MODE=19",
     "6db6b6cde247410bbaa853aff4135fa7c1b3737139a76cdcbc5bad80ec2e4599"},
    {"/ham/HamClock/fetchVOACAP-TOA.pl?YEAR=2026&MONTH=9&UTC=0&TXLAT=35.700&TXLNG=139.700&PATH=0&WATTS=400"
     "&WIDTH=2640&HEIGHT=1320&MHZ=21.10&TOA=3.0&MODE=13",
     "299566dbebd3de4defda83c31d0d614df7391afa8ac6db580bdd4cf01a4eaf75"},
    {"/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=12&RXLAT=40.700&RXLNG=-74.000&TXLAT=51.500"
     "&TXLNG=-0.100&UTC=16&PATH=0&POW=100&MODE=19&TOA=3.0",
     "dd9ca719c3c74abeda0698063dee7a1ce2bc88526a2386d2d4870cb4aceccd90"},
    {"/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=7&RXLAT=-34.600&RXLNG=-58.400&TXLAT=48.100"
     "&TXLNG=11.600&UTC=0&PATH=1&POW=1000&MODE=22&TOA=15",
     "d97f5275fd93261089759687b3446fed0a6cf1dae291bf1af87aa3cf66ef5cb1"},
};

std::string reply_sum(const serve::Service& service, const std::string& target) {
    serve::ResponseCache cache;
    const serve::Response reply = serve::route_request(service, serve_test::parsed_request(target), cache);
    EXPECT_EQ(reply.status, 200) << target << ": " << reply.body.substr(0, 200);
    std::string bytes = reply.body;
    for (const auto& [name, value] : reply.headers)
        if (name == "X-2Z-lengths") bytes += "\n" + value;
    return sha256_hex(bytes);
}

// No pool (each picture drawn on the calling thread), one thread, a few, and the machine's CPUs.
class HamClockBytes : public ::testing::TestWithParam<int> {};

TEST_P(HamClockBytes, RepliesAreTheSameBytesOnEveryPool) {
    serve::Service service;
    serve::load_service(service, SKYHOP_SOURCE_DIR "/data");
    if (GetParam() == 0) {
        service.compute.reset();
        service.picture_gate.reset();
    } else if (GetParam() > 0) {
        serve::use_compute_threads(service, static_cast<unsigned>(GetParam()));
    }
    for (const Case& c : CASES) EXPECT_EQ(reply_sum(service, c.target), c.sha256) << c.target;
}

INSTANTIATE_TEST_SUITE_P(Pools, HamClockBytes, ::testing::Values(0, 1, 3, -1));

}  // namespace
