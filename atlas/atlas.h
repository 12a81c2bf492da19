// The DX atlas: SKYHOP.ATL (prefixes) and PREFIX.ATL (two-character ranges), and the lookups by
// prefix and by country name that fill the candidate list.
#pragma once

#include <string>

#include "core/state.h"
#include "platform/files.h"

// SKYHOP.ATL, PREFIX.ATL and ALIAS.ATL of the working folder into the atlas, with the count on
// the display.
void load_atlas(Atlas& atlas, const Display& display);
// F1 and F2: the typed prefix, call or country looked up in the atlas, the matches listed on the
// display's panel; the candidate chosen fills the DX selection's list and its selection.
void lookup_by_prefix(const Atlas& atlas, DxSelection& dx, const Display& display);
void lookup_by_country(const Atlas& atlas, DxSelection& dx, const Display& display);

// ---- the parts without a screen, for the loader, the lookups and their tests ------------------

// Replace the SKYHOP.ATL or PREFIX.ATL records (state.records, state.ranges) with the complete
// records of file, in file order. Reading stops at the 500th record, at the end of the file, or at
// a record that is cut short or holds a number that does not parse; the records before
// it are kept. A record whose latitude lies outside -90..90 or longitude outside -180..180 is
// skipped with one line on stderr naming the file and the line it starts on; reading goes on.
void read_atlas_records(platform::SeqReader& file, Atlas& state);
void read_range_records(platform::SeqReader& file, Atlas& state);
// Fill state.aliases with the ALIAS.ATL records of file (no limit of 500: the file holds thousands),
// sorted by key, the first of equal keys kept. Reading stops at the end or at a record cut short;
// a record off the globe is skipped with one line on stderr, as for the two files above.
void read_alias_records(platform::SeqReader& file, Atlas& state);
// ALIAS.ATL where it is found (a file the tables can do without): path, or nothing when path is
// empty or names no file. Another fault is one line on stderr beginning with program, and the
// aliases stay empty.
void read_alias_file(const std::string& path, Atlas& state, const char* program);

// The typed text (already upper-cased) is a leading part of the atlas prefix.
bool prefix_matches(const std::string& prefix, const std::string& typed);
// low <= the typed text's first two characters <= high, by character codes; a leading part sorts
// before the longer text, so Z lies before ZR, and ZU1 (as ZU) inside ZR-ZU.
bool range_matches(const std::string& low, const std::string& high, const std::string& typed);

// ---- whole calls, for F1 and the command-line predictor ---------------------------------------

// Where a whole call lies in the loaded tables: an atlas record, a range, an ALIAS.ATL record, or
// nowhere. Indexes count from 1, as the tables do, but an alias's counts from 0 in state.aliases.
struct CallMatch {
    enum class Source { none, atlas, range, alias };
    Source source = Source::none;
    int index = 0;
};
// An ALIAS.ATL key as a station's prefix is shown: an exact call without its '='.
std::string alias_shown(const std::string& key);
// The typed text (upper-cased) is a leading part of some SKYHOP.ATL prefix: F1 lists those
// prefixes then, and takes the text as a whole call otherwise.
bool starts_an_atlas_prefix(const Atlas& state, const std::string& typed);
// A whole call (upper-cased here), in this order:
// 0. the call's exact ALIAS.ATL record (=3Y0J for 3Y0J, Bouvet), else the longest ALIAS.ATL prefix
//    leading it where no SKYHOP.ATL prefix as long or longer does (UA0 for UA0ABC, Asiatic Russia;
//    FT5Z for FT5ZM; VO1 for VO1XX);
// 1. a US call (series K, N, W or AA to AL) with its area digit: the record W1..W0 of that area,
//    unless a SKYHOP.ATL prefix more precise than K, N or W leads the call (KH6, KL, KP4);
// 2. the longest SKYHOP.ATL prefix that is a leading part of the call (VP8 for VP8LP, JA1 for
//    JA1ABC, DL for DL1ABC), the first of equals in file order;
// 3. the first PREFIX.ATL range holding the call's first two characters (DA-DR for DR1ABC), the
//    one F1 lists first of all the ranges that hold them.
CallMatch resolve_call(const Atlas& state, std::string call);
// A typed call sign or prefix as one station, for the command-line predictor and the library. A
// SKYHOP.ATL prefix typed whole is its own record, the first in file order (JA1, VP8, 3D2/C, K),
// so a listed prefix never goes to another record through the whole-call rules; any other text
// (upper-cased here) is a whole call for resolve_call.
CallMatch locate_call(const Atlas& state, std::string text);
// The typed text (upper-cased), cut to the name's length when the name is shorter, occurs in the
// upper-cased name; an empty name never matches.
bool name_matches(const std::string& name, const std::string& typed);
// The text of a listed line after its number: the first 20 characters of prefix + "  " + name.
std::string listed_text(const std::string& prefix, const std::string& name);
// A typed entry number as the 16-bit integer the choice takes (halves to even); a value that is
// not finite or does not fit gives -1, which no page accepts.
int typed_entry_number(double typed);
