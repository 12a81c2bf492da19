// The CCIR maps: reading the coefficient files' text, the 1960 field model, and the map functions
// of ITU-R P.1239 folded for one point.
//
// Notation (see engine/ccir.h): phi latitude, L east longitude, chi modified dip, theta colatitude;
// the maps' arrays are (time j, geographic term k, solar level s), j fastest.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "engine/ccir.h"

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
// Four floats at once (a GCC and Clang extension), for the folds and blends of the maps.
using Float4 = float __attribute__((vector_size(16)));

// ---- reading the files ----------------------------------------------------------------------------

// A cursor over the text's lines (CR LF or LF).
struct Lines {
    std::string_view text;
    std::size_t at = 0;
    int number = 0;  // of the line last taken, from 1
    bool next(std::string_view& line) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        ++number;
        return true;
    }
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A line that opens a block or a month: its first character is a letter.
bool is_heading(std::string_view line) {
    const std::string_view t = trimmed(line);
    return !t.empty() && std::isalpha(static_cast<unsigned char>(t.front())) != 0;
}

// The numbers of one line, appended to out (at most out_size in all). False, with the message,
// on a field that is not a number.
bool read_numbers(std::string_view line, double* out, int out_size, int& count, const std::string& where, int line_no,
                  std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // A field is one number, or several written edge to edge (Fortran's E format leaves no
        // blank before a minus sign when the field is full: "-1.0E-03-2.0E-03").
        const std::string_view field = line.substr(i, end - i);
        const char* first = field.data();
        const char* last = first + field.size();
        while (first < last) {
            if (*first == '+') ++first;
            double value = 0;
            const auto [ptr, ec] = std::from_chars(first, last, value);
            const bool joined = ptr < last && (*ptr == '-' || *ptr == '+');
            if (ec != std::errc{} || (ptr != last && !joined) || !std::isfinite(value)) {
                error =
                    where + ", line " + std::to_string(line_no) + ": \"" + std::string(field) + "\" is not a number";
                return false;
            }
            if (count >= out_size) {
                error = where + ", line " + std::to_string(line_no) + ": more than " + std::to_string(out_size) +
                        " numbers";
                return false;
            }
            out[count++] = value;
            first = ptr;
        }
        i = end;
    }
    return true;
}

// Reads exactly `size` numbers from the lines after the heading, up to the next heading or the
// end of the text.
bool read_block(Lines& lines, double* out, int size, const std::string& where, std::string& error) {
    int count = 0;
    std::string_view line;
    while (true) {
        const std::size_t before = lines.at;
        const int before_no = lines.number;
        if (!lines.next(line)) break;
        if (is_heading(line)) {  // the next block: give its line back
            lines.at = before;
            lines.number = before_no;
            break;
        }
        if (!read_numbers(line, out, size, count, where, lines.number, error)) return false;
    }
    if (count != size) {
        error = where + ": " + std::to_string(count) + " numbers where " + std::to_string(size) +
                " were expected (the file is cut short or not a CCIR coefficient file)";
        return false;
    }
    return true;
}

// The month of a `month= M` heading, 0 if the line is not one.
int month_of_heading(std::string_view line) {
    std::string_view t = trimmed(line);
    constexpr std::string_view KEY = "month=";
    if (t.substr(0, KEY.size()) != KEY) return 0;
    t = trimmed(t.substr(KEY.size()));
    int month = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), month);
    if (ec != std::errc{} || month < 1 || month > CCIR_MONTHS) return -1;
    return month;
}

// The single-precision copy of one month's map: each term's TIME coefficients at STRIDE, the rest 0.
template <std::size_t TIME, std::size_t STRIDE, std::size_t TERMS, std::size_t COUNT, std::size_t PADDED>
void pad(const std::array<double, COUNT>& a, std::array<float, PADDED>& out) {
    static_assert(COUNT == 2 * TIME * TERMS && PADDED == 2 * STRIDE * TERMS);
    out.fill(0);
    for (std::size_t level_term = 0; level_term < 2 * TERMS; ++level_term) {
        for (std::size_t j = 0; j < TIME; ++j)
            out[STRIDE * level_term + j] = static_cast<float>(a[TIME * level_term + j]);
    }
}

}  // namespace

bool CcirMaps::complete() const {
    return std::all_of(fof2_read.begin(), fof2_read.end(), [](bool b) { return b; }) &&
           std::all_of(m3000_read.begin(), m3000_read.end(), [](bool b) { return b; });
}

bool parse_ccir_fof2(std::string_view text, CcirMaps& maps, std::string& error) {
    const std::string file = "fof2CCIR.asc";
    Lines lines{text};
    std::string_view line;
    if (!lines.next(line)) {
        error = file + ": the file is empty";
        return false;
    }
    std::array<bool, CCIR_MONTHS> seen{};
    while (lines.next(line)) {
        if (trimmed(line).empty()) continue;
        const int month = month_of_heading(line);
        if (month <= 0) {
            error = file + ", line " + std::to_string(lines.number) + ": \"month= M\" (M = 1 to 12) expected";
            return false;
        }
        const auto m = static_cast<std::size_t>(month - 1);
        if (seen[m]) {
            error = file + ": month " + std::to_string(month) + " appears twice";
            return false;
        }
        seen[m] = true;
        if (!read_block(lines, maps.fof2[m].data(), CCIR_FOF2_COUNT, file + ", month " + std::to_string(month), error))
            return false;
        pad<CCIR_FOF2_TIME_TERMS, CCIR_FOF2_STRIDE, CCIR_FOF2_GEO_TERMS>(maps.fof2[m], maps.fof2_padded[m]);
        maps.fof2_read[m] = true;
    }
    for (int m = 0; m < CCIR_MONTHS; ++m) {
        if (!seen[static_cast<std::size_t>(m)]) {
            error = file + ": month " + std::to_string(m + 1) + " is missing";
            return false;
        }
    }
    return true;
}

bool parse_ccir_month(int month, std::string_view text, CcirMaps& maps, std::string& error) {
    char name[16];
    std::snprintf(name, sizeof name, "coeff%02d.asc", std::clamp(month, 0, 99));
    const std::string file = name;
    if (month < 1 || month > CCIR_MONTHS) {
        error = file + ": no such month";
        return false;
    }
    Lines lines{text};
    std::string_view line;
    bool first = true;
    constexpr std::string_view BLOCK = "XFM3CF(9,49,2)";
    while (lines.next(line)) {
        if (first) {
            first = false;
            const int said = month_of_heading(line);
            if (said > 0 && said != month) {
                error = file + ": holds month " + std::to_string(said) + ", not " + std::to_string(month);
                return false;
            }
        }
        if (trimmed(line).substr(0, BLOCK.size()) == BLOCK) {
            const auto m = static_cast<std::size_t>(month - 1);
            if (!read_block(lines, maps.m3000[m].data(), CCIR_M3000_COUNT, file + ", block XFM3CF", error))
                return false;
            pad<CCIR_M3000_TIME_TERMS, CCIR_M3000_STRIDE, CCIR_M3000_GEO_TERMS>(maps.m3000[m], maps.m3000_padded[m]);
            maps.m3000_read[m] = true;
            return true;
        }
    }
    error = file + ": no block XFM3CF(9,49,2) (not a CCIR coefficient file)";
    return false;
}

bool parse_ccir_texts(std::string_view fof2_text, std::span<const std::string> month_texts, CcirMaps& maps,
                      std::string& error) {
    if (month_texts.size() != CCIR_MONTHS) {
        error = "twelve coefficient files are needed, not " + std::to_string(month_texts.size());
        return false;
    }
    if (!parse_ccir_fof2(fof2_text, maps, error)) return false;
    for (int m = 1; m <= CCIR_MONTHS; ++m)
        if (!parse_ccir_month(m, month_texts[static_cast<std::size_t>(m - 1)], maps, error)) return false;
    return maps.complete();
}

// ---- the field model ---------------------------------------------------------------------------------

namespace {

// Jensen and Cain's 6th-degree geomagnetic field, epoch 1960, in gauss, with the signs the CCIR
// maps' software gives it (opposite to the usual g, h) and Gauss-normalised Legendre functions.
// Published coefficients (J. Geophys. Res. 67, 1962), as the CCIR maps' documentation tabulates them.
struct FieldTerm {
    int n, m;
    double g, h;
};
constexpr std::array<FieldTerm, 27> FIELD_1960 = {{
    {1, 0, 0.304112, 0.000000},   {1, 1, 0.021474, -0.057989},  {2, 0, 0.024035, 0.000000},
    {2, 1, -0.051253, 0.033124},  {2, 2, -0.013381, -0.001579}, {3, 0, -0.031518, 0.000000},
    {3, 1, 0.062130, 0.014870},   {3, 2, -0.024898, -0.004075}, {3, 3, -0.006496, 0.000210},
    {4, 0, -0.041794, 0.000000},  {4, 1, -0.045298, -0.011825}, {4, 2, -0.021795, 0.010006},
    {4, 3, 0.007008, 0.000430},   {4, 4, -0.002044, 0.001385},  {5, 0, 0.016256, 0.000000},
    {5, 1, -0.034407, -0.000796}, {5, 2, -0.019447, -0.002000}, {5, 3, -0.000608, 0.004597},
    {5, 4, 0.002775, 0.002421},   {5, 5, 0.000697, -0.001218},  {6, 0, -0.019523, 0.000000},
    {6, 1, -0.004853, -0.005758}, {6, 2, 0.003212, -0.008735},  {6, 3, 0.021413, -0.003406},
    {6, 4, 0.001051, -0.000118},  {6, 5, 0.000227, -0.001116},  {6, 6, 0.001115, -0.000325},
}};
constexpr int FIELD_DEGREE = 6;
constexpr double FIELD_RADIUS_KM = 6371.2;
// K_nm = ((n-1)^2 - m^2) / ((2n-1)(2n-3)) of the Legendre recursion (0 for n < 2).
constexpr std::array<std::array<double, FIELD_DEGREE + 1>, FIELD_DEGREE + 1> LEGENDRE_K = [] {
    std::array<std::array<double, FIELD_DEGREE + 1>, FIELD_DEGREE + 1> k{};
    for (int n = 2; n <= FIELD_DEGREE; ++n) {
        for (int m = 0; m < n; ++m) {
            k[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)] =
                static_cast<double>((n - 1) * (n - 1) - m * m) / static_cast<double>((2 * n - 1) * (2 * n - 3));
        }
    }
    return k;
}();
// Where each term's recursion reads: P_{n-1}^m (or P_{n-1}^{n-1} on the diagonal) and P_{n-2}^m,
// as indices of the flat arrays of field_1960 ([0] P_0^0, [i + 1] term i), with its K_nm.
constexpr std::size_t FIELD_TERMS = 27;
struct FieldStep {
    std::size_t n = 0, m = 0;
    bool diagonal = false;
    std::size_t prev = 0, prev2 = 0;
    double k = 0, n_plus_1 = 0, m_real = 0;
};
constexpr std::size_t flat_index(int n, int m) {
    return n == 0 ? 0 : static_cast<std::size_t>(n * (n + 1) / 2 + m);  // P_0^0 at 0, then n by n
}
constexpr std::array<FieldStep, FIELD_TERMS> FIELD_STEPS = [] {
    std::array<FieldStep, FIELD_TERMS> steps{};
    std::size_t i = 0;
    for (int n = 1; n <= FIELD_DEGREE; ++n) {
        for (int m = 0; m <= n; ++m, ++i) {
            FieldStep& s = steps[i];
            s.n = static_cast<std::size_t>(n);
            s.m = static_cast<std::size_t>(m);
            s.diagonal = m == n;
            s.prev = s.diagonal ? flat_index(n - 1, n - 1) : flat_index(n - 1, m);
            s.prev2 = !s.diagonal && n >= 2 ? flat_index(n - 2, m) : 0;
            s.k = LEGENDRE_K[s.n][s.m];  // 0 for n < 2, where P_{n-2}^m does not exist
            s.n_plus_1 = n + 1;
            s.m_real = m;
        }
    }
    return steps;
}();
static_assert(
    [] {
        for (std::size_t i = 0; i < FIELD_TERMS; ++i) {
            if (static_cast<std::size_t>(FIELD_1960[i].n) != FIELD_STEPS[i].n ||
                static_cast<std::size_t>(FIELD_1960[i].m) != FIELD_STEPS[i].m)
                return false;
        }
        return true;
    }(),
    "the field table runs n by n, m by m, as the recursion reads it");
// A field point closer to a pole than this has no east direction; sin theta is held here.
constexpr double POLE_SINE_FLOOR = 1e-9;

}  // namespace

GeomagneticField field_1960(double lat_deg, double lon_east_deg, double height_km) {
    return field_1960(std::sin(lat_deg * DEG), std::cos(lat_deg * DEG), std::sin(lon_east_deg * DEG),
                      std::cos(lon_east_deg * DEG), height_km);
}

GeomagneticField field_1960(double sin_lat, double cos_lat, double sin_lon, double cos_lon, double height_km) {
    // theta the colatitude: cos theta = sin phi, sin theta = cos phi.
    const double ct = sin_lat;
    const double st = std::max(cos_lat, POLE_SINE_FLOOR);
    const double q = FIELD_RADIUS_KM / (FIELD_RADIUS_KM + height_km);
    // q^(n+2), cos mL and sin mL by products and the angle sum.
    std::array<double, FIELD_DEGREE + 1> q_pow{}, cos_m{}, sin_m{};
    q_pow[0] = q * q;
    cos_m[0] = 1;
    const double c1 = cos_lon, s1 = sin_lon;
    for (std::size_t i = 1; i <= FIELD_DEGREE; ++i) {
        q_pow[i] = q_pow[i - 1] * q;
        cos_m[i] = cos_m[i - 1] * c1 - sin_m[i - 1] * s1;
        sin_m[i] = sin_m[i - 1] * c1 + cos_m[i - 1] * s1;
    }
    // P_n^m and dP_n^m / dtheta in the table's order (each from terms before it), Gauss
    // normalisation: P_0^0 = 1, P_n^n = sin theta P_{n-1}^{n-1},
    //   P_n^m = cos theta P_{n-1}^m - K_nm P_{n-2}^m, K_nm = ((n-1)^2 - m^2) / ((2n-1)(2n-3));
    // and the sums of the components over the terms as they come.
    std::array<double, FIELD_TERMS + 1> p, dp;  // [0] is P_0^0, [i + 1] term i
    p[0] = 1;
    dp[0] = 0;
    const double inv_st = 1.0 / st;
    double x = 0, y = 0, z = 0;
    for (std::size_t i = 0; i < FIELD_TERMS; ++i) {
        const FieldTerm& t = FIELD_1960[i];
        const FieldStep& step = FIELD_STEPS[i];
        const double p1 = p[step.prev], dp1 = dp[step.prev];
        double pnm = 0, dpnm = 0;
        if (step.diagonal) {
            pnm = st * p1;
            dpnm = ct * p1 + st * dp1;
        } else {
            pnm = ct * p1 - step.k * p[step.prev2];
            dpnm = ct * dp1 - st * p1 - step.k * dp[step.prev2];
        }
        p[i + 1] = pnm;
        dp[i + 1] = dpnm;
        const double qn = q_pow[step.n];
        const double cm = cos_m[step.m], sm = sin_m[step.m];
        const double tnm = t.g * cm + t.h * sm;  // T_nm = G cos(m L) + H sin(m L)
        z += qn * step.n_plus_1 * pnm * tnm;     // Z = sum q^(n+2) (n+1) P T
        x -= qn * dpnm * tnm;                    // X = -sum q^(n+2) dP/dtheta T
        // Y = sum q^(n+2) m P (H cos - G sin) / sin theta
        y += qn * step.m_real * pnm * (t.h * cm - t.g * sm) * inv_st;
    }
    GeomagneticField f;
    f.north = x;
    f.east = y;
    f.down = z;
    f.total = std::sqrt(x * x + y * y + z * z);
    f.dip_rad = std::atan2(z, std::sqrt(x * x + y * y));  // I = arctan(Z / sqrt(X^2 + Y^2))
    f.gyro_mhz = 2.8 * f.total;                           // fH = 2.8 F
    return f;
}

double modified_dip_rad(double dip_rad, double lat_deg) {
    const double c = std::cos(lat_deg * DEG);
    if (c <= 0) return dip_rad >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    return std::atan(dip_rad / std::sqrt(c));  // chi = arctan(I / sqrt(cos phi))
}

// ---- the map functions ----------------------------------------------------------------------------------

namespace {

// The geographic terms G_k of a map with limits q = (q0 | q1, q2, ...): sin^l chi for l = 0..q0;
// then for m = 1, 2, ...: cos^m phi sin^l chi cos mL and cos^m phi sin^l chi sin mL, the pair
// for each l = 0..q_m in turn.
template <std::size_t TERMS, std::size_t ORDERS>
void geographic_terms(const std::array<int, ORDERS>& q, const CcirPoint& point, std::array<double, TERMS>& g) {
    const double s = point.sin_modip, c = point.cos_lat;
    std::array<double, 12> sin_pow{};
    sin_pow[0] = 1;
    for (std::size_t l = 1; l < sin_pow.size(); ++l) sin_pow[l] = sin_pow[l - 1] * s;
    std::size_t k = 0;
    for (int l = 0; l <= q[0]; ++l) g[k++] = sin_pow[static_cast<std::size_t>(l)];
    double cos_pow = 1;
    const double c1 = point.cos_lon, s1 = point.sin_lon;
    double cml = 1, sml = 0;  // cos mL, sin mL by the angle sum
    for (std::size_t m = 1; m < ORDERS; ++m) {
        cos_pow *= c;
        const double next_c = cml * c1 - sml * s1;
        sml = sml * c1 + cml * s1;
        cml = next_c;
        for (int l = 0; l <= q[m]; ++l) {
            const double a = cos_pow * sin_pow[static_cast<std::size_t>(l)];
            g[k++] = a * cml;
            g[k++] = a * sml;
        }
    }
}

constexpr std::array<int, 9> FOF2_LIMITS = {11, 11, 8, 4, 1, 0, 0, 0, 0};
constexpr std::array<int, 7> M3000_LIMITS = {6, 7, 5, 2, 1, 0, 0};

// The map's time coefficients at the point: sum over k of c_jk G_k, four j at a time. The sums
// are vectors of four floats (a GCC and Clang extension) so that they stay in registers: as an
// array of floats they went through memory at every term, which took three times as long.
template <std::size_t STRIDE, std::size_t TIME, std::size_t TERMS, std::size_t COUNT>
void fold(const std::array<float, COUNT>& c, const std::array<double, TERMS>& g, std::array<double, TIME>& out) {
    static_assert(COUNT == STRIDE * TERMS && TIME <= STRIDE && STRIDE % 4 == 0);
    static_assert(STRIDE == 12 || STRIDE == 16);
    // Named sums (an array of them went through memory too), and two sets of them, for the even
    // and the odd terms, so that two chains of additions run side by side.
    Float4 e0{}, e1{}, e2{}, e3{}, o0{}, o1{}, o2{}, o3{};
    const auto add_term = [&](std::size_t k, Float4& s0, Float4& s1, Float4& s2, Float4& s3) {
        const auto gk = static_cast<float>(g[k]);
        const float* ck = &c[STRIDE * k];
        Float4 v0, v1, v2;
        std::memcpy(&v0, ck, sizeof v0);
        std::memcpy(&v1, ck + 4, sizeof v1);
        std::memcpy(&v2, ck + 8, sizeof v2);
        s0 += v0 * gk;
        s1 += v1 * gk;
        s2 += v2 * gk;
        if constexpr (STRIDE == 16) {
            Float4 v3;
            std::memcpy(&v3, ck + 12, sizeof v3);
            s3 += v3 * gk;
        }
    };
    std::size_t k = 0;
    for (; k + 1 < TERMS; k += 2) {
        add_term(k, e0, e1, e2, e3);
        add_term(k + 1, o0, o1, o2, o3);
    }
    if (k < TERMS) add_term(k, e0, e1, e2, e3);
    const std::array<Float4, 4> sum = {e0 + o0, e1 + o1, e2 + o2, e3 + o3};
    for (std::size_t j = 0; j < TIME; ++j) out[j] = sum[j / 4][j % 4];
}

// The coefficients of solar level R, a0 (1 - R/100) + a100 R/100, from the padded copies.
template <std::size_t PADDED>
void blend(const std::array<float, 2 * PADDED>& a, double r, std::array<float, PADDED>& out) {
    static_assert(PADDED % 4 == 0);
    const auto w100 = static_cast<float>(r / 100.0), w0 = static_cast<float>(1.0 - r / 100.0);
    for (std::size_t i = 0; i < PADDED; i += 4) {
        Float4 low, high;
        std::memcpy(&low, &a[i], sizeof low);
        std::memcpy(&high, &a[i + PADDED], sizeof high);
        const Float4 mixed = low * w0 + high * w100;
        std::memcpy(&out[i], &mixed, sizeof mixed);
    }
}

// U = c0 + sum_{j=1..N} (c_{2j-1} sin jT + c_{2j} cos jT), T = (15 UT - 180) degrees.
template <std::size_t TIME>
double time_series(const std::array<double, TIME>& c, double sin_t, double cos_t) {
    double value = c[0];
    double sj = sin_t, cj = cos_t;  // sin jT, cos jT by the angle sum
    for (std::size_t j = 1; 2 * j < TIME; ++j) {
        value += c[2 * j - 1] * sj + c[2 * j] * cj;
        const double s_next = sj * cos_t + cj * sin_t;
        cj = cj * cos_t - sj * sin_t;
        sj = s_next;
    }
    return value;
}

}  // namespace

void ccir_season_maps(const CcirMaps& maps, int month, double ssn, CcirSeason& season) {
    const auto m = static_cast<std::size_t>(std::clamp(month, 1, CCIR_MONTHS) - 1);
    const double r = std::isnan(ssn) ? 0.0 : std::clamp(ssn, 0.0, CCIR_R12_CEILING);
    blend(maps.fof2_padded[m], r, season.fof2);
    blend(maps.m3000_padded[m], r, season.m3000);
}

void ccir_point_maps(const CcirSeason& season, CcirPoint& point) {
    std::array<double, CCIR_FOF2_GEO_TERMS> g_f;
    geographic_terms(FOF2_LIMITS, point, g_f);
    fold<CCIR_FOF2_STRIDE>(season.fof2, g_f, point.fof2_time);
    std::array<double, CCIR_M3000_GEO_TERMS> g_m;
    geographic_terms(M3000_LIMITS, point, g_m);
    fold<CCIR_M3000_STRIDE>(season.m3000, g_m, point.m3000_time);
}

void ccir_point_m3000_map(const CcirSeason& season, CcirPoint& point) {
    std::array<double, CCIR_M3000_GEO_TERMS> g_m;
    geographic_terms(M3000_LIMITS, point, g_m);
    fold<CCIR_M3000_STRIDE>(season.m3000, g_m, point.m3000_time);
}

CcirHour ccir_hour(double utc_h) {
    const double t = (15.0 * utc_h - 180.0) * DEG;  // T = (15 UT - 180) degrees
    return {utc_h, std::sin(t), std::cos(t)};
}

void ccir_map_values(const CcirPoint& point, const CcirHour& hour, double& fof2, double& m3000) {
    fof2 = time_series(point.fof2_time, hour.sin_t, hour.cos_t);
    m3000 = time_series(point.m3000_time, hour.sin_t, hour.cos_t);
}
