// The DX atlas: SKYHOP.ATL (prefixes) and PREFIX.ATL (two-character ranges), and the lookups by
// prefix and by country name that fill the candidate list.
#pragma once

#include <string>

#include "platform/console.h"
#include "shell/program_state.h"

void load_atlas(ProgramState& state);
void lookup_by_prefix(ProgramState& state);
void lookup_by_country(ProgramState& state);

// ---- the parts without a screen, for the loader, the lookups and their tests ------------------

// Fill the SKYHOP.ATL or PREFIX.ATL tables from index 1 with the complete records of file, in file
// order, and set atlas_count or range_count. Reading stops at the 500th record, at the end of the
// file, or at a record that is cut short or holds a number that does not parse; the records before
// it are kept. A record whose latitude lies outside -90..90 or longitude outside -180..180 is
// skipped with one line on stderr naming the file and the line it starts on; reading goes on.
void read_atlas_records(platform::SeqReader& file, ProgramState& state);
void read_range_records(platform::SeqReader& file, ProgramState& state);

// The typed text (already upper-cased) is a leading part of the atlas prefix.
bool prefix_matches(const std::string& prefix, const std::string& typed);
// low <= the typed text's first two characters <= high, by character codes; a leading part sorts
// before the longer text, so Z lies before ZR, and ZU1 (as ZU) inside ZR-ZU.
bool range_matches(const std::string& low, const std::string& high, const std::string& typed);
// The typed text (upper-cased), cut to the name's length when the name is shorter, occurs in the
// upper-cased name; an empty name never matches.
bool name_matches(const std::string& name, const std::string& typed);
// The text of a listed line after its number: the first 20 characters of prefix + "  " + name.
std::string listed_text(const std::string& prefix, const std::string& name);
// A typed entry number as the 16-bit integer the choice takes (halves to even); a value that is
// not finite or does not fit gives -1, which no page accepts.
int typed_entry_number(double typed);
