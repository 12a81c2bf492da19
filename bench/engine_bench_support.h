// Shared set-up of the benchmarks that time a command against the engine alone: the shipped sea
// mask as the command finds it, and the three-band settings (7.1, 14.2 and 28.5 MHz, horizontal
// antennas 10 m high, 100 W, SSN 100, MAXIMUF) the commands run with, and a sink for their output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <streambuf>
#include <string>

#include "core/state.h"
#include "engine/sea_lookup.h"
#include "platform/data_search.h"

namespace enginebench {

// The output counted and dropped, as a pipe to another program takes it: a string stream growing to
// megabytes would time its own page faults and copies.
class CountingSink : public std::streambuf {
  public:
    std::size_t bytes = 0;

  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) ++bytes;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
};

// SEA-MAP.DAT as the data search finds it; false when it is not there or does not read.
inline bool shipped_sea_mask(SeaMask& mask) {
    const platform::DataSearch search = platform::find_data_file("SEA-MAP.DAT");
    std::string bytes, why;
    return !search.found.empty() && platform::read_regular_file(search.found, 1 << 22, bytes, why) &&
           parse_sea_mask(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), mask, why);
}

inline Settings three_band_settings(real home_lat, real home_lon) {
    Settings s;
    s.home_lat = home_lat;
    s.home_lon = home_lon;
    s.sunspot_number = 100;
    s.method_code = 1;
    s.tx_power_w = 100;
    s.min_elevation = 3;
    s.band_count = 3;
    const real freqs[] = {7.1f, 14.2f, 28.5f};
    for (int b = 1; b <= 3; ++b) {
        BandEntry& e = s.bands[b];
        e.freq_mhz = freqs[b - 1];
        e.wavelength_m = 300 / e.freq_mhz;
        e.home_height_m = e.dx_height_m = 10;
        e.home_pol = e.dx_pol = "Hor";
    }
    return s;
}

}  // namespace enginebench
