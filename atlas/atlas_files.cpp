// Loading the atlas files into the parallel tables of the program state, once at start-up.
#include <cstdio>

#include "atlas/atlas.h"
#include "map/screen.h"
#include "platform/screen.h"

namespace {

void open_checked(platform::SeqReader& file, const char* name) {
    check_file(name);
    // check_file has just opened it; a file that vanishes in between, or is no regular file, or
    // is larger than an atlas can be, loads as empty.
    if (!platform::seq_open(file, name)) {
        std::fprintf(stderr, "skyhop: %s; it is read as empty\n", file.error.c_str());
        platform::seq_from_text(file, "");
    }
}

}  // namespace

void load_atlas(Atlas& state, const Display& display) {
    platform::SeqReader atlas_file;
    open_checked(atlas_file, "SKYHOP.ATL");
    read_atlas_records(atlas_file, state);

    platform::SeqReader range_file;
    open_checked(range_file, "PREFIX.ATL");
    read_range_records(range_file, state);
    // ALIAS.ATL sits beside them; a folder without it places calls by the two files alone.
    read_alias_file("ALIAS.ATL", state, "skyhop");

    // Only the SKYHOP.ATL count is shown; it stays until the option screen replaces it.
    set_colour(display, 14, 0);
    platform::cls();
    platform::print_line();
    platform::print_line();
    platform::print_using("             ### DX Atlas Entries Loaded", {static_cast<int>(state.atlas_count())});
    platform::print_line();
    platform::print_line();
}
