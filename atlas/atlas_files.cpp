// Loading the two atlas files into the parallel tables of the program state, once at start-up.
#include <cstdio>
#include <string>

#include "atlas/atlas.h"
#include "shell/shell.h"

namespace {

// The tables have room for 500 records from index 1; the original ran on past them. Reading
// stops there instead, and also at the first record that is not complete, keeping those before.
bool read_record(platform::SeqReader& file, std::string& text, real& lat, real& lon, std::string& name) {
    return platform::seq_read_text(file, text) && platform::seq_read_number(file, lat) &&
           platform::seq_read_number(file, lon) && platform::seq_read_text(file, name);
}

void open_checked(ProgramState& state, platform::SeqReader& file, const char* name) {
    state.file_name = name;
    check_file(state);
    // check_file has just opened it; a file that vanishes in between, or is no regular file, or
    // is larger than an atlas can be, loads as empty.
    if (!platform::seq_open(file, name)) {
        std::fprintf(stderr, "skyhop: %s; it is read as empty\n", file.error.c_str());
        platform::seq_from_text(file, "");
    }
}

}  // namespace

void read_atlas_records(platform::SeqReader& file, ProgramState& state) {
    int16 n = 0;
    while (n < ATLAS_CAPACITY && !platform::seq_eof(file)) {
        std::string prefix, name;
        real lat = 0, lon = 0;
        if (!read_record(file, prefix, lat, lon, name)) break;
        ++n;
        state.atlas_prefix[n] = prefix;
        state.atlas_lat[n] = lat;
        state.atlas_lon[n] = lon;
        state.atlas_name[n] = name;
    }
    state.atlas_count = n;
}

void read_range_records(platform::SeqReader& file, ProgramState& state) {
    int16 n = 0;
    while (n < ATLAS_CAPACITY && !platform::seq_eof(file)) {
        std::string range, name;
        real lat = 0, lon = 0;
        if (!read_record(file, range, lat, lon, name)) break;
        ++n;
        // Characters 1-2 are the low end and 5-6 the high end; a shorter text gives shorter ends
        // ("AA-AL" has the high end "L").
        state.range_low[n] = range.substr(0, 2);
        state.range_high[n] = range.size() > 4 ? range.substr(4, 2) : std::string();
        state.range_lat[n] = lat;
        state.range_lon[n] = lon;
        state.range_name[n] = name;
    }
    state.range_count = n;
}

void load_atlas(ProgramState& state) {
    platform::SeqReader atlas_file;
    open_checked(state, atlas_file, "SKYHOP.ATL");
    read_atlas_records(atlas_file, state);

    platform::SeqReader range_file;
    open_checked(state, range_file, "PREFIX.ATL");
    read_range_records(range_file, state);

    // Only the SKYHOP.ATL count is shown; it stays until the option screen replaces it.
    set_colour(state, 14, 0);
    platform::cls();
    platform::print_line();
    platform::print_line();
    platform::print_using("             ### DX Atlas Entries Loaded", {static_cast<int>(state.atlas_count)});
    platform::print_line();
    platform::print_line();
}
