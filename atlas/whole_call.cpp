// A whole call sign resolved to one place in the atlas tables, without a screen: F1 lists what
// this chooses, and the command-line predictor and the library take their stations the same way.
#include <algorithm>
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
    for (int n = 1; n <= state.atlas_count(); ++n) {
        if (state.record(n).prefix == prefix) return n;
    }
    return 0;
}

// The longest prefix that is a leading part of the call; the first of equals in file order. An
// empty prefix is passed over: it would be a leading part of every call and claim them all.
int longest_leading_prefix(const Atlas& state, const std::string& call) {
    int best = 0;
    for (int n = 1; n <= state.atlas_count(); ++n) {
        const std::string& prefix = state.record(n).prefix;
        if (prefix.empty() || prefix.size() > call.size() || call.compare(0, prefix.size(), prefix) != 0) continue;
        if (best == 0 || prefix.size() > state.record(best).prefix.size()) best = n;
    }
    return best;
}

// The ALIAS.ATL record of exactly this key, or -1.
int alias_index_of(const Atlas& state, const std::string& key) {
    const auto& a = state.aliases;
    const auto it =
        std::lower_bound(a.begin(), a.end(), key, [](const AliasRecord& r, const std::string& k) { return r.key < k; });
    return it != a.end() && it->key == key ? static_cast<int>(it - a.begin()) : -1;
}

// The exact call's record, else that of the longest alias prefix leading the call and longer than
// `beaten` characters; -1 when neither is there. Keys starting with '=' are exact calls, which the
// prefix search must not meet: a text holding '=' is no call sign and has no alias.
int alias_for(const Atlas& state, const std::string& call, std::size_t beaten) {
    if (state.aliases.empty() || call.empty() || call.find('=') != std::string::npos) return -1;
    if (const int exact = alias_index_of(state, "=" + call); exact >= 0) return exact;
    for (std::size_t length = call.size(); length > beaten; --length) {
        if (const int n = alias_index_of(state, call.substr(0, length)); n >= 0) return n;
    }
    return -1;
}

}  // namespace

std::string alias_shown(const std::string& key) { return !key.empty() && key[0] == '=' ? key.substr(1) : key; }

bool starts_an_atlas_prefix(const Atlas& state, const std::string& typed) {
    for (int n = 1; n <= state.atlas_count(); ++n) {
        if (prefix_matches(state.record(n).prefix, typed)) return true;
    }
    return false;
}

CallMatch resolve_call(const Atlas& state, std::string call) {
    upper_case(call);
    const int leading = longest_leading_prefix(state, call);
    // cty.dat's exact calls and alias prefixes come first: they name the islands, bases and
    // districts that the SKYHOP.ATL prefixes and the ranges place at a country's centre or
    // another country. A SKYHOP.ATL prefix as long as the alias or longer keeps the call.
    const std::size_t leading_length = leading == 0 ? 0 : state.record(leading).prefix.size();
    if (const int alias = alias_for(state, call, leading_length); alias >= 0) return {CallMatch::Source::alias, alias};

    std::string series;
    char area_digit = 0;
    if (split_series(call, series, area_digit) && is_us_series(series)) {
        const int area = atlas_index_of(state, std::string("W") + area_digit);
        // K1ABC, N1XX, WA1XYZ and AA1A reach W1; KH6ABC keeps KH6, whose record is more precise.
        if (area != 0 && (leading == 0 || leading == area || is_us_country_prefix(state.record(leading).prefix))) {
            return {CallMatch::Source::atlas, area};
        }
    }
    // Every other series with call areas has them as prefixes of its own (JA1, VE3): the longest
    // leading prefix finds them, and the country's own prefix where the atlas has no such area.
    if (leading != 0) return {CallMatch::Source::atlas, leading};

    for (int n = 1; n <= state.range_count(); ++n) {
        if (range_matches(state.range(n).low, state.range(n).high, call)) return {CallMatch::Source::range, n};
    }
    return {};
}

CallMatch locate_call(const Atlas& state, std::string text) {
    upper_case(text);
    if (const int exact = atlas_index_of(state, text); exact != 0 && !text.empty())
        return {CallMatch::Source::atlas, exact};
    return resolve_call(state, text);
}
