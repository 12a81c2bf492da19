// The atlas tables without a screen: the two files' records read into them, and the prefix and
// range matches that the lookups and the whole calls share. The command-line predictor and the
// shared library read the atlas through these alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "atlas/atlas.h"

namespace {

// The tables have room for 500 records from index 1; the original ran on past them. Reading
// stops there instead, and also at the first record that is not complete, keeping those before.
bool read_record(platform::SeqReader& file, std::string& text, real& lat, real& lon, std::string& name) {
    return platform::seq_read_text(file, text) && platform::seq_read_number(file, lat) &&
           platform::seq_read_number(file, lon) && platform::seq_read_text(file, name);
}

// Line numbers for the notes on skipped records, counted on from the last one asked for, so a file
// full of bad records is still read in one pass. A record's line is the one its first item is on;
// CR LF, LF and a lone CR each end a line, as the reader takes them.
struct LineCounter {
    std::size_t counted_to = 0;
    int line = 1;

    int line_of_next_item(const platform::SeqReader& file) {
        const std::string& d = file.data;
        std::size_t start = file.pos;
        while (start < d.size() && (d[start] == ' ' || d[start] == '\t' || d[start] == '\r' || d[start] == '\n'))
            ++start;
        for (; counted_to < start; ++counted_to) {
            const char c = d[counted_to];
            if (c == '\n' || (c == '\r' && (counted_to + 1 >= d.size() || d[counted_to + 1] != '\n'))) ++line;
        }
        return line;
    }
};

// A record off the globe (a latitude of 1e38, a longitude of 400) would place the DX station
// nowhere on the map and hand the path geometry angles outside its domain. It is left out with a
// note naming its file and line, and the records after it still load.
bool on_globe(real lat, real lon_west) {
    return std::isfinite(lat) && std::isfinite(lon_west) && std::fabs(lat) <= 90 && std::fabs(lon_west) <= 180;
}

void note_skipped(const char* file_name, int line, real lat, real lon_west) {
    std::fprintf(stderr, "skyhop: %s line %d: latitude %g, longitude %g is off the globe; the record is skipped\n",
                 file_name, line, static_cast<double>(lat), static_cast<double>(lon_west));
}

}  // namespace

void read_atlas_records(platform::SeqReader& file, Atlas& state) {
    state.records.clear();
    LineCounter lines;
    while (state.atlas_count() < ATLAS_CAPACITY && !platform::seq_eof(file)) {
        std::string prefix, name;
        real lat = 0, lon = 0;
        const int line = lines.line_of_next_item(file);
        if (!read_record(file, prefix, lat, lon, name)) break;
        if (!on_globe(lat, lon)) {
            note_skipped("SKYHOP.ATL", line, lat, lon);
            continue;
        }
        state.records.push_back({std::move(prefix), std::move(name), lat, lon});
    }
}

void read_range_records(platform::SeqReader& file, Atlas& state) {
    state.ranges.clear();
    LineCounter lines;
    while (state.range_count() < ATLAS_CAPACITY && !platform::seq_eof(file)) {
        std::string range, name;
        real lat = 0, lon = 0;
        const int line = lines.line_of_next_item(file);
        if (!read_record(file, range, lat, lon, name)) break;
        if (!on_globe(lat, lon)) {
            note_skipped("PREFIX.ATL", line, lat, lon);
            continue;
        }
        // Characters 1-2 are the low end and 5-6 the high end; a shorter text gives shorter ends
        // ("AA-AL" has the high end "L").
        state.ranges.push_back(
            {range.substr(0, 2), range.size() > 4 ? range.substr(4, 2) : std::string(), std::move(name), lat, lon});
    }
}

void read_alias_records(platform::SeqReader& file, Atlas& state) {
    std::vector<AliasRecord> records;
    LineCounter lines;
    while (!platform::seq_eof(file)) {
        AliasRecord r;
        const int line = lines.line_of_next_item(file);
        if (!read_record(file, r.key, r.lat, r.lon, r.name)) break;
        if (!on_globe(r.lat, r.lon)) {
            note_skipped("ALIAS.ATL", line, r.lat, r.lon);
            continue;
        }
        if (!r.key.empty()) records.push_back(std::move(r));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const AliasRecord& a, const AliasRecord& b) { return a.key < b.key; });
    records.erase(std::unique(records.begin(), records.end(),
                              [](const AliasRecord& a, const AliasRecord& b) { return a.key == b.key; }),
                  records.end());
    state.aliases = std::move(records);
}

void read_alias_file(const std::string& path, Atlas& state, const char* program) {
    state.aliases.clear();
    if (path.empty()) return;
    platform::SeqReader file;
    if (!platform::seq_open(file, path)) {
        if (file.error == path + " not found") return;  // a folder of an older release
        std::fprintf(stderr, "%s: %s; calls are placed without it\n", program, file.error.c_str());
        return;
    }
    read_alias_records(file, state);
}

bool prefix_matches(const std::string& prefix, const std::string& typed) {
    return prefix.size() >= typed.size() && prefix.compare(0, typed.size(), typed) == 0;
}

bool range_matches(const std::string& low, const std::string& high, const std::string& typed) {
    // Mended: the whole typed text was compared with the ends, so every call in a range's last
    // series sorted past it (DR1ABC after DR) and a range of one series (4Z--4Z) held no call at
    // all. The ends are two-character series, so the text's own series, its first two characters,
    // is what is compared. std::string compares by character codes with a leading part first.
    const std::string series = typed.substr(0, 2);
    return low <= series && series <= high;
}
