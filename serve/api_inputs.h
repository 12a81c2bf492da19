// What the JSON API's endpoints share: reading a request's parameters strictly (a text that is not
// a plain number in range is refused, never read as 0), turning a station text into a position,
// and writing JSON numbers and texts. Positions are degrees, north and EAST positive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "core/types.h"
#include "engine/reliability.h"
#include "serve/service.h"

namespace serve::api {

// A request's parameters, read one at a time; the first refusal is kept in `error` and every later
// read returns its fallback, so an endpoint reads all it needs and then checks once.
struct Params {
    explicit Params(const Request& r) : request(r) {}
    const Request& request;
    std::string error;

    bool ok() const { return error.empty(); }
    void refuse(std::string why);
    const std::string* text(std::string_view name) const { return query_value(request, name); }
    bool given(std::string_view name) const { return text(name) != nullptr; }
    // A plain decimal number in low..high; absent gives fallback, or a refusal when required.
    // The bounds are doubles, as the number read is: a bound of 0.001f (0.00100000005) refused 0.001.
    real number(std::string_view name, real fallback, double low, double high, bool required = false);
    int whole(std::string_view name, int fallback, int low, int high, bool required = false);
    // Any plain decimal number (absent: fallback), held to low..high; `held` says whether it was
    // moved. Only a text that is no number is refused.
    real held_number(std::string_view name, real fallback, double low, double high, bool& held);
    // UTC hours 0 to 24 (exclusive) as a decimal or as HH:MM.
    real utc_hours(std::string_view name, bool required);
    Mode mode(std::string_view name, Mode fallback);
    NoiseSite noise_site(std::string_view name, NoiseSite fallback);
    bool long_path(std::string_view name);  // SP (the default) or LP
};

// A station as the API places it.
struct Station {
    std::string text;       // as typed
    std::string kind;       // "call", "locator", "position" or "home"
    std::string name;       // the atlas entry's name, the locator, or the position written out
    std::string prefix;     // the atlas prefix a call was placed by, else empty
    real lat = 0, lon = 0;  // lon east positive
};
// A call sign or prefix (through the DX atlas, as skyhop-predict places one), a Maidenhead locator,
// or "LAT,LON" with east-positive longitude (hemisphere letters N S E W allowed). False with why.
bool locate(const Service& service, std::string_view text, Station& station, std::string& why);
// The home station of SKYHOP.DEF.
Station home_station(const Settings& settings);
// "40.00N 75.00W"

// JSON pieces: the writer every output shares (core/json.h).
using ::json_array;
using ::json_number;
using ::json_string;
using ::JsonObject;

// Every reply is a function of the request and of data loaded once, so a 200 may be kept by the
// server's cache and by the dashboards' own; they poll every 10 to 60 minutes.
inline constexpr const char* SHAREABLE = "public, max-age=600";
// Replies: the JSON with status 200, or {"error": why} with 400.
Response json_reply(std::string body);
Response json_error(std::string_view why);

}  // namespace serve::api
