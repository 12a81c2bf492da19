// A whole call sign resolved to one place in the atlas tables, without a screen: F1 lists what
// this chooses, and the command-line predictor and the library take their stations the same way.
#include <cctype>
#include <string>

#include "atlas/atlas.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"

namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The call-area digit is the first digit after the call's first character, and comes by the
// third at the latest (K1ABC, JA1ABC, 4X1AB); what stands before it is the call's series.
bool split_series(const std::string& call, std::string& series, char& area_digit) {
    for (std::size_t i = 1; i <= 2 && i < call.size(); ++i) {
        if (is_digit(call[i])) {
            series = call.substr(0, i);
            area_digit = call[i];
            return true;
        }
    }
    return false;
}

// US calls of every series (K, N, W and AA to AL) are numbered in the same ten call areas, which
// the atlas holds as W1..W0; every other series keeps its own areas (JA1, VE3, VK3, ZL2).
bool is_us_series(const std::string& series) {
    if (series.empty() || series.size() > 2) return false;
    const char first = series[0];
    if (first == 'K' || first == 'N' || first == 'W') return series.size() == 1 || is_letter(series[1]);
    return first == 'A' && series.size() == 2 && series[1] >= 'A' && series[1] <= 'L';
}

// The prefixes that stand for the US as a whole; a call-area record is more precise than they are,
// though not than KH6, KL or KP4, which name places of their own.
bool is_us_country_prefix(const std::string& prefix) { return prefix == "K" || prefix == "N" || prefix == "W"; }

int atlas_index_of(const Atlas& state, const std::string& prefix) {
    for (int n = 1; n <= state.atlas_count; ++n) {
        if (state.atlas_prefix[n] == prefix) return n;
    }
    return 0;
}

// The longest prefix that is a leading part of the call; the first of equals in file order. An
// empty prefix is passed over: it would be a leading part of every call and claim them all.
int longest_leading_prefix(const Atlas& state, const std::string& call) {
    int best = 0;
    for (int n = 1; n <= state.atlas_count; ++n) {
        const std::string& prefix = state.atlas_prefix[n];
        if (prefix.empty() || prefix.size() > call.size() || call.compare(0, prefix.size(), prefix) != 0) continue;
        if (best == 0 || prefix.size() > state.atlas_prefix[best].size()) best = n;
    }
    return best;
}

}  // namespace

bool starts_an_atlas_prefix(const Atlas& state, const std::string& typed) {
    for (int n = 1; n <= state.atlas_count; ++n) {
        if (prefix_matches(state.atlas_prefix[n], typed)) return true;
    }
    return false;
}

CallMatch resolve_call(const Atlas& state, std::string call) {
    upper_case(call);
    const int leading = longest_leading_prefix(state, call);

    std::string series;
    char area_digit = 0;
    if (split_series(call, series, area_digit) && is_us_series(series)) {
        const int area = atlas_index_of(state, std::string("W") + area_digit);
        // K1ABC, N1XX, WA1XYZ and AA1A reach W1; KH6ABC keeps KH6, whose record is more precise.
        if (area != 0 && (leading == 0 || leading == area || is_us_country_prefix(state.atlas_prefix[leading]))) {
            return {CallMatch::Source::atlas, area};
        }
    }
    // Every other series with call areas has them as prefixes of its own (JA1, VE3): the longest
    // leading prefix finds them, and the country's own prefix where the atlas has no such area.
    if (leading != 0) return {CallMatch::Source::atlas, leading};

    for (int n = 1; n <= state.range_count; ++n) {
        if (range_matches(state.range_low[n], state.range_high[n], call)) return {CallMatch::Source::range, n};
    }
    return {};
}

CallMatch locate_call(const Atlas& state, std::string text) {
    upper_case(text);
    if (const int exact = atlas_index_of(state, text); exact != 0 && !text.empty())
        return {CallMatch::Source::atlas, exact};
    return resolve_call(state, text);
}
