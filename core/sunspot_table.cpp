// SUNSPOT.TBL's text to a table, and the month lookups over it.
#include "core/sunspot_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::string_view LINE_FORM = "\"YYYY MM R12 observed|predicted\"";
// A line quoted in a message is cut here: a binary file has no lines.
constexpr std::size_t QUOTED_MAX = 40;

// The blank-separated fields of a line, at most `N`; `count` says how many there were (up to N + 1,
// which is too many for any line of the table).
template <std::size_t N>
std::size_t fields_of(std::string_view line, std::array<std::string_view, N>& fields) {
    std::size_t count = 0, at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = line.size();
        if (count == N) return N + 1;
        fields[count++] = line.substr(at, end - at);
        at = end;
    }
    return count;
}

bool whole_of(std::string_view text, int digits, int& value) {
    if (text.size() != static_cast<std::size_t>(digits) ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    return fault == std::errc{} && end == text.data() + text.size();
}

bool r12_of(std::string_view text, real& value) {
    // Digits with at most one decimal point: no sign, exponent, "inf" or "nan".
    if (text.find_first_not_of("0123456789.") != std::string_view::npos ||
        std::count(text.begin(), text.end(), '.') > 1 || text.find_first_of("0123456789") == std::string_view::npos)
        return false;
    double parsed = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (fault != std::errc{} || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
    value = static_cast<real>(parsed);
    return true;
}

std::string quoted_line(std::string_view line) {
    std::string out;
    for (const char c : line.substr(0, QUOTED_MAX)) out += (c >= ' ' && c <= '~') ? c : '?';
    if (line.size() > QUOTED_MAX) out += "...";
    return "\"" + out + "\"";
}

bool refuse(std::string& why, int line, const std::string& text) {
    why = "line " + std::to_string(line) + ": " + text;
    return false;
}

long month_number(int year, int month) { return static_cast<long>(year) * 12 + (month - 1); }

}  // namespace

bool parse_sunspot_table(std::string_view text, SunspotTable& table, std::string& why) {
    table = SunspotTable{};
    SunspotTable read;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::array<std::string_view, 4> fields;
        const std::size_t count = fields_of(line, fields);
        if (count == 0 || fields[0].front() == '#') continue;
        SunspotMonth m;
        if (count != 4 || !whole_of(fields[0], 4, m.year) || !whole_of(fields[1], 2, m.month) ||
            !r12_of(fields[2], m.r12) || (fields[3] != "observed" && fields[3] != "predicted"))
            return refuse(why, number, "expected " + std::string(LINE_FORM) + ", got " + quoted_line(line));
        if (m.year < SUNSPOT_TABLE_FIRST_YEAR || m.year > SUNSPOT_TABLE_LAST_YEAR)
            return refuse(why, number,
                          "year " + std::to_string(m.year) + " outside " + std::to_string(SUNSPOT_TABLE_FIRST_YEAR) +
                              ".." + std::to_string(SUNSPOT_TABLE_LAST_YEAR));
        if (m.month < 1 || m.month > 12)
            return refuse(why, number, "month " + std::to_string(m.month) + " outside 1..12");
        if (m.r12 > SUNSPOT_TABLE_MAX_R12)
            return refuse(why, number, "sunspot number " + std::string(fields[2]) + " outside 0..300");
        m.kind = fields[3] == "observed" ? SunspotKind::observed : SunspotKind::predicted;
        if (!read.months.empty() &&
            month_number(m.year, m.month) <= month_number(read.months.back().year, read.months.back().month))
            return refuse(
                why, number,
                std::string(fields[0]) + " " + std::string(fields[1]) + " does not follow the month before it");
        read.months.push_back(m);
    }
    table = std::move(read);
    return true;
}

bool sunspot_for_month(const SunspotTable& table, int year, int month, real& r12, SunspotKind& kind) {
    if (month < 1 || month > 12) return false;
    const long wanted = month_number(year, month);
    const auto it =
        std::lower_bound(table.months.begin(), table.months.end(), wanted,
                         [](const SunspotMonth& m, long key) { return month_number(m.year, m.month) < key; });
    if (it == table.months.end() || month_number(it->year, it->month) != wanted) return false;
    r12 = it->r12;
    kind = it->kind;
    return true;
}

const char* sunspot_kind_name(SunspotKind kind) { return kind == SunspotKind::observed ? "observed" : "predicted"; }

int nearest_year_of_month(int month, int year, int month_now, int day_now) {
    using namespace std::chrono;
    const auto days_of = [](int y, int m, int d) {
        return sys_days{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} /
                        std::chrono::day{static_cast<unsigned>(d)}}
            .time_since_epoch()
            .count();
    };
    const long now = days_of(year, std::clamp(month_now, 1, 12), std::clamp(day_now, 1, 31));
    const int m = std::clamp(month, 1, 12);
    int best = year;
    long best_gap = -1;
    for (int y = year - 1; y <= year + 1; ++y) {
        const long gap = std::labs(days_of(y, m, 15) - now);
        if (best_gap < 0 || gap <= best_gap) {  // "<=": of two as near, the later
            best = y;
            best_gap = gap;
        }
    }
    return best;
}

SsnChoice sunspot_choice(const SunspotTable& table, int year, int month, real fallback) {
    SsnChoice choice;
    choice.year = year;
    choice.month = month;
    if (sunspot_for_month(table, year, month, choice.ssn, choice.kind)) {
        choice.source = SsnSource::table;
        return choice;
    }
    choice.ssn = fallback;
    choice.source = SsnSource::settings;
    return choice;
}
