// What the JSON API's endpoints share beyond reading single parameters: a request's setup (the
// stations, the moment, the sunspot number, the power, the mode and the noise, made into the
// engine's query), the figures of one band, and the JSON pieces every reply repeats.
// Positions are degrees, north and EAST positive.
#pragma once

#include <string>
#include <vector>

#include "core/setting_rules.h"
#include "engine/coverage.h"
#include "engine/predict.h"
#include "platform/sunspot_file.h"
#include "platform/utc_clock.h"
#include "serve/api_inputs.h"
#include "serve/service.h"

namespace serve::api {

// Input ranges: the settings' rules, as skyhop-predict and the window hold them. A request gives a
// sunspot number itself, never a flux, so from 0.
inline constexpr double MIN_SSN = setting_rule::SSN_GIVEN_LOW, MAX_SSN = setting_rule::SUNSPOT_NUMBER.high;
inline constexpr double MIN_POWER_W = setting_rule::POWER_ASKED_LOW_W, MAX_POWER_W = setting_rule::TX_POWER_W.high;
// The power the dashboards that ask in the ITURHFProp-service form take the figures to be for.
inline constexpr real DASHBOARD_REFERENCE_POWER_W = 100;
inline constexpr double MAX_GAIN_DBI = setting_rule::ANTENNA_GAIN_DBI.high;
inline constexpr double BAND_LOW_MHZ = setting_rule::BAND_MHZ.low, BAND_HIGH_MHZ = setting_rule::BAND_MHZ.high;
// A month's prediction without a day is the middle of the month.
inline constexpr int DEFAULT_DAY = 15;
// The area replies: 5 degrees (37 x 72 cells) unless asked; at 1 degree 65 160 cells (a JSON
// reply of about half a megabyte a field, and 65 160 predictions), finer than the mask's own
// one-degree sea answers and refused below that.
inline constexpr real AREA_JSON_STEP_DEFAULT = 5, AREA_PICTURE_STEP_DEFAULT = 2, AREA_STEP_LOWEST = 1;

// The MUF model of the method in force: |1| MAXIMUF 3.0, |3| with the maps the CCIR maps, any
// other MINIMUF 3.5.
std::string method_name(const Settings& settings);
std::string model_name(const Settings& settings);
// A band's class by its reliability, taken as the whole percent the reply shows beside it, so the
// two agree at the steps (a reliability of 9.6 % shows as 10 and is weak, not closed).
SignalClass percent_class(long percent);
// The dashboard's status word of a band: its class by the reliability, in the dashboard's words.
const char* status_word(long percent);

// What every path and area request reads: the stations, the moment, the sunspot number, the power,
// the mode and the noise at the receiver, made into the engine's query.
struct Setup {
    Station de, dx;
    int month = 1;
    real day = DEFAULT_DAY;
    real ssn = 0;
    bool ssn_given = false;
    SsnChoice ssn_choice;  // where the number came from; the table's month when from the table
    real power_w = 0;
    real asked_power_w = 0, asked_gain_dbi = 0;  // the dashboard form's txPower and txGain, echoed
    real asked_ssn = 0;                          // the dashboard form's ssn as sent, when held
    bool ssn_held = false;
    Mode mode = Mode::ssb;
    NoiseSite site = NoiseSite::residential;
    bool long_path = false;
    PathQuery query;
    // What the clock gave where the request left it out: its reading, and the date or the hour.
    std::string now;
    bool date_from_clock = false, utc_from_clock = false;
};

platform::UtcMoment clock_now(const Service& service);
// The request's utc; without it and a month, the clock's hour and minute (UTC). A month without a
// utc is refused as before.
real read_utc(const Service& service, Params& p, Setup& setup);
// The engine's query of a request's setup: the settings in force (method, minimum elevation,
// bands) with the request's stations, moment, sunspot number, power and path.
PathQuery query_of(const Setup& setup, const Settings& s);
// The station named by the parameter `name` (a call, a locator or LAT,LON), else a refusal.
void place(const Service& service, Params& p, std::string_view name, Station& station);
// The dashboard form's ssn: held to the engine's range rather than refused (see the definition).
void read_dashboard_ssn(const Service& service, Params& p, Setup& setup);
// "ssnSource" ("request", "table" or "SKYHOP.DEF") after the number, and for the table the month
// read and its kind: "ssnMonth": "2027-01", "ssnKind": "observed" or "predicted".
void ssn_fields(JsonObject& o, const Setup& setup);
// The /api/v1/ form: de (default home), dx, month, day, ssn, power, mode, noise, path.
Setup read_setup(const Service& service, Params& p, bool with_dx);
// The home local time of a UTC hour, the engine's moment.
real local_time_of(const Setup& setup, real utc);
std::string station_json(const Station& s);
std::string inputs_json(const Setup& setup, bool with_dx, const Settings& s);

// One band of one prediction, as every reply gives it.
struct BandFigures {
    real freq_mhz = 0;
    real prcv_db = 0;
    bool open = false;
    BandReliability estimate;
    long percent = 0;  // reliability in percent, 0..100
    double sdbw = 0;   // the received power in dBW
};
BandFigures band_figures(const PathQuery& q, const PathResult& r, int b, Mode mode, NoiseSite site);
std::string band_json(const BandFigures& f);
// The 24 hours UTC of a setup's path.
std::vector<PathResult> predict_hours(const Service& service, const Setup& setup);

}  // namespace serve::api
