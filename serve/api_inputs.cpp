// The JSON API's parameters, stations and JSON text (see api_inputs.h).
#include "serve/api_inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "atlas/atlas.h"
#include "core/locator.h"
#include "core/text.h"

namespace serve::api {

namespace {

bool parse_decimal(std::string_view text, double& value) {
    if (!plain_decimal_form(text)) return false;
    if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no plus sign
    double v = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (fault != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string upper(std::string_view text) {
    std::string t(text);
    upper_case(t);
    return t;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// One coordinate with an optional hemisphere letter: "40", "-75.5", "40N", "75w".
bool parse_coordinate(std::string_view text, bool is_lat, double& value) {
    text = trimmed(text);
    if (text.empty()) return false;
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const char positive = is_lat ? 'N' : 'E', negative = is_lat ? 'S' : 'W';
    if (last == positive || last == negative) {
        double v = 0;
        if (!parse_decimal(trimmed(text.substr(0, text.size() - 1)), v) || v < 0 || text.front() == '+' ||
            text.front() == '-')
            return false;
        value = last == negative ? -v : v;
        return true;
    }
    return parse_decimal(text, value);
}

// A text quoted in an error, cut so a long query does not come back whole.
std::string quoted(std::string_view text) {
    constexpr std::size_t SHOWN = 40;
    return "\"" + std::string(text.substr(0, SHOWN)) + (text.size() > SHOWN ? "...\"" : "\"");
}

}  // namespace

void Params::refuse(std::string why) {
    if (error.empty()) error = std::move(why);
}

real Params::number(std::string_view name, real fallback, double low, double high, bool required) {
    const std::string* t = text(name);
    if (t == nullptr) {
        if (required) refuse(std::string(name) + ": required");
        return fallback;
    }
    double v = 0;
    if (!parse_decimal(*t, v)) {
        refuse(std::string(name) + ": not a number: " + quoted(*t));
        return fallback;
    }
    if (!(v >= low && v <= high)) {
        char span[64];
        std::snprintf(span, sizeof span, " outside %g..%g", low, high);
        refuse(std::string(name) + ": " + quoted(*t) + span);
        return fallback;
    }
    return static_cast<real>(v);
}

real Params::held_number(std::string_view name, real fallback, double low, double high, bool& held) {
    held = false;
    const std::string* t = text(name);
    if (t == nullptr) return fallback;
    double v = 0;
    if (!parse_decimal(*t, v)) {
        refuse(std::string(name) + ": not a number: " + quoted(*t));
        return fallback;
    }
    const double kept = std::clamp(v, low, high);
    held = kept != v;
    return static_cast<real>(kept);
}

int Params::whole(std::string_view name, int fallback, int low, int high, bool required) {
    const real v = number(name, static_cast<real>(fallback), low, high, required);
    if (v != std::floor(v)) {
        refuse(std::string(name) + ": not a whole number: " + quoted(*text(name)));
        return fallback;
    }
    return static_cast<int>(v);
}

real Params::utc_hours(std::string_view name, bool required) {
    const std::string* t = text(name);
    if (t != nullptr && t->find(':') != std::string::npos) {
        const std::size_t colon = t->find(':');
        double h = 0, m = 0;
        const std::string_view hours = std::string_view(*t).substr(0, colon),
                               minutes = std::string_view(*t).substr(colon + 1);
        if (hours.empty() || hours.size() > 2 || minutes.size() != 2 || !parse_decimal(hours, h) ||
            !parse_decimal(minutes, m) || h != std::floor(h) || m != std::floor(m) || h < 0 || h > 23 || m < 0 ||
            m > 59 || hours.front() == '-' || hours.front() == '+' || minutes.front() == '-' ||
            minutes.front() == '+') {
            refuse(std::string(name) + ": not a time HH:MM (00:00..23:59): " + quoted(*t));
            return 0;
        }
        return static_cast<real>(h + m / 60.0);
    }
    const real v = number(name, 0, 0, 24, required);
    if (v >= 24) {
        refuse(std::string(name) + ": hours must be below 24");
        return 0;
    }
    return v;
}

Mode Params::mode(std::string_view name, Mode fallback) {
    const std::string* t = text(name);
    if (t == nullptr) return fallback;
    Mode m = fallback;
    if (!mode_from_name(*t, m)) {
        refuse(std::string(name) + ": " + quoted(*t) + " is none of CW, SSB, AM, RTTY, FT8, FT4, WSPR");
        return fallback;
    }
    return m;
}

NoiseSite Params::noise_site(std::string_view name, NoiseSite fallback) {
    const std::string* t = text(name);
    NoiseSite site = fallback;
    if (t != nullptr && !noise_site_from_name(*t, site)) {
        refuse(std::string(name) + ": " + quoted(*t) + " is none of city, residential, rural, quiet-rural");
        return fallback;
    }
    return site;
}

bool Params::long_path(std::string_view name) {
    const std::string* t = text(name);
    if (t == nullptr) return false;
    const std::string u = upper(*t);
    if (u == "SP") return false;
    if (u == "LP") return true;
    refuse(std::string(name) + ": " + quoted(*t) + " is neither SP nor LP");
    return false;
}

Station home_station(const Settings& settings) {
    Station home;
    home.text = "home";
    home.kind = "home";
    home.lat = settings.home_lat;
    home.lon = settings.home_lon;
    home.name = position_text(home.lat, home.lon);
    return home;
}

bool locate(const Service& service, std::string_view typed, Station& station, std::string& why) {
    const std::string_view text = trimmed(typed);
    station = Station{};
    station.text = std::string(text);
    if (text.empty()) {
        why = "empty: give a call sign, a Maidenhead locator or LAT,LON";
        return false;
    }
    real lat = 0, lon = 0;
    // A text that reads as a locator stays one, so "FN20" is the square, never a call.
    if (parse_locator(text, lat, lon)) {
        station.kind = "locator";
        station.name = std::string(text);  // written as locators are: field upper, subsquare lower
        for (std::size_t i = 0; i < station.name.size(); ++i)
            station.name[i] = static_cast<char>(i < 2 ? std::toupper(static_cast<unsigned char>(station.name[i]))
                                                      : std::tolower(static_cast<unsigned char>(station.name[i])));
        station.lat = lat;
        station.lon = lon;
        return true;
    }
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
        double la = 0, lo = 0;
        if (text.find(',', comma + 1) != std::string_view::npos || !parse_coordinate(text.substr(0, comma), true, la) ||
            !parse_coordinate(text.substr(comma + 1), false, lo)) {
            why = "not a position LAT,LON: " + quoted(text);
            return false;
        }
        if (!(la >= -90 && la <= 90) || !(lo >= -180 && lo <= 180)) {
            why = "position " + quoted(text) + " outside -90..90, -180..180";
            return false;
        }
        station.kind = "position";
        station.lat = static_cast<real>(la);
        station.lon = static_cast<real>(lo);
        station.name = position_text(station.lat, station.lon);
        return true;
    }
    if (!call_sign_form(text)) {
        why = "not a call sign, Maidenhead locator or LAT,LON: " + quoted(text);
        return false;
    }
    const Atlas& atlas = service.atlas;
    const CallMatch match = locate_call(atlas, std::string(text));
    const auto n = static_cast<std::size_t>(match.index);
    station.kind = "call";
    station.text = upper(text);
    switch (match.source) {
        case CallMatch::Source::atlas:
            station.prefix = atlas.record(n).prefix;
            station.name = atlas.record(n).name;
            station.lat = atlas.record(n).lat;
            station.lon = -atlas.record(n).lon;  // the atlas files hold longitude WEST positive
            return true;
        case CallMatch::Source::range:
            station.prefix = atlas.range(n).low + "-" + atlas.range(n).high;
            station.name = atlas.range(n).name;
            station.lat = atlas.range(n).lat;
            station.lon = -atlas.range(n).lon;
            return true;
        case CallMatch::Source::alias:
            station.prefix = alias_shown(atlas.aliases[n].key);
            station.name = atlas.aliases[n].name;
            station.lat = atlas.aliases[n].lat;
            station.lon = -atlas.aliases[n].lon;
            return true;
        case CallMatch::Source::none:
            break;
    }
    why = "unknown call sign or prefix " + quoted(station.text) + " (not in SKYHOP.ATL or PREFIX.ATL)";
    return false;
}

Response json_reply(std::string body) {
    Response response;
    response.content_type = "application/json";
    response.body = std::move(body);
    response.body += '\n';
    response.headers.emplace_back("Cache-Control", SHAREABLE);
    return response;
}

Response json_error(std::string_view why) {
    Response response = json_reply(JsonObject{}.string("error", why).done());
    response.headers.clear();  // a refusal is not kept: the next request may be the mended one
    response.status = 400;
    return response;
}

}  // namespace serve::api
