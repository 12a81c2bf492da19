// Every field of a prediction's result as its bits, so two results compare bit for bit. Shared by
// the engine's tests that hold one way of computing to another.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/predict.h"

// A field added to a record must join the comparison below; these sizes say when one was.
static_assert(sizeof(BandResult) == std::size_t{5} * 4);
static_assert(sizeof(PathGeometry) == std::size_t{11} * 4);
static_assert(sizeof(SunAtPoint) == std::size_t{11} * 4);
static_assert(sizeof(HopRecord) == 4 + std::size_t{4} * 4 + 4 + sizeof(SunAtPoint) + std::size_t{16} * 4);
static_assert(sizeof(EngineCarry) == 4 + 8 * 4);

struct Bits {
    std::vector<std::uint32_t> words;
    void add(real x) { words.push_back(std::bit_cast<std::uint32_t>(x)); }
    void add(int x) { words.push_back(static_cast<std::uint32_t>(x)); }
    void add(bool x) { words.push_back(x ? 1u : 0u); }
    void add(int16 x) { add(static_cast<int>(x)); }
    void add(const BandResult& r) {
        for (real x : {r.ltx, r.lrx, r.lref, r.labs, r.prcv}) add(x);
    }
    void add(const HopRecord& h) {
        add(h.khop);
        add(h.hop_counts);
        add(h.sea_flag);
        for (real x : {h.control_lat_deg, h.control_lon_west_deg, h.ground_lat_deg, h.ground_lon_west_deg}) add(x);
        const SunAtPoint& s = h.sun;
        for (real x : {s.year_angle, s.tilt_angle, s.t_noon, s.t_sun, s.t_rise, s.t_set, s.cos_zen, s.t_relax,
                       s.t_since, s.day_phase, s.cosx}) {
            add(x);
        }
        for (real x :
             {h.fv1, h.fv, h.m_factor, h.hop_muf, h.z_mag, h.f2_height_km, h.e_sun_factor, h.e_screen, h.e_luf,
              h.gyro_lat, h.gyro_freq, h.abs_zenith_deg, h.abs_coeff, h.path_muf, h.path_luf, h.path_e_cutoff}) {
            add(x);
        }
    }
    void add(const PathResult& r) {
        add(r.hops);
        for (real x : {r.muf, r.luf, r.e_cutoff, r.utc, r.elevation}) add(x);
        for (const BandResult& b : r.bands) add(b);
        const PathGeometry& p = r.path;
        for (real x : {p.utc, p.f2_layer_height_km, p.max_hop_km, p.path_angle, p.half_hop_angle, p.r_slant_km,
                       p.elevation_deg, p.phid_deg, p.path_loss_db, p.e_secant}) {
            add(x);
        }
        add(p.hops);
        add(static_cast<int>(r.trace.size()));
        for (const HopTrace& t : r.trace) {
            add(t.hop);
            for (const BandResult& b : t.bands) add(b);
        }
        const EngineCarry& c = r.carry;
        add(c.sea_flag);
        for (real x : {c.z_mag, c.f2_height_km, c.t_rise, c.t_set, c.cos_zen, c.t_relax, c.t_since, c.day_phase})
            add(x);
    }
};
