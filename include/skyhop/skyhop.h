// SKYHOP's HF propagation engine as a library: one path at one moment, the 24-hour table, and the
// area map, over the same engine skyhop and skyhop-predict run, with the sea mask and DX atlas
// loaders. Link with `pkg-config --cflags --libs skyhop` or CMake's find_package(skyhop) and
// skyhop::skyhop.
//
// Conventions: degrees; latitudes north positive, longitudes EAST positive (the atlas files hold
// them west positive; the loaders turn them). Frequencies in MHz, powers in W, received power in
// dB above 0.5 uV in 50 ohms. Every call is a pure function of its arguments (a query without a
// month reads the clock, see at_now()): any number may run
// at once on any threads. A fault in a query or a file throws skyhop::Error with skyhop-predict's
// message for the same fault, the field named where the program names its flag ("home: latitude
// 91 outside -90..90" where skyhop-predict says "--home: latitude 91 outside -90..90").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skyhop {

constexpr int MAX_BANDS = 10;

// The library's version, the project's as MAJOR.MINOR.PATCH (the release this header came
// with): the number skyhop-predict --version prints and the Python module's __version__.
const char* version();

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One row of the band and antenna table: 1..100 MHz, antenna heights 0..100 m, gains -100..100 dBi.
struct Band {
    double freq_mhz = 14.2;
    double home_height_m = 10, dx_height_m = 10;
    bool home_vertical = false, dx_vertical = false;  // polarization: false = horizontal
    double home_gain_dbi = 0, dx_gain_dbi = 0;
};

// The one-degree sea/land mask of SEA-MAP.DAT, which sets the ground loss at each bounce. Empty
// until loaded; copies share the loaded words.
struct SeaMaskWords;
struct SeaMask {
    std::shared_ptr<const SeaMaskWords> words;
    bool loaded() const { return words != nullptr; }
    bool is_sea(double lat_deg, double lon_east_deg) const;  // land when not loaded
};
// The ground at every bounce: the query's mask, or one answer for the whole globe.
enum class Ground { MASK, ALL_SEA, ALL_LAND };

struct Query {
    double home_lat = 0, home_lon = 0;  // home station (transmitter)
    double dx_lat = 0, dx_lon = 0;      // DX station (receiver)
    bool long_path = false;
    // A day that exists in some year (02-29 too). Month 0, the default: the current UTC date, and
    // for predict() and area() the current UTC time in place of time_h (see at_now()).
    int month = 0, day = 1;
    // The moment of predict() and area(): hours 0..24 UTC, or the home station's local time
    // (skyhop-predict's --local) when local_time is set. day() takes every hour instead.
    double time_h = 0;
    bool local_time = false;
    double ssn = 100;            // sunspot number 0..300
    std::optional<double> flux;  // a 10.7 cm solar flux 0..350, converted, in place of ssn
    // 1 MAXIMUF 3.0, 2 MINIMUF 3.5, 3 the CCIR maps' MUF of the lowest-order F2 mode; negative: only the end hops
    // count. 0: the CCIR maps (3) where their files are found (ccir_folder()), else 1.
    int method = 0;
    double power_w = 100;                            // 0..10000
    double min_elev_deg = 3;                         // minimum elevation 0..60
    std::vector<Band> bands = std::vector<Band>(1);  // 0..10 bands
    Ground ground = Ground::MASK;
    SeaMask sea_mask;  // for Ground::MASK: load_sea_mask()
    // The folder of the CCIR maps (fof2CCIR.asc, coeff01.asc .. coeff12.asc), looked in first;
    // empty: $SKYHOP_CCIR, ccir/ in the data folders, then a VOACAP installation's itshfbc/coeffs.
    // The maps are read once per process and folder, and shared by every call and thread.
    std::string ccir_dir;
};

// The current UTC moment as every SKYHOP program reads it: the system clock, or $SKYHOP_NOW
// (YYYY-MM-DDTHH:MMZ, e.g. 2027-01-02T15:30Z), which fixes it for a whole process, for tests.
struct Moment {
    int year = 2000, month = 1, day = 1;
    double utc_h = 0;  // hours and minutes, 0..24
    std::string text;  // "2027-01-02T15:30Z"
};
Moment now();
// A query without a month (0) at the moment: its month and day, and its UTC time as time_h
// (local_time cleared). predict(), day() and area() take such a query at now(); call this first to
// know the moment they take. A query with a month is returned as it is.
Query at_now(Query query, const Moment& moment);
Query at_now(Query query);

// The folder of the CCIR maps a query with this ccir_dir uses; empty when none holds them.
std::string ccir_folder(const std::string& ccir_dir = "");

struct BandResult {
    double freq_mhz = 0;
    double ltx = 0, lrx = 0, lref = 0, labs = 0;  // dB: transmit, receive, ground, absorption
    double prcv = 0;                              // received power
    bool open = false;                            // the signal table lists it: prcv > -20 and 0.8 LUF < f < 1.2 MUF
};

// One moment, as a row of skyhop-predict's output.
struct Result {
    double gmt = 0;         // the table's hour; for a single moment the UTC computed
    double local_time = 0;  // home local time of the prediction
    double utc = 0;         // hours [0, 24)
    int hops = 0;
    double muf = 0, luf = 0, e_cutoff = 0;  // MHz
    double elevation_deg = 0;
    std::vector<BandResult> bands;  // one per band of the query
};

// The great circle of the query's path.
struct Path {
    double range_km = 0, range_nm = 0;
    double azimuth_deg = 0;  // from home, clockwise from true north, [0, 360); long path turned 180
};

// The path at the query's moment.
Result predict(const Query& query);
// The 24-hour table: 25 rows, GMT 0 to 24, each at the home local time of that hour, as the
// program's printed 24-hour report and skyhop-predict without --local or --utc compute them.
std::vector<Result> day(const Query& query);
Path path(const Query& query);

// How likely one band of a result is to carry a mode: SKYHOP's own estimate, as skyhop-predict's
// --mode prints it (the README's "Reliability" gives the formulas and constants). The probability
// that the band is below the day's MUF (log-normal about the median MUF, with the deciles MUF/1.13
// and MUF/0.87 of the printed 24-hour report) times the probability that the signal clears the
// mode's required signal-to-noise ratio over the site's median noise (ITU-R P.372).
struct Reliability {
    double p_below_muf = 0;  // 0..1
    double noise_dbw = 0;    // noise power in the mode's bandwidth at the receiver
    double snr_db = 0;       // median signal-to-noise ratio in that bandwidth
    double p_snr = 0;        // probability the ratio clears the mode's need, 0..1
    double reliability = 0;  // p_below_muf * p_snr, 0..1
};
// band indexes result.bands from 0; mode is CW, SSB, AM, RTTY, FT8, FT4 or WSPR and noise city,
// residential, rural or quiet-rural, in any case. Throws Error for another name or a band the
// result does not have.
Reliability reliability(const Result& result, std::size_t band, std::string_view mode = "SSB",
                        std::string_view noise = "residential");

// The area map: home to the centre of every cell of a grid over the globe at the query's moment
// (the query's DX position is not used). Rows from the south pole (-90 + row step), columns from
// the date line eastward (-180 + column step); a step of 0.5..10 degrees.
struct AreaCell {
    double muf = 0, luf = 0, e_cutoff = 0;
    double elevation_deg = 0, range_km = 0, azimuth_deg = 0;
    int hops = 0;
    std::uint16_t open_bands = 0;             // bit b: band b is open
    std::array<double, MAX_BANDS> prcv_db{};  // bands 0 .. band_count - 1
};
struct Area {
    double step_deg = 1;
    int rows = 0, columns = 0;
    double utc = 0;
    int band_count = 0;
    std::vector<AreaCell> cells;  // rows * columns, row by row
    double lat_deg(int row) const;
    double lon_deg(int column) const;
    const AreaCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    }
};
// threads 0: one per CPU the process may run on (its affinity mask, as taskset or a container
// sets it). The cells are the same whatever the thread count.
Area area(const Query& query, double step_deg = 1, unsigned threads = 0);

// SEA-MAP.DAT from a path, or without one the first found by the data search: the current
// folder, $XDG_DATA_HOME/skyhop (~/.local/share/skyhop), ../share/skyhop beside the running
// program, the installed data folder.
SeaMask load_sea_mask(const std::string& path);
SeaMask load_sea_mask();

// SUNSPOT.TBL, the monthly smoothed sunspot number (R12), observed and predicted, that
// skyhop-predict and skyhop serve take for a month when no sunspot number is given: a query's ssn
// for its month is sunspot_month(table, year, month)->r12 where the table has that month.
struct SunspotMonth {
    int year = 0, month = 0;  // month 1..12
    double r12 = 0;           // 0..300
    bool predicted = false;   // a published prediction, else an observed value
};
struct SunspotTable {
    std::vector<SunspotMonth> months;  // in order, each month once
};
// From a path, or without one the first SUNSPOT.TBL found by the data search (as load_sea_mask
// searches). Throws Error when it cannot be read, or when a line does not read (the line named).
SunspotTable load_sunspot_table(const std::string& path);
SunspotTable load_sunspot_table();
// The table's month, or empty outside the table (and for a month it leaves out).
std::optional<SunspotMonth> sunspot_month(const SunspotTable& table, int year, int month);
// The year of the occurrence of month 1..12 nearest today's UTC date, as skyhop-predict reads a
// --date without a year. Unlike the rest of the library it reads the system clock.
int year_nearest_today(int month);

// The DX atlas: SKYHOP.ATL and PREFIX.ATL from a folder, or without one each by the data search;
// ALIAS.ATL beside them where it is there.
struct AtlasTables;
struct Atlas {
    std::shared_ptr<const AtlasTables> tables;
};
Atlas load_atlas(const std::string& folder);
Atlas load_atlas();

// Where a call sign or prefix lies, as skyhop's F1 resolves a whole call: a SKYHOP.ATL prefix
// typed whole is its own record (JA1); else the call's ALIAS.ATL exact call (3Y0J: Bouvet) or
// longest alias prefix (UA0ABC: UA0A, Asiatic Russia) where no SKYHOP.ATL prefix as long begins
// it; else a US call goes to its call area (K1ABC: W1), else the
// longest SKYHOP.ATL prefix that begins it (VP8LP: VP8), else the first PREFIX.ATL range of its
// first two characters (DR1ABC: DA-DR). Empty when the atlas has nothing for it.
struct Station {
    std::string prefix;  // the record's prefix (an ALIAS.ATL exact call without its =), or a range as LOW-HIGH
    std::string name;
    double lat = 0, lon = 0;
    bool from_range = false;  // a PREFIX.ATL range, not a SKYHOP.ATL record
};
std::optional<Station> locate(const Atlas& atlas, std::string_view call);
// A 4- or 6-character Maidenhead locator's centre (FN20, IO91wm), or empty for any other text.
// skyhop-predict takes a text that reads as a locator as one, before any call sign.
struct Position {
    double lat = 0, lon = 0;
};
std::optional<Position> locator(std::string_view text);

}  // namespace skyhop
