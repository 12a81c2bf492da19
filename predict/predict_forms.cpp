// The number texts of skyhop-predict's outputs, the method's name and the JSON "inputs" object.
#include "predict/predict_forms.h"

#include <string>

#include "core/json.h"
#include "reports/ccir_load.h"

namespace predict_forms {

void append_fixed4(std::string& text, real value) { append_fixed(text, value, 0, 4); }

std::string fixed4(real value) {
    std::string text;
    append_fixed4(text, value);
    return text;
}

std::string fixed(real value, int width, int decimals) {
    std::string text;
    append_fixed(text, value, width, decimals);
    return text;
}

std::string method_name(int16 method) {
    // A run with method 3 always has the maps: without them it stops before predicting.
    const std::string model = method_model_name(method, true);
    return model + (method > 0 ? ", all hops" : ", end hops");
}

std::string json_inputs(const PredictOptions& o, const Settings& s, const std::string& sea, bool with_dx) {
    const char* time_mode = o.time_mode == TimeMode::LOCAL ? "local" : (o.time_mode == TimeMode::UTC ? "utc" : "day");
    JsonObject in(JSON_SPACED);
    in.number("home_lat", s.home_lat, 4).number("home_lon", s.home_lon, 4);
    // A call that could have been a mistyped locator says how it was read.
    if (o.home_could_be_locator) in.string("home_read_as", "call sign " + o.home_call);
    if (with_dx) {
        in.number("dx_lat", o.dx_lat, 4).number("dx_lon", o.dx_lon, 4);
        if (o.dx_could_be_locator) in.string("dx_read_as", "call sign " + o.dx_call);
    }
    in.flag("long_path", o.long_path).whole("month", o.month).number("day", o.day, 4).string("time_mode", time_mode);
    if (o.time_mode != TimeMode::DAY_TABLE) in.number("time_h", o.time_h, 4);
    // Where the clock gave the date or the moment: what it read, and which of the two it gave.
    if (!o.now.empty()) in.string("now", o.now).string("from_clock", o.time_from_clock ? "date and time" : "date");
    in.number("ssn", s.sunspot_number, 4).string("ssn_source", o.ssn_source);
    if (!o.ssn_month.empty()) in.string("ssn_month", o.ssn_month).string("ssn_kind", o.ssn_kind);
    in.whole("method", s.method_code).number("power_w", s.tx_power_w, 4).number("min_elevation", s.min_elevation, 4);
    if (o.mode_set) in.string("mode", mode_needs(o.mode).name).string("noise", noise_site_name(o.noise));
    in.string("sea", sea).line_break(",\n    ");
    std::string& bands = in.name("bands") += '[';
    JsonObject band(JSON_SPACED);
    for (int b = 1; b <= s.band_count; ++b) {
        const BandEntry& e = s.bands[b];
        band.reset();
        band.number("f", e.freq_mhz, 4).number("home_height_m", e.home_height_m, 4);
        band.string("home_pol", e.home_vertical ? "V" : "H").number("home_gain_dbi", e.home_gain_dbi, 4);
        band.number("dx_height_m", e.dx_height_m, 4).string("dx_pol", e.dx_vertical ? "V" : "H");
        band.number("dx_gain_dbi", e.dx_gain_dbi, 4);
        if (b > 1) bands += ", ";
        band.append_to(bands);
    }
    bands += ']';
    return in.done();
}

}  // namespace predict_forms
