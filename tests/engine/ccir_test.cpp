// The CCIR maps against the figures other tools print for them: the field model's check values,
// foF2 and M(3000)F2 at eight control points, foE, the basic MUF of a two-hop path, and the hourly
// MUF of a short path; the path MUF's mode and mirror; the readers against cut and garbled files;
// and the driver's method 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ccir_files.h"
#include "core/numeric.h"
#include "engine/ccir.h"
#include "engine/engine.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "result_bits.h"

namespace {

constexpr double RAD = 3.14159265358979323846 / 180.0;

TEST(CcirField, TheModelsOwnCheckValues) {
    struct Row {
        double lat, lon_east, height_km, dip_deg, gyro_mhz;
    };
    // The field table's checks: dip to 0.001 degree, fH to 0.0005 MHz.
    const Row rows[] = {
        {41.98, -87.90, 1800, 1.2417 / RAD, 0.7337}, {10.100, 106.096, 300, 2.394, 0.980},
        {20.824, 109.223, 300, 26.649, 1.053},       {-29.326, 147.192, 300, -60.392, 1.363},
        {57.954, 18.467, 300, 71.344, 1.226},
    };
    for (const Row& r : rows) {
        const GeomagneticField f = field_1960(r.lat, r.lon_east, r.height_km);
        EXPECT_NEAR(f.dip_rad / RAD, r.dip_deg, r.height_km > 1000 ? 0.003 : 0.001) << r.lat << " " << r.lon_east;
        EXPECT_NEAR(f.gyro_mhz, r.gyro_mhz, 0.0005) << r.lat << " " << r.lon_east;
    }
    // At the poles the field has no east direction: finite, the dip near +-90 degrees.
    for (const double lat : {90.0, -90.0}) {
        const GeomagneticField f = field_1960(lat, 0, 300);
        EXPECT_TRUE(std::isfinite(f.dip_rad) && std::isfinite(f.gyro_mhz));
        EXPECT_TRUE(std::isfinite(modified_dip_rad(f.dip_rad, lat)));
    }
}

// ITU-R's P.533 program's control points. That program evaluates the maps at its hour but the
// sun for foE an hour earlier (its printout gives the control points' time as the hour before):
// the foE column is compared at UT - 1.
struct ControlPoint {
    const char* what;
    int month;
    double r12, ut, lat, lon_east, fof2, m3000, foe;
};
const ControlPoint CONTROL_POINTS[] = {
    {"A, 1000 km from tx", 1, 140, 2, 10.100, 106.096, 12.023, 2.467, 0},
    {"A, d0/2 from tx", 1, 140, 2, 11.135, 106.384, 12.461, 2.495, 2.986},
    {"A, mid-path", 1, 140, 2, 20.824, 109.223, 13.994, 2.828, 2.953},
    {"A, d0/2 from rx", 1, 140, 2, 30.461, 112.455, 11.763, 3.075, 2.824},
    {"B, 1000 km from tx", 5, 10, 2, 17.605, -61.239, 5.308, 3.008, 0},
    {"C, 630 km from tx", 5, 10, 12, -29.326, 147.192, 3.480, 3.144, 0},
    {"C, mid-path", 5, 10, 12, 30.630, 107.344, 7.452, 3.288, 0},
    {"C, dM/2 from rx", 5, 10, 12, 57.954, 18.467, 4.793, 3.074, 0},
};

TEST(CcirMapsTest, ControlPointsOfTheReferenceProgram) {
    SKIP_WITHOUT_CCIR_MAPS();
    for (const ControlPoint& c : CONTROL_POINTS) {
        CcirPoint point;
        ccir_point(*ccir_test_maps(), c.month, 15, c.r12, c.lat, c.lon_east, point);
        const CcirValues v = ccir_at(point, c.ut);
        EXPECT_NEAR(v.fof2, c.fof2, 0.03) << c.what;
        EXPECT_NEAR(v.m3000, c.m3000, 0.005) << c.what;
        if (c.foe > 0) {
            EXPECT_NEAR(ccir_foe(point, c.ut - 1), c.foe, 0.02) << c.what;
        }
    }
}

TEST(CcirMuf, CaseAFromTheReferenceInputs) {
    // Mid-path values for dmax; each end point's own for its F2(d)MUF; d = 4477.003 / 2.
    const CcirValues mid{13.994, 2.828, 2.953};
    const double dmax = ccir_dmax_km(mid);
    EXPECT_DOUBLE_EQ(dmax, CCIR_DMAX_CEILING_KM);
    const double path_km = 4477.003;
    ASSERT_EQ(ccir_hop_count(path_km, dmax), 2);
    const double d = path_km / 2;
    const double at_tx = ccir_f2_dmuf(CcirValues{12.461, 2.495, 2.986}, 0.982, d, dmax);
    const double at_rx = ccir_f2_dmuf(CcirValues{11.763, 3.075, 2.824}, 1.176, d, dmax);
    EXPECT_NEAR(std::min(at_tx, at_rx), 27.770, 0.005);
}

TEST(CcirMuf, GuardsGiveFiniteValues) {
    // A map gone wrong (foE 0, M near 0 or huge, foF2 negative) gives finite numbers, dmax inside
    // its span.
    const CcirValues odd[] = {{10, 3, 0}, {10, 0, 3}, {-5, 3, 3}, {10, 1e6, 3}, {1e-9, 3, 3}};
    for (const CcirValues& v : odd) {
        const double dmax = ccir_dmax_km(v);
        EXPECT_TRUE(dmax >= 500 && dmax <= CCIR_DMAX_CEILING_KM);
        EXPECT_TRUE(std::isfinite(ccir_f2_dmuf(v, 1, 2000, dmax)));
        EXPECT_TRUE(std::isfinite(ccir_f2_dmuf(v, 1, 0, dmax)));
    }
    EXPECT_EQ(ccir_hop_count(0, 4000), 1);
    EXPECT_EQ(ccir_hop_count(40000, 4000), 10);
    EXPECT_EQ(ccir_hop_count(8000.5, 4000), 3);
    // The mirror's: M from a map gone wrong, hop counts at any minimum elevation.
    for (const double m : {0.0, -1.0, 1.0, 1e6, std::nan("")}) {
        EXPECT_TRUE(std::isfinite(ccir_mirror_height_km(m)) && ccir_mirror_height_km(m) > 0) << m;
        EXPECT_TRUE(std::isfinite(ccir_f2_mirror_muf(10, m, 1, 2000))) << m;
        EXPECT_TRUE(std::isfinite(ccir_f2_mirror_muf(10, m, 1, 0))) << m;
    }
    for (const double elevation : {-5.0, 0.0, 89.9, 90.0, 120.0, std::nan("")}) {
        const int n = ccir_mode_hops(6000, 300, elevation);
        EXPECT_TRUE(n >= 1 && n <= 1000) << elevation;
    }
}

// A query on the path from tx to rx (east longitudes) at a UTC hour, with the test maps.
PathQuery ccir_query(double tx_lat, double tx_lon, double rx_lat, double rx_lon, int month, double ssn, double utc) {
    PathQuery q;
    q.method_code = 3;
    q.tx_lat_deg = static_cast<real>(tx_lat);
    q.tx_lon_east_deg = static_cast<real>(tx_lon);
    q.rx_lat_deg = static_cast<real>(rx_lat);
    q.rx_lon_east_deg = static_cast<real>(rx_lon);
    q.month = static_cast<int16>(month);
    q.day = 15;
    q.ssn = static_cast<real>(ssn);
    q.min_elevation_deg = 3;
    q.local_time_h = home_local_time(static_cast<real>(utc), q.tx_lon_east_deg);
    q.ccir = ccir_test_maps();
    return q;
}

struct Vec {
    double x, y, z;
};
Vec unit(double lat, double lon) {
    return {std::cos(lat * RAD) * std::cos(lon * RAD), std::cos(lat * RAD) * std::sin(lon * RAD), std::sin(lat * RAD)};
}
// The point at central angle a from p towards q along their great circle.
Vec toward(const Vec& p, const Vec& q, double a) {
    const double along = p.x * q.x + p.y * q.y + p.z * q.z;
    Vec t{q.x - along * p.x, q.y - along * p.y, q.z - along * p.z};
    const double n = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    return {p.x * std::cos(a) + t.x / n * std::sin(a), p.y * std::cos(a) + t.y / n * std::sin(a),
            p.z * std::cos(a) + t.z / n * std::sin(a)};
}
double lat_of(const Vec& v) { return std::atan2(v.z, std::hypot(v.x, v.y)) / RAD; }
double lon_of(const Vec& v) { return std::atan2(v.y, v.x) / RAD; }

// The stations of case A, rebuilt from its control points: the mid-path point lies 2238.5 km
// from each end, and the point 1000 km from the transmitter 1238.5 km from it towards the
// transmitter.
TEST(CcirMuf, CaseAPathRebuilt) {
    const Vec mid = unit(20.824, 109.223), at_1000 = unit(10.100, 106.096);
    const double half = 4477.003 / 2 / CCIR_EARTH_RADIUS_KM;
    const Vec tx = toward(mid, at_1000, half);
    const Vec rx = toward(mid, at_1000, -half);
    // Singapore area to Beijing area.
    EXPECT_NEAR(lat_of(tx), 1.4, 0.1);
    EXPECT_NEAR(lat_of(rx), 39.95, 0.1);
}

TEST(CcirMuf, TangierBelgradeHourByHour) {
    SKIP_WITHOUT_CCIR_MAPS();
    // The field's reference tool on its own test deck (June, SSN 100), UT 1 to 24 (24 = 0 UT).
    const double reference[24] = {16.2, 15.3, 15.0, 15.7, 17.3, 19.1, 20.4, 20.6, 20.3, 20.1, 20.7, 20.6,
                                  20.2, 19.9, 19.8, 20.1, 20.7, 21.6, 21.8, 21.3, 20.3, 19.3, 18.4, 17.4};
    int within = 0;
    std::string misses;
    for (int hour = 1; hour <= 24; ++hour) {
        const PathQuery q = ccir_query(35.80, -5.90, 44.90, 20.50, 6, 100, hour % 24);
        const double muf = predict(q, ALL_LAND).muf;
        const double ref = reference[hour - 1];
        if (std::fabs(muf - ref) <= 0.05 * ref) {
            ++within;
        } else {
            misses += " UT " + std::to_string(hour) + ": " + std::to_string(muf) + " (" + std::to_string(ref) + ")";
        }
    }
    EXPECT_GE(within, 20) << "outside 5 %:" << misses;
}

// The engine's path MUF: the lowest-order mode that 3 degrees allow from the mid-path mirror, its
// MUF at mid-path up to 4000 km, beyond it the lower of the MUFs at the points 2000 km from each end.
// Each row rebuilds the rule from the map functions.
TEST(CcirMuf, PathsTakeTheLowestOrderModeAtTheirControlPoints) {
    SKIP_WITHOUT_CCIR_MAPS();
    struct Row {
        const char* label;
        double tx_lat, tx_lon, rx_lat, rx_lon;
        int least_hops;  // at 0, 8 and 16 UT in March, SSN 100
    };
    const Vec case_a_mid = unit(20.824, 109.223), case_a_1000 = unit(10.100, 106.096);
    const double case_a_half = 4477.003 / 2 / CCIR_EARTH_RADIUS_KM;
    const Vec case_a_tx = toward(case_a_mid, case_a_1000, case_a_half);
    const Vec case_a_rx = toward(case_a_mid, case_a_1000, -case_a_half);
    const std::vector<Row> rows = {
        {"London to Copenhagen, 956 km", 51.51, -0.13, 55.68, 12.57, 1},
        {"Singapore to Perth, 3914 km (two hops at 3 degrees)", 1.35, 103.82, -31.95, 115.86, 2},
        {"case A, 4477 km", lat_of(case_a_tx), lon_of(case_a_tx), lat_of(case_a_rx), lon_of(case_a_rx), 2},
        {"Nairobi to London, 6820 km", -1.29, 36.82, 51.51, -0.13, 2},
        {"London to Wellington, 18 800 km", 51.51, -0.13, -41.29, 174.78, 5},
    };
    for (const Row& row : rows) {
        PathArc arc;
        make_path_arc(static_cast<real>(row.tx_lat * RAD), static_cast<real>(-row.tx_lon * RAD),
                      static_cast<real>(row.rx_lat * RAD), static_cast<real>(-row.rx_lon * RAD), false, arc);
        const Vec a = unit(row.tx_lat, row.tx_lon), b = unit(row.rx_lat, row.rx_lon);
        const double angle = std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0));
        const double path_km = CCIR_EARTH_RADIUS_KM * angle;
        // The point x km from the transmitter, as the maps take it.
        auto point_at = [&](double x_km, CcirPoint& p) {
            real lat = 0, lon_west = 0;
            path_point_deg(arc, static_cast<real>(angle * (1.0 - x_km / path_km)), lat, lon_west);
            ccir_point(*ccir_test_maps(), 3, 15, 100, lat, -static_cast<double>(lon_west), p);
        };
        for (const int utc : {0, 8, 16}) {
            CcirPoint mid;
            point_at(path_km / 2, mid);
            const CcirValues at_mid = ccir_at(mid, utc);
            const int hops = ccir_mode_hops(path_km, ccir_mirror_height_km(at_mid.m3000), 3);
            EXPECT_GE(hops, row.least_hops) << row.label << " at " << utc << " UT";
            EXPECT_GE(ccir_hop_elevation_deg(path_km / hops, ccir_mirror_height_km(at_mid.m3000)), 3 - 1e-9);
            const double d = path_km / hops;
            double expected = ccir_f2_mirror_muf(at_mid.fof2, at_mid.m3000, mid.gyro_mhz, d);
            if (path_km > 4000) {
                CcirPoint tx_end, rx_end;
                point_at(2000, tx_end);
                point_at(path_km - 2000, rx_end);
                const CcirValues at_tx = ccir_at(tx_end, utc), at_rx = ccir_at(rx_end, utc);
                expected = std::min(ccir_f2_mirror_muf(at_tx.fof2, at_tx.m3000, tx_end.gyro_mhz, d),
                                    ccir_f2_mirror_muf(at_rx.fof2, at_rx.m3000, rx_end.gyro_mhz, d));
            }
            const PathQuery q = ccir_query(row.tx_lat, row.tx_lon, row.rx_lat, row.rx_lon, 3, 100, utc);
            EXPECT_NEAR(predict(q, ALL_LAND).muf, expected, 0.05) << row.label << " at " << utc << " UT";
        }
    }
}

// The mirror that M(3000)F2 gives returns M foF2 for a 3000-km hop, whatever M (and fH / 2 above
// it); a shorter hop a lower MUF, a longer one (above the horizon) a higher; and the hop count is the least whose
// elevation reaches the minimum.
TEST(CcirMuf, TheMirrorOfM3000) {
    for (const double m : {2.2, 2.8, 3.4, 4.0}) {
        EXPECT_NEAR(ccir_f2_mirror_muf(10.0, m, 0, 3000), 10.0 * m, 1e-9) << m;
        EXPECT_NEAR(ccir_f2_mirror_muf(10.0, m, 1.2, 3000), 10.0 * m + 0.6, 1e-9) << m;
        EXPECT_LT(ccir_f2_mirror_muf(10.0, m, 0, 1000), 10.0 * m) << m;
        EXPECT_GT(ccir_f2_mirror_muf(10.0, m, 0, 3100), 10.0 * m) << m;
        EXPECT_NEAR(ccir_f2_mirror_muf(10.0, m, 1.2, 0), 10.6, 1e-9) << m;  // straight up: fxF2
    }
    // The mirror is higher for a lower M (a thicker, higher layer): 280 to 390 km for M 3.4 to 2.8.
    EXPECT_NEAR(ccir_mirror_height_km(2.8), 392.5, 0.5);
    EXPECT_NEAR(ccir_mirror_height_km(3.4), 281.6, 0.5);
    struct Hops {
        double path_km, height_km, min_elevation_deg;
    };
    const Hops cases[] = {{956, 300, 3},   {3914, 390, 3},   {3914, 250, 3}, {6820, 300, 3},
                          {18800, 350, 3}, {18800, 350, 10}, {2000, 300, 0}, {2000, 300, 30}};
    for (const Hops& c : cases) {
        const int n = ccir_mode_hops(c.path_km, c.height_km, c.min_elevation_deg);
        EXPECT_GE(ccir_hop_elevation_deg(c.path_km / n, c.height_km), c.min_elevation_deg - 1e-9) << c.path_km;
        if (n > 1) {
            EXPECT_LT(ccir_hop_elevation_deg(c.path_km / (n - 1), c.height_km), c.min_elevation_deg) << c.path_km;
        }
    }
    EXPECT_EQ(ccir_mode_hops(0, 300, 3), 1);
    EXPECT_EQ(ccir_mode_hops(3914, 390, 3), 2);  // one hop of 3914 km leaves at 1.6 degrees
}

// ---- the readers ----------------------------------------------------------------------------------

// A foF2 file of the right shape with every number n + k / 10000 (month n).
std::string fof2_text(int months, int numbers_in_last) {
    std::string s = "foF2 for CCIR coefficients\r\n";
    for (int m = 1; m <= months; ++m) {
        s += "month= " + std::to_string(m) + "\r\n";
        const int count = m == months ? numbers_in_last : CCIR_FOF2_COUNT;
        for (int k = 0; k < count; ++k) {
            char field[32];
            std::snprintf(field, sizeof field, "%15.8E", m + k / 10000.0);
            s += field;
            if (k % 6 == 5 || k == count - 1) s += "\r\n";
        }
    }
    return s;
}

std::string m3000_text(int month, int numbers) {
    std::string s = "month= " + std::to_string(month) + " ASCII Ionospheric coefficient file (except foF2)\r\n";
    s += "FAKABP(2,6)\r\n  .1E+00  .2E+00\r\nXFM3CF(9,49,2)\r\n";
    for (int k = 0; k < numbers; ++k) {
        char field[32];
        std::snprintf(field, sizeof field, "%15.8E", -k / 1000.0);
        s += field;
        if (k % 6 == 5 || k == numbers - 1) s += "\r\n";
    }
    s += "ANEW(3),BNEW(3),ACHI(2),BCHI(2)\r\n  .1E+00\r\n";
    return s;
}

TEST(CcirReaders, WholeFilesRead) {
    auto maps = std::make_unique<CcirMaps>();
    std::string error;
    ASSERT_TRUE(parse_ccir_fof2(fof2_text(12, CCIR_FOF2_COUNT), *maps, error)) << error;
    EXPECT_DOUBLE_EQ(maps->fof2[11][CCIR_FOF2_COUNT - 1], 12 + (CCIR_FOF2_COUNT - 1) / 10000.0);
    EXPECT_FALSE(maps->complete());
    for (int m = 1; m <= 12; ++m)
        ASSERT_TRUE(parse_ccir_month(m, m3000_text(m, CCIR_M3000_COUNT), *maps, error)) << error;
    EXPECT_DOUBLE_EQ(maps->m3000[0][CCIR_M3000_COUNT - 1], -(CCIR_M3000_COUNT - 1) / 1000.0);
    EXPECT_TRUE(maps->complete());
}

TEST(CcirReaders, CutOrGarbledFilesGiveAMessage) {
    struct Case {
        const char* what;
        bool fof2;
        std::string text;
        const char* message;
    };
    std::string garbled = fof2_text(12, CCIR_FOF2_COUNT);
    garbled.replace(garbled.find("E+00", 500), 4, "X+00");
    const std::string whole = fof2_text(12, CCIR_FOF2_COUNT);
    const Case cases[] = {
        {"empty", true, "", "empty"},
        {"title only", true, "foF2 for CCIR coefficients\r\n", "month 1 is missing"},
        {"cut inside month 7", true, fof2_text(7, 1000), "1000 numbers where 1976"},
        {"cut mid-number", true, whole.substr(0, whole.size() / 2 - 7), "month 6"},
        {"eleven months", true, fof2_text(11, CCIR_FOF2_COUNT), "month 12 is missing"},
        {"a letter in a number", true, garbled, "is not a number"},
        {"month 13", true, "t\r\nmonth= 13\r\n", "month= M"},
        {"no XFM3CF block", false, "month= 3 ASCII\r\nIKIM(10,6)\r\n 1 2 3\r\n", "no block XFM3CF"},
        {"XFM3CF cut short", false, m3000_text(3, 500), "500 numbers where 882"},
        {"XFM3CF cut at the end", false, m3000_text(3, CCIR_M3000_COUNT).substr(0, 4000), "where 882"},
        {"another month's file", false, m3000_text(4, CCIR_M3000_COUNT), "holds month 4"},
        {"binary junk", false, std::string("\0\xff\x01XFM3CF(9,49,2)\n\xfe\xfd\0", 21), "XFM3CF"},
    };
    for (const Case& c : cases) {
        auto maps = std::make_unique<CcirMaps>();
        std::string error;
        const bool ok = c.fof2 ? parse_ccir_fof2(c.text, *maps, error) : parse_ccir_month(3, c.text, *maps, error);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(maps->complete()) << c.what;
    }
}

// ---- the driver -----------------------------------------------------------------------------------

PathQuery driver_query(int16 method) {
    PathQuery q = ccir_query(40, -75, 51.5, 0, 6, 100, 18);
    q.method_code = method;
    q.band_count = 3;
    for (int b = 0; b < 3; ++b) {
        BandInput& band = q.bands[static_cast<std::size_t>(b)];
        band.freq_mhz = b == 0 ? 7.1f : (b == 1 ? 14.2f : 28.5f);
        band.wavelength_m = 300 / band.freq_mhz;
        band.home_height_m = band.dx_height_m = 10;
    }
    q.tx_power_w = 100;
    q.trace = true;
    return q;
}

TEST(CcirDriver, MethodThreeWithoutMapsIsMinimuf) {
    auto empty = std::make_unique<CcirMaps>();  // no month read: not complete
    for (const int16 method : {3, -3}) {
        PathQuery with = driver_query(method);
        PathQuery minimuf = with;
        minimuf.method_code = static_cast<int16>(method > 0 ? 2 : -2);
        minimuf.ccir = nullptr;
        Bits expected;
        expected.add(predict(minimuf, ALL_SEA));
        for (const CcirMaps* maps :
             {static_cast<const CcirMaps*>(nullptr), static_cast<const CcirMaps*>(empty.get())}) {
            with.ccir = maps;
            Bits got;
            got.add(predict(with, ALL_SEA));
            EXPECT_EQ(got.words, expected.words) << method;
        }
    }
}

TEST(CcirDriver, MethodThreeTakesTheBasicMufAndKeepsTheRest) {
    SKIP_WITHOUT_CCIR_MAPS();
    const PathResult minimuf = predict(driver_query(2), ALL_SEA);
    for (const int16 method : {3, -3}) {
        const PathResult r = predict(driver_query(method), ALL_SEA);
        EXPECT_GT(r.muf, 0);
        EXPECT_LE(r.muf, 100);
        EXPECT_NE(r.muf, minimuf.muf);
        EXPECT_EQ(r.hops, minimuf.hops);
        EXPECT_EQ(r.elevation, minimuf.elevation);
        ASSERT_EQ(r.trace.size(), static_cast<std::size_t>(r.hops));
        for (const HopTrace& h : r.trace) {
            // Each hop shows the maps' foF2, M(3000)F2 and MUF(3000)F2 at its control point.
            CcirPoint point;
            ccir_point(*ccir_test_maps(), 6, 15, 100, h.hop.control_lat_deg, -h.hop.control_lon_west_deg, point);
            const CcirValues v = ccir_at(point, r.utc);
            EXPECT_NEAR(h.hop.fv, v.fof2, 1e-4);
            EXPECT_NEAR(h.hop.m_factor, v.m3000, 1e-5);
            EXPECT_EQ(h.hop.path_muf, r.muf);
            EXPECT_EQ(h.hop.hop_counts, method > 0 || h.hop.khop == 1 || h.hop.khop == r.hops);
        }
    }
    // The LUF and E cutoff follow MINIMUF's hops, as for methods 2 and -2.
    EXPECT_EQ(predict(driver_query(3), ALL_SEA).luf, minimuf.luf);
    EXPECT_EQ(predict(driver_query(-3), ALL_SEA).luf, predict(driver_query(-2), ALL_SEA).luf);
}

TEST(CcirDriver, EveryPathGivesAFiniteMuf) {
    SKIP_WITHOUT_CCIR_MAPS();
    // Coincident, antipodal, polar and long paths, and sunspot numbers far outside the maps' span.
    struct Case {
        double tx_lat, tx_lon, rx_lat, rx_lon, ssn;
        bool long_path;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 100, false},  {0, 0, 0, 180, 100, false},         {90, 0, -90, 0, 100, false},
        {40, -75, 51.5, 0, 100, true}, {40, -75, -33.9, 151.2, 500, true}, {-60, 20, 70, -150, -110, false},
    };
    for (const Case& c : cases) {
        for (int hour = 0; hour < 24; hour += 5) {
            PathQuery q = ccir_query(c.tx_lat, c.tx_lon, c.rx_lat, c.rx_lon, 12, c.ssn, hour);
            q.long_path = c.long_path;
            const PathResult r = predict(q, ALL_LAND);
            EXPECT_TRUE(r.muf > 0 && r.muf <= 100) << c.tx_lat << " " << c.rx_lat << " " << hour << ": " << r.muf;
        }
    }
}

}  // namespace
