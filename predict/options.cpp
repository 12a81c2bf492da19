// skyhop-predict's options: the table of flags, each flag's action, the checks of the whole command
// line, and the usage text. A pure function of the argument list (no files, no output) but for the
// clock's date where none is given.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/calendar.h"
#include "core/locator.h"
#include "core/state.h"
#include "engine/area.h"
#include "engine/reliability.h"
#include "platform/download.h"
#include "platform/options.h"
#include "platform/utc_clock.h"
#include "predict/batch.h"
#include "predict/option_values.h"
#include "predict/predict_cli.h"
#include "predict/station.h"

using namespace predict_values;

// Turns an argument list into a PredictOptions, or into one message led by the flag at fault. The
// option reader matches the arguments against the FLAGS table, and the matching row's action
// writes its value into the options in command-line order, checking what can be judged at that
// point. Once all flags are applied, whole_line_agrees judges the combinations and fills in a
// missing date, and where it fits the time, from the clock. The fields ending in _set tell a given
// value from a default. Of the three entry points at the end, parse_predict_flags leaves out the
// whole-line step.
std::string predict_usage() {
    return "Usage: skyhop-predict --home LAT,LON --dx LAT,LON [--long] [--date MM-DD|today]\n"
           "                      [--local HH:MM | --utc HH:MM]        default: the 24-hour table, GMT 0 to 24\n"
           "                      [--ssn N | --flux F] [--method 1|2|3|-1|-2|-3] [--power W] [--min-elev DEG]\n"
           "                      [--band FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN]...\n"
           "                      [--defaults FILE] [--sea-mask FILE | --all-sea | --all-land] [--ccir DIR]\n"
           "                      [--format table|csv|json|grid] [--plot FILE.png]\n"
           "                      [--mode CW|SSB|AM|RTTY|FT8|FT4|WSPR [--noise city|residential|rural|quiet-rural]]\n"
           "                      [--isotropic]\n"
           "       skyhop-predict --home LAT,LON [--date MM-DD|today] [--local HH:MM | --utc HH:MM] --area\n"
           "                      [--step DEG] [--png FILE.png [--band FREQ] [--dx STATION [--long]]] [--format "
           "csv|json]\n"
           "                      [the flags above]\n"
           "       skyhop-predict --batch FILE|- [--format csv|json] [the flags above]\n"
           "       (--batch and --area: [--threads N], 1..1024 workers; default one a CPU the program may run on)\n"
           "       skyhop-predict --get-ccir [--get-ccir-from URL]\n"
           "       skyhop-predict --help | --version\n"
           "Positions: decimal degrees north and EAST positive (40,-75), with hemisphere letters\n"
           "(40N,75W), a Maidenhead locator of 4 or 6 characters (FN20, IO91wm), or a call sign or\n"
           "prefix, placed by the DX atlas as skyhop's F1 places it (DL1ABC, VP8LP, JA1); a locator\n"
           "wins (FN20 is the square).\n"
           "Method: 1 MAXIMUF 3.0, 2 MINIMUF 3.5, 3 the CCIR maps' MUF of the lowest-order F2 mode;\n"
           "negative: only the two end hops set MUF, LUF, E cutoff (for 3, LUF and E cutoff).\n"
           "Ranges: --ssn 0..300, --flux 0..350, --power 0..10000 W, --min-elev 0..60, bands 1..100 MHz\n"
           "(at most 10), antenna heights 0..100 m, POL H or V. Without --defaults: SSN 100, method 3\n"
           "where the CCIR maps are found (else 1), 100 W, 3 degrees, one 14.2 MHz band, horizontal\n"
           "antennas 10 m high with 0 dBi at both ends.\n"
           "Without --date the date is today's (UTC); without --date, --local and --utc the moment is\n"
           "now, the current UTC time (--plot and --format grid: today's 24 hours). The header says so.\n"
           "Without --ssn or --flux the sunspot number is SUNSPOT.TBL's smoothed number for the month of\n"
           "--date in the year nearest today (UTC), else the defaults' number; the header says which.\n"
           "The CCIR maps (fof2CCIR.asc, coeff01.asc .. coeff12.asc) are looked for in --ccir DIR,\n"
           "$SKYHOP_CCIR, ccir/ in the data folders below, then ~/itshfbc/coeffs and the\n"
           "/usr/local/share and /usr/share voacapl/itshfbc/coeffs; --version names the folder in use.\n"
           "SEA-MAP.DAT is looked for in the current folder, $XDG_DATA_HOME/skyhop (~/.local/share/skyhop),\n"
           "../share/skyhop beside the program, then the installed data folder; SKYHOP.ATL and\n"
           "PREFIX.ATL likewise when a call sign is given, SUNSPOT.TBL when no --ssn or --flux is.\n"
           "--format grid: bands x UTC hours 00-23, one class a cell (. closed, - weak, + fair, # strong),\n"
           "MUF and LUF rows; --plot draws the 24 hours (MUF, LUF, E cutoff and the bands) as a PNG. The\n"
           "classes follow the received power, at most fair above the MUF; with --mode, the reliability\n"
           "(below 10 % closed, below 33 % weak, below 66 % fair, else strong), in the --png map too.\n"
           "--area: every cell of a --step grid (0.5..10 degrees, default 1) at one moment, as CSV or JSON;\n"
           "--png draws it on the home-centred map, by MUF or, with --band FREQ (a band of the table),\n"
           "by that band's class; --dx marks a DX station and its path (--long: the long one) on that map.\n"
           "With --png or --plot only the picture is written unless --format is given.\n"
           "--mode: each band's reliability for that mode, 0.00..1.00: P(below the day's MUF) x P(the signal\n"
           "clears the mode's need over the noise of the --noise site, default residential); rel1..relN at\n"
           "the end of a CSV line, \"rel\" in each JSON band, REL columns at the end of the table.\n"
           "--isotropic: isotropic antennas at both ends of every band (0 dBi, no gain over the ground),\n"
           "as the dashboards' figures are reckoned; the bands' heights, polarizations and gains are not read.\n"
           "--batch: one request a line, CSV with a header row of id,home,dx,long,date,local,utc,ssn,flux,\n"
           "method,power,min_elev or JSON Lines of those names; the flags given are each line's defaults.\n"
           "--get-ccir: fetches the CCIR foF2 and M(3000)F2 coefficient files (fof2CCIR.asc, coeff01..12.asc)\n"
           "into $XDG_DATA_HOME/skyhop/ccir (~/.local/share/skyhop/ccir), each checked by its SHA-256 sum;\n"
           "--get-ccir-from URL fetches them from a mirror (http:// or https://, the file names appended).\n"
           "Exit status: 0 done, 1 the output could not be written, 2 bad input, 3 a download failed.\n";
}

namespace {

// ---- the flags ------------------------------------------------------------------------------------

// Each flag's action: false with why, which follows the flag's name in the message. The options
// start from their defaults, so a time or sea choice already made shows in the mode.
using FlagAction = bool (*)(PredictOptions& o, const std::string& value, std::string& why);

// Sets the reason and returns false, so an action can refuse in one return statement. The text is
// taken by value, which lets a caller build it from why itself, as add_band does.
bool refuse(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// A plain decimal number in low..high.
bool number_in(const std::string& text, real low, real high, real& value) {
    // The value is stored before its range is checked, so a number out of range has already
    // reached the option field when this returns false. The actions then refuse and parsing stops,
    // so options from a failed parse must not be used.
    return parse_number(text, value) && in_range(value, low, high);
}

// The flags without a value: they cannot fail.
bool set_help(PredictOptions& o, const std::string&, std::string&) {
    o.help = true;
    return true;
}

bool set_version(PredictOptions& o, const std::string&, std::string&) {
    o.version = true;
    return true;
}

bool set_long(PredictOptions& o, const std::string&, std::string&) {
    o.long_path = true;
    return true;
}

bool set_home(PredictOptions& o, const std::string& value, std::string& why) {
    // parse_station writes the position and the call straight into the options, and the reason
    // into why when it refuses.
    if (!parse_station(value, o.home_lat, o.home_lon, o.home_call, why)) return false;
    // Noted only when the value was taken as a call, that is when home_call is not empty, and its
    // text could also be read as a locator.
    o.home_could_be_locator = !o.home_call.empty() && could_be_locator(value);
    o.home_set = true;
    return true;
}

bool set_dx(PredictOptions& o, const std::string& value, std::string& why) {
    // The same steps as for --home, kept in the DX fields.
    if (!parse_station(value, o.dx_lat, o.dx_lon, o.dx_call, why)) return false;
    o.dx_could_be_locator = !o.dx_call.empty() && could_be_locator(value);
    o.dx_set = true;
    return true;
}

// The date of the clock (UTC), for --date today and a run without --date.
void take_clock_date(PredictOptions& o, const platform::UtcMoment& now) {
    o.month = static_cast<int16>(now.month);
    o.day = static_cast<real>(now.day);
    o.date_set = true;
    // A non-empty now marks a date taken from the clock; predict_main tests it to announce the
    // reading on stderr for CSV output.
    o.now = platform::moment_text(now);
}

// MM-DD of a day that exists in some year: no year is given, so 02-29 stays possible; "today" is
// the clock's UTC date.
bool set_date(PredictOptions& o, const std::string& value, std::string& why) {
    // Only these two spellings are known; "Today" goes on to the MM-DD form and is refused there.
    if (value == "today" || value == "TODAY") {
        take_clock_date(o, platform::utc_now());
        return true;
    }
    // One or two digits are enough for either part, so 3-7 is the seventh of March. The length
    // tests come on top of parse_whole, which would let four digits through.
    const auto parts = split(value, '-');
    int month, day;
    if (parts.size() != 2 || parts[0].size() > 2 || parts[1].size() > 2 || !parse_whole(parts[0], month) ||
        !parse_whole(parts[1], day))
        return refuse(why, "expected MM-DD, got \"" + value + "\"");
    // The month is checked first, so month_day_exists is asked only about months 1 to 12.
    if (month < 1 || month > 12) return refuse(why, "month " + std::to_string(month) + " outside 1..12");
    if (!month_day_exists(month, day))
        return refuse(why, "no day " + std::to_string(day) + " in month " + std::to_string(month));
    o.month = static_cast<int16>(month);
    o.day = static_cast<real>(day);
    o.date_set = true;
    return true;
}

// Shared by --local and --utc. time_mode starts as DAY_TABLE, so another value shows that one of
// the two was given before; this catches both the pair and a repeat, in either order.
bool set_time(PredictOptions& o, const std::string& value, TimeMode mode, std::string& why) {
    if (o.time_mode != TimeMode::DAY_TABLE) return refuse(why, "give one of --local and --utc, once");
    if (!parse_clock(value, o.time_h)) return refuse(why, "expected HH:MM from 00:00 to 24:00, got \"" + value + "\"");
    // Set only once the clock time has been read; from here on the run is for one moment instead
    // of the 24-hour table.
    o.time_mode = mode;
    return true;
}

bool set_local(PredictOptions& o, const std::string& value, std::string& why) {
    return set_time(o, value, TimeMode::LOCAL, why);
}

bool set_utc(PredictOptions& o, const std::string& value, std::string& why) {
    return set_time(o, value, TimeMode::UTC, why);
}

bool set_ssn(PredictOptions& o, const std::string& value, std::string& why) {
    // --ssn and --flux each look for the other's mark, so the clash is found whichever comes
    // first. A repeat of the same flag is left to the table's ONCE rule.
    if (o.flux_set) return refuse(why, "give one of --ssn and --flux");
    if (!number_in(value, 0, MAX_SSN, o.ssn)) return refuse(why, "sunspot number must be 0 to 300");
    o.ssn_set = true;
    return true;
}

bool set_flux(PredictOptions& o, const std::string& value, std::string& why) {
    if (o.ssn_set) return refuse(why, "give one of --ssn and --flux");
    if (!number_in(value, 0, MAX_FLUX, o.flux)) return refuse(why, "solar flux must be 0 to 350");
    o.flux_set = true;
    return true;
}

bool set_method(PredictOptions& o, const std::string& value, std::string& why) {
    // Compared as text, so just these six spellings pass: +1, 01 and 1.0 are all refused.
    for (const int16 method : {1, 2, 3, -1, -2, -3}) {
        if (value == std::to_string(method)) {
            o.method = method;
            o.method_set = true;
            return true;
        }
    }
    return refuse(why, "must be 1, 2, 3, -1, -2 or -3");
}

bool set_ccir(PredictOptions& o, const std::string& value, std::string& why) {
    // There is no separate mark for a given folder, so an empty value could not be told from a
    // missing --ccir.
    if (value.empty()) return refuse(why, "needs a folder");
    o.ccir_dir = value;
    return true;
}

bool set_power(PredictOptions& o, const std::string& value, std::string& why) {
    if (!number_in(value, 0, MAX_POWER_W, o.power_w)) return refuse(why, "power must be 0 to 10000 W");
    o.power_set = true;
    return true;
}

bool set_min_elev(PredictOptions& o, const std::string& value, std::string& why) {
    if (!number_in(value, MIN_ELEVATION_LOW, MIN_ELEVATION_HIGH, o.min_elev))
        return refuse(why, "minimum elevation must be 0 to 60 degrees");
    o.min_elev_set = true;
    return true;
}

// Takes two forms: a full band of seven fields, up to BAND_SLOTS of them, and one lone frequency
// for the map.
bool add_band(PredictOptions& o, const std::string& value, std::string& why) {
    // A lone frequency names the band a coverage map colours by; whether there is one to colour is
    // known only once the whole command line is read (see area_flags_agree).
    real lone_mhz = 0;
    // Only the first lone number is taken as the map's band. A second one falls through to
    // parse_band, which finds one field instead of seven and refuses it; text that is no number
    // gets the same message.
    if (value.find(',') == std::string::npos && parse_number(value, lone_mhz) && !o.map_band_set) {
        o.map_band_set = true;
        o.map_band_mhz = lone_mhz;
        // The text is kept as typed so that area_flags_agree can quote it if the frequency turns
        // out to have no map to colour.
        o.map_band_text = value;
        return true;
    }
    if (o.bands.size() >= static_cast<std::size_t>(BAND_SLOTS)) return refuse(why, "at most 10 bands");
    BandSpec band;
    // parse_band leaves its reason in why; the offending value is added to it here.
    if (!parse_band(value, band, why)) return refuse(why, why + ", got \"" + value + "\"");
    o.bands.push_back(band);
    return true;
}

bool set_defaults(PredictOptions& o, const std::string& value, std::string& why) {
    // An empty defaults_file stands for no --defaults at all in run_predict and required_given, so
    // an empty name has to be refused.
    if (value.empty()) return refuse(why, "needs a file name");
    o.defaults_file = value;
    return true;
}

bool set_sea(PredictOptions& o, SeaMode mode, std::string& why) {
    // sea_mode doubles as the mark of a choice already made, so two of the three sea flags, or one
    // of them twice, meet this message.
    if (o.sea_mode != SeaMode::DEFAULT_FILE) return refuse(why, "give one of --sea-mask, --all-sea and --all-land");
    o.sea_mode = mode;
    return true;
}

bool set_sea_mask(PredictOptions& o, const std::string& value, std::string& why) {
    // The clash is checked before the name, so a second sea choice is reported as such even when
    // its file name is empty.
    if (!set_sea(o, SeaMode::FILE, why)) return false;
    if (value.empty()) return refuse(why, "needs a file name");
    o.sea_file = value;
    return true;
}

bool set_all_sea(PredictOptions& o, const std::string&, std::string& why) { return set_sea(o, SeaMode::ALL_SEA, why); }
bool set_all_land(PredictOptions& o, const std::string&, std::string& why) {
    return set_sea(o, SeaMode::ALL_LAND, why);
}

bool set_format(PredictOptions& o, const std::string& value, std::string& why) {
    constexpr std::pair<const char*, OutputFormat> FORMATS[] = {{"table", OutputFormat::TABLE},
                                                                {"csv", OutputFormat::CSV},
                                                                {"json", OutputFormat::JSON},
                                                                {"grid", OutputFormat::GRID}};
    for (const auto& [name, format] : FORMATS) {
        // The match is exact, so CSV in capitals is refused.
        if (value == name) {
            o.format = format;
            o.format_set = true;
            return true;
        }
    }
    // The words scripts already match; grid came later and is named in --help.
    return refuse(why, "must be table, csv or json");
}

bool set_area(PredictOptions& o, const std::string&, std::string&) {
    o.area = true;
    return true;
}

bool set_step(PredictOptions& o, const std::string& value, std::string& why) {
    // Both ends of the range are allowed.
    if (!number_in(value, AREA_STEP_MIN_DEG, AREA_STEP_MAX_DEG, o.step_deg))
        return refuse(why, "must be 0.5 to 10 degrees");
    o.step_set = true;
    return true;
}

bool set_png(PredictOptions& o, const std::string& value, std::string& why) {
    // An empty png_file means no --png in the checks of the whole line, so an empty name cannot be
    // accepted.
    if (value.empty()) return refuse(why, "needs a file name");
    o.png_file = value;
    return true;
}

bool set_plot(PredictOptions& o, const std::string& value, std::string& why) {
    // As with --png, an empty name would read as a flag not given, and run_predict would skip the
    // plot without a word.
    if (value.empty()) return refuse(why, "needs a file name");
    o.plot_file = value;
    return true;
}

bool set_mode(PredictOptions& o, const std::string& value, std::string& why) {
    if (!mode_from_name(value, o.mode)) return refuse(why, "must be CW, SSB, AM, RTTY, FT8, FT4 or WSPR");
    // This mark, not the mode's value, is what makes run_predict add the reliability, so a mode
    // equal to the default still counts as asked for.
    o.mode_set = true;
    return true;
}

bool set_noise(PredictOptions& o, const std::string& value, std::string& why) {
    if (!noise_site_from_name(value, o.noise)) return refuse(why, "must be city, residential, rural or quiet-rural");
    // Whether --mode is there too cannot be known yet, as it may follow; reliability_flags_agree
    // looks once all flags are applied.
    o.noise_set = true;
    return true;
}

bool set_isotropic(PredictOptions& o, const std::string&, std::string&) {
    o.isotropic = true;
    return true;
}

bool set_batch(PredictOptions& o, const std::string& value, std::string& why) {
    // The dash for standard input is an ordinary non-empty name here and is stored as it stands.
    if (value.empty()) return refuse(why, "needs a file name (- for standard input)");
    o.batch_file = value;
    return true;
}

bool set_get_ccir(PredictOptions& o, const std::string&, std::string&) {
    o.get_ccir = true;
    return true;
}

bool set_ccir_origin(PredictOptions& o, const std::string& value, std::string& why) {
    // The address is checked while the line is being read, so a refused one ends the run before a
    // folder is made or a download begun. The reason comes from download_url_allowed.
    if (!platform::download_url_allowed(value, why)) return false;
    // Naming a mirror asks for the download too, so --get-ccir need not be given beside it.
    o.get_ccir = true;
    o.ccir_origin = value;
    return true;
}

// The workers of --batch and --area; a thousand is already far past any machine's cores.
bool set_threads(PredictOptions& o, const std::string& value, std::string& why) {
    int count = 0;
    // 0 is refused because whole_line_agrees reads threads == 0 as a flag not given. parse_whole
    // stops at four digits, so a very long number fails there instead of overflowing.
    if (!parse_whole(value, count) || count < 1 || count > 1024)
        return refuse(why, "expected a whole number 1..1024, got \"" + value + "\"");
    o.threads = static_cast<unsigned>(count);
    return true;
}

// A flag's reading rule and its action stand in one row, so adding a flag is one new line in the
// table. apply_args finds the action by the row number that the option reader reports.
struct PredictFlag {
    platform::OptionRule rule;
    FlagAction apply;
};

// Names for the two bool columns of the table, so that its rows can be read without counting
// positions.
constexpr bool VALUE = true, NO_VALUE = false;
constexpr bool ONCE = true, REPEATS = false;

// A second value for a one-value flag is refused rather than silently taking the last: a script
// that builds its command line from two sources must hear of the clash. --band repeats by design;
// --local, --utc and the sea choices have messages of their own for a second use.
constexpr PredictFlag FLAGS[] = {
    {{"--help", NO_VALUE, REPEATS}, set_help},
    {{"-h", NO_VALUE, REPEATS}, set_help},
    {{"--version", NO_VALUE, REPEATS}, set_version},
    {{"--home", VALUE, ONCE}, set_home},
    {{"--dx", VALUE, ONCE}, set_dx},
    {{"--long", NO_VALUE, REPEATS}, set_long},
    {{"--date", VALUE, ONCE}, set_date},
    {{"--local", VALUE, REPEATS}, set_local},
    {{"--utc", VALUE, REPEATS}, set_utc},
    {{"--ssn", VALUE, ONCE}, set_ssn},
    {{"--flux", VALUE, ONCE}, set_flux},
    {{"--method", VALUE, ONCE}, set_method},
    {{"--ccir", VALUE, ONCE}, set_ccir},
    {{"--power", VALUE, ONCE}, set_power},
    {{"--min-elev", VALUE, ONCE}, set_min_elev},
    {{"--band", VALUE, REPEATS}, add_band},
    {{"--defaults", VALUE, ONCE}, set_defaults},
    {{"--sea-mask", VALUE, REPEATS}, set_sea_mask},
    {{"--all-sea", NO_VALUE, REPEATS}, set_all_sea},
    {{"--all-land", NO_VALUE, REPEATS}, set_all_land},
    {{"--format", VALUE, ONCE}, set_format},
    {{"--area", NO_VALUE, REPEATS}, set_area},
    {{"--step", VALUE, ONCE}, set_step},
    {{"--png", VALUE, ONCE}, set_png},
    {{"--plot", VALUE, ONCE}, set_plot},
    {{"--batch", VALUE, ONCE}, set_batch},
    {{"--mode", VALUE, ONCE}, set_mode},
    {{"--noise", VALUE, ONCE}, set_noise},
    {{"--isotropic", NO_VALUE, REPEATS}, set_isotropic},
    {{"--get-ccir", NO_VALUE, REPEATS}, set_get_ccir},
    {{"--get-ccir-from", VALUE, ONCE}, set_ccir_origin},
    {{"--threads", VALUE, ONCE}, set_threads},
};

// The rules of the option reader, in the table's order.
constexpr std::array<platform::OptionRule, std::size(FLAGS)> FLAG_RULES = [] {
    // Built from FLAGS at compile time, so the two cannot fall out of step. The order must be
    // kept: a row number found in these rules is used as an index into FLAGS.
    std::array<platform::OptionRule, std::size(FLAGS)> rules{};
    for (std::size_t f = 0; f < std::size(FLAGS); ++f) rules[f] = FLAGS[f].rule;
    return rules;
}();

// The area flags and the 24-hour pictures against the rest: each clash named by the flag that
// cannot be honoured. An area is one moment over every place; a grid or a plot is one path over
// the 24 hours.
bool area_flags_agree(const PredictOptions& o, std::string& error) {
    // whole_line_agrees may already have turned the day table into the current UTC moment. So
    // --area with no date and no time passes as a run for now, while --area --date 06-21 still has
    // no moment and is refused below.
    const bool day = o.time_mode == TimeMode::DAY_TABLE;
    // The chain stops at the first clash it finds, so the order of the branches decides which
    // message a line with several faults gets. --band 14.2 --step 2 without --area, for example,
    // is told about the band.
    if (o.map_band_set && !o.area)
        // Before the area maps a lone frequency was a malformed band; scripts match these words.
        error = "--band: expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN, got \"" + o.map_band_text +
                "\"";
    else if (o.map_band_set && o.png_file.empty())
        error = "--band " + o.map_band_text + ": a lone frequency is the band --png colours by; give --png FILE";
    else if (o.step_set && !o.area)
        error = "--step: only with --area";
    else if (!o.png_file.empty() && !o.area)
        error = "--png: only with --area (for one path over the 24 hours, give --plot FILE)";
    else if (o.area && day)
        error = "--area: needs the moment, --utc HH:MM or --local HH:MM";
    else if (o.area && o.dx_set && o.png_file.empty())
        error = "--dx: not with --area (the map covers every place)";
    else if (o.area && !o.plot_file.empty())
        error = "--plot: not with --area (give --png FILE for the map)";
    else if (o.area && o.format_set && o.format != OutputFormat::CSV && o.format != OutputFormat::JSON)
        error = "--format: --area writes csv or json";
    else if (!o.plot_file.empty() && !day)
        error = "--plot: draws the 24 hours; leave out --utc and --local";
    else if (o.format == OutputFormat::GRID && !day)
        error = "--format grid: covers the 24 hours; leave out --utc and --local";
    // An empty error is the verdict, so it must be empty on entry; the parsing functions clear it
    // before they start.
    return error.empty();
}

// --noise tunes the reliability, which only --mode asks for.
bool reliability_flags_agree(const PredictOptions& o, std::string& error) {
    // Asks about noise_set rather than the site, so naming the default site without --mode is
    // refused as well.
    if (o.noise_set && !o.mode_set) error = "--noise: only with --mode";
    return error.empty();
}

// What a prediction cannot do without; --help and --version need none of it.
bool required_given(const PredictOptions& o, std::string& error) {
    // A defaults file may stand in for --home, since the settings it loads carry a home position.
    // An area run needs no DX station, as it covers a grid of places.
    if (!o.home_set && o.defaults_file.empty())
        error = "--home: missing (or give --defaults FILE)";
    else if (!o.dx_set && !o.area)
        error = "--dx: missing";
    else if (!o.date_set)
        error = "--date: missing";
    return error.empty();
}

}  // namespace

namespace {

// The flags of args applied in order over o; false with error at the first that does not read.
// other_flag: the first flag that is not a download one, for --get-ccir's message.
bool apply_args(const std::vector<std::string>& args, PredictOptions& o, std::string& error, std::string& other_flag) {
    // Options are applied one after another, so on false o already holds the values of the flags
    // before the bad one.
    for (const platform::Option& option : platform::read_options(args, FLAG_RULES)) {
        std::string why;
        // Faults found by the reader itself are turned into text first; option.row is used as an
        // index only when there is no fault.
        if (option.fault != platform::OptionFault::NONE)
            why = platform::option_fault_text(option.fault, "unknown argument (see --help)");
        else if (FLAGS[static_cast<std::size_t>(option.row)].apply(o, option.value, why)) {
            // rfind from position 0 tests for a prefix, so --get-ccir and --get-ccir-from both
            // count as download flags. Only the first other flag is kept, as the message names
            // just one.
            if (other_flag.empty() && option.flag.rfind("--get-ccir", 0) != 0) other_flag = option.flag;
            continue;
        }
        // The flag's name is put in front here, once for all actions: --ssn 400 gives "--ssn:
        // sunspot number must be 0 to 300".
        error = option.flag + ": " + why;
        return false;
    }
    return true;
}

// The checks of the whole command line once every flag is applied.
bool whole_line_agrees(PredictOptions& o, std::string& error, const std::string& other_flag) {
    // Help and version win over any clash between flags. A value that does not read has already
    // failed in apply_args, so --help does not excuse that.
    if (o.help || o.version) return true;
    // A download needs no path, date or time, so it returns before those checks. --get-ccir
    // --threads 4 is refused with --threads named.
    if (o.get_ccir) {
        if (!other_flag.empty()) error = "--get-ccir: a download alone, not with " + other_flag;
        return error.empty();
    }
    // Checked ahead of the batch branch so that it holds for a batch, an area and a single path
    // alike.
    if (!reliability_flags_agree(o, error)) return false;
    // 0 means that --threads was not given; set_threads lets no 0 through.
    if (o.threads != 0 && !o.area && o.batch_file.empty()) {
        error = "--threads: only with --batch or --area (one path is one engine run at a time)";
        return false;
    }
    // A batch's lines bring the path and the moment; they are checked line by line.
    if (!o.batch_file.empty()) return batch_flags_agree(o, error);
    // Without --date the date is the clock's (UTC), and without --local or --utc too the moment:
    // the current UTC date and time, but for the outputs that are the 24 hours (--plot, --format
    // grid), which take today's. A run given its date and time never reads the clock.
    if (!o.date_set) {
        // The clock is read once and serves both date and time. Two readings could fall on either
        // side of midnight and pair the old date with the new day's time.
        const platform::UtcMoment now = platform::utc_now();
        take_clock_date(o, now);
        // Outputs that cover the 24 hours keep the DAY_TABLE mode; switching them to a moment
        // would make area_flags_agree refuse them.
        const bool day_only = !o.plot_file.empty() || (o.format_set && o.format == OutputFormat::GRID);
        // A time given with --utc or --local stays as it is, and only the date comes from the
        // clock.
        if (o.time_mode == TimeMode::DAY_TABLE && !day_only) {
            o.time_mode = TimeMode::UTC;
            // 14:45 becomes 14 + 45 / 60 = 14.75 hours, the same form that parse_clock gives.
            o.time_h = static_cast<real>(now.hour) + static_cast<real>(now.minute) / 60.0f;
            // Lets predict_main say that the moment is now, rather than just that the date is
            // today's.
            o.time_from_clock = true;
        }
    }
    // These come after the clock has filled in the date and time, because both look at the result.
    // The first check that fails leaves its message and the second is not run.
    return area_flags_agree(o, error) && required_given(o, error);
}

}  // namespace

bool parse_predict_args(const std::vector<std::string>& args, PredictOptions& o, std::string& error) {
    // Options and error are both reset, so nothing is carried over from an earlier parse into the
    // same objects.
    o = PredictOptions{};
    error.clear();
    std::string other_flag;
    return apply_args(args, o, error, other_flag) && whole_line_agrees(o, error, other_flag);
}

// Reads the flags one by one without judging the whole line, so a missing path, a missing date or
// clashing area flags pass here and remain for the caller to settle. No date is filled in from the
// clock, though --date today still reads it.
bool parse_predict_flags(const std::vector<std::string>& args, PredictOptions& o, std::string& error) {
    o = PredictOptions{};
    error.clear();
    std::string other_flag;
    return apply_args(args, o, error, other_flag);
}

// Lays more flags over options that are already set. The marks in base still count: --ssn in more
// is refused when base has flux_set. The reader is handed only the new arguments, however, so its
// rule on repeats does not see base, and a --power in more replaces the one there. The outcome is
// then checked as a whole line.
bool parse_more_predict_args(const PredictOptions& base, const std::vector<std::string>& more, PredictOptions& o,
                             std::string& error) {
    o = base;
    error.clear();
    std::string other_flag;
    return apply_args(more, o, error, other_flag) && whole_line_agrees(o, error, other_flag);
}

bool predict_flag_takes_value(std::string_view flag) {
    // The name must match in full, and a flag that is not in the table is reported as taking no
    // value.
    for (const PredictFlag& f : FLAGS)
        if (flag == f.rule.name) return f.rule.takes_value;
    return false;
}
