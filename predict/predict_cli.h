// skyhop-predict: the engine for scripts. Argument parsing is a pure function of the argument list
// (no files, no output) so it can be tested and fuzzed alone; running reads the files it names and
// prints one table.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "engine/reliability.h"

struct BandSpec {
    real freq_mhz = 14.2f;
    real home_height_m = 10, dx_height_m = 10;
    bool home_vertical = false, dx_vertical = false;
    real home_gain_dbi = 0, dx_gain_dbi = 0;
};

enum class TimeMode { DAY_TABLE, LOCAL, UTC };
enum class SeaMode { DEFAULT_FILE, FILE, ALL_SEA, ALL_LAND };
enum class OutputFormat { TABLE, CSV, JSON, GRID };

struct PredictOptions {
    bool help = false, version = false;
    bool home_set = false, dx_set = false, date_set = false;
    real home_lat = 0, home_lon = 0;  // degrees, EAST positive
    real dx_lat = 0, dx_lon = 0;      // degrees, EAST positive
    std::string home_call, dx_call;   // a call sign or prefix given instead; the run resolves it
    bool home_could_be_locator = false, dx_could_be_locator = false;  // that call is one slip from a locator
    bool long_path = false;
    int16 month = 1;
    real day = 1;
    TimeMode time_mode = TimeMode::DAY_TABLE;
    real time_h = 0;  // --local or --utc, hours
    // The clock's reading where it gave the date (no --date, or --date today) and, without --date,
    // --local or --utc, the moment: "2027-01-02T15:30Z"; empty when both were given.
    std::string now;
    bool time_from_clock = false;
    bool ssn_set = false, flux_set = false;
    real ssn = 100, flux = 0;
    bool method_set = false, power_set = false, min_elev_set = false;
    int16 method = 1;      // MAXIMUF 3.0, the closer of the two models; the CCIR maps (3) where found
    std::string ccir_dir;  // --ccir: the folder of the CCIR maps, looked in first
    real power_w = 100;
    real min_elev = 3;            // degrees, 0..60
    std::vector<BandSpec> bands;  // empty: the defaults file's, else one 14.2 MHz band
    std::string defaults_file;
    SeaMode sea_mode = SeaMode::DEFAULT_FILE;
    std::string sea_file;
    OutputFormat format = OutputFormat::TABLE;
    bool format_set = false;
    // The area prediction (--area): every cell of a grid of step_deg at one moment, as CSV or JSON,
    // and with png_file its coverage map; coloured by MUF, or with map_band_set by that band's class.
    bool area = false;
    bool step_set = false;
    real step_deg = 1;
    std::string png_file;
    bool map_band_set = false;
    real map_band_mhz = 0;
    std::string map_band_text;  // as typed, for the messages
    // The 24 hours of one path drawn as curves and band lines (--plot).
    std::string plot_file;
    // Many requests, one a line (--batch FILE, "-" standard input); the other flags are shared.
    std::string batch_file;
    // The workers of --batch and --area (--threads N); 0: one a CPU the process may run on.
    unsigned threads = 0;
    // The band reliability for a mode (--mode) at a receiving site's noise (--noise): only with
    // --mode do the outputs carry it, so every output without it stays as it was.
    bool mode_set = false, noise_set = false;
    Mode mode = Mode::ssb;
    NoiseSite noise = NoiseSite::residential;
    // Isotropic antennas at both ends of every band (--isotropic), as the dashboards reckon.
    bool isotropic = false;
    // Fetching the CCIR coefficient files (--get-ccir), from ccir_origin when a mirror is given
    // (--get-ccir-from URL); a run of its own, with no prediction flags.
    bool get_ccir = false;
    std::string ccir_origin;
    // Set by the run, not by the parse: where the sunspot number came from, as the outputs name it
    // ("option" for --ssn or --flux, "table", "SKYHOP.DEF" for the --defaults file's, "built-in"),
    // and for the table the month looked up and its kind ("2027-01", "predicted").
    std::string ssn_source = "option";
    std::string ssn_month, ssn_kind;
};

// args excludes the program name; options are filled from their defaults. False with error naming
// the argument at fault.
bool parse_predict_args(const std::vector<std::string>& args, PredictOptions& options, std::string& error);
// A batch line's parse in two steps, the first made once for many lines: parse_predict_flags
// applies args without the checks of the whole command line; parse_more_predict_args applies more
// over its result and then makes those checks. The two give what parse_predict_args gives for
// args followed by more, when no flag of more is one of args' single-use flags and neither holds
// --get-ccir (a batch line's columns replace the shared flags of their setting).
bool parse_predict_flags(const std::vector<std::string>& args, PredictOptions& options, std::string& error);
bool parse_more_predict_args(const PredictOptions& base, const std::vector<std::string>& more, PredictOptions& options,
                             std::string& error);
// "40,-75" (north and east positive), "40N,75W", or a 4- or 6-character Maidenhead locator (its
// centre). Range-checked: latitude -90..90, longitude -180..180.
bool parse_position(std::string_view text, real& lat, real& lon, std::string& error);
std::string predict_usage();
// Whether a flag of the table takes a value ("--home" does, "--long" does not): how a command line
// splits into its flags.
bool predict_flag_takes_value(std::string_view flag);

// Reads the files the options name, runs the engine and prints the result on out. Returns the exit
// status: 0; 2 (bad input: a file that cannot be read or is damaged, no sea mask found) with one
// line on err and nothing on out; 1 when out could not be written, with one line on err.
int run_predict(const PredictOptions& options, std::ostream& out, std::ostream& err);
// The whole program: parse, then run (or print the usage or the version). No exception leaves it:
// one line on err and status 1.
int predict_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A batch's runs: the files its command line names or the data search finds (the defaults file,
// the sea mask, and when a line needs them the atlas, SUNSPOT.TBL and the CCIR maps) read once and
// shared by every line's run, on any thread.
struct RunFiles;
// Null, with the single run's line on err, when a file every line needs cannot be read.
std::shared_ptr<RunFiles> load_batch_files(const PredictOptions& options, std::ostream& err);
// The batch's CSV header line: "id," and the single run's.
std::string batch_csv_header(const PredictOptions& options, const RunFiles& files);
// One line's run, as run_predict with the same options would print it (--format csv or json): the
// CSV rows without their header, each after csv_prefix, or the JSON object, appended to text.
// Returns 0, or 2 with the run's line on err.
int run_predict_line(const PredictOptions& options, RunFiles& files, std::string& text, std::ostream& err,
                     std::string_view csv_prefix);
