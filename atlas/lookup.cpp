// The lookups by call-sign prefix (F1) and by a piece of the country name (F2): numbered pages of
// atlas entries in the left panel, the PREFIX.ATL ranges as the prefix lookup's fallback, and the
// choice by number that hands the station to the path report.
#include <algorithm>
#include <cmath>
#include <string>

#include "atlas/atlas.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/screen.h"
#include "platform/keys.h"
#include "platform/screen.h"

bool name_matches(const std::string& name, const std::string& typed) {
    if (name.empty()) return false;
    std::string upper_name = name;
    upper_case(upper_name);
    // Deliberate: for a name shorter than the typed text only the text's first characters are
    // sought, so GERMANY also finds an entry named GER.
    const std::string sought = typed.substr(0, std::min(typed.size(), upper_name.size()));
    return upper_name.find(sought) != std::string::npos;
}

std::string listed_text(const std::string& prefix, const std::string& name) {
    return (prefix + "  " + name).substr(0, 20);
}

int typed_entry_number(double typed) {
    if (!std::isfinite(typed) || typed <= -32768.5 || typed >= 32767.5) return -1;
    return static_cast<int>(round_half_even(typed));
}

namespace {

// The records a lookup works on: it reads the atlas and the display, and fills the candidate list
// and the selection.
struct LookupView {
    const Atlas& atlas;
    DxSelection& dx;
    const Display& display;
};

constexpr char BLANK_ROW[] = "                        ";  // 24 blanks, in read-only data

// Page sizes come from the text rows of the graphics mode (25 or 30); the clamp keeps the
// candidate index inside its 30 entries whatever the row count.
int page_limit(const LookupView& state, int rows_kept) {
    return std::clamp(state.display.text_rows - rows_kept, 2, CANDIDATE_SLOTS + 1);
}

void list_candidate(const LookupView& state, int k) {
    platform::print_using("## ", {k}, false);
    platform::print_line(listed_text(state.dx.cand_prefix[k], state.dx.cand_name[k]));
}

void end_without_choice(const LookupView& state, const std::string& typed) {
    platform::print(typed + " Not Found   ");
    state.dx.selection = -1;
}

// Entries past the last listed line hold whatever the scan copied there last (or an older
// lookup's entries), so only the listed numbers are accepted.
void choose(const LookupView& state, const std::string& typed, int c, int lines_listed) {
    if (c < 1 || c > lines_listed) {
        end_without_choice(state, typed);
        return;
    }
    clear_panel(state.display);
    state.dx.cand_lon[c] = -state.dx.cand_lon[c];  // the atlas holds west positive, the state east
    state.dx.selection = static_cast<int16>(c);
}

void copy_atlas_entry(const LookupView& state, int k, int n) {
    state.dx.cand_prefix[k] = state.atlas.record(n).prefix;
    state.dx.cand_name[k] = state.atlas.record(n).name;
    state.dx.cand_lat[k] = state.atlas.record(n).lat;
    state.dx.cand_lon[k] = state.atlas.record(n).lon;
}

void copy_range_entry(const LookupView& state, int k, int n) {
    state.dx.cand_prefix[k] = state.atlas.range(n).low + "-" + state.atlas.range(n).high;
    state.dx.cand_name[k] = state.atlas.range(n).name;
    state.dx.cand_lat[k] = state.atlas.range(n).lat;
    state.dx.cand_lon[k] = state.atlas.range(n).lon;
}

void copy_alias_entry(const LookupView& state, int k, const AliasRecord& r) {
    state.dx.cand_prefix[k] = alias_shown(r.key);
    state.dx.cand_name[k] = r.name;
    state.dx.cand_lat[k] = r.lat;
    state.dx.cand_lon[k] = r.lon;
}

// Where the prefix lookup's scan stands, kept across pages, and what it matches.
struct PrefixScan {
    std::string typed;
    bool whole_call = false;
    int call_record = 0;  // the one SKYHOP.ATL record a whole call resolved to, or 0
    int call_alias = -1;  // the one ALIAS.ATL record it resolved to instead, or -1 once listed
    int limit = 0;
    int atlas_pos = 0, range_pos = 0;  // entries examined so far, kept across pages
};

bool atlas_match(const LookupView& state, const PrefixScan& scan, int n) {
    return scan.whole_call ? n == scan.call_record : prefix_matches(state.atlas.record(n).prefix, scan.typed);
}

// Lists SKYHOP.ATL matches from where the scan stands, k being the next line number. True when
// the page filled; false when the atlas ran out first.
bool list_atlas_matches(const LookupView& state, PrefixScan& scan, int& k) {
    for (;;) {
        if (scan.atlas_pos >= state.atlas.atlas_count()) {
            platform::print_line();
            return false;
        }
        ++scan.atlas_pos;
        copy_atlas_entry(state, k, scan.atlas_pos);
        if (atlas_match(state, scan, scan.atlas_pos)) list_candidate(state, k++);
        if (k == scan.limit) {
            platform::print_line();
            return true;
        }
    }
}

// Lists PREFIX.ATL ranges holding the typed text until the page fills or the ranges run out.
void list_range_matches(const LookupView& state, PrefixScan& scan, int& k) {
    for (;;) {
        if (scan.range_pos >= state.atlas.range_count()) {
            platform::print_line();
            return;
        }
        ++scan.range_pos;
        const int n = scan.range_pos;
        copy_range_entry(state, k, n);
        if (range_matches(state.atlas.range(n).low, state.atlas.range(n).high, scan.typed)) {
            list_candidate(state, k++);
        }
        if (k == scan.limit) {
            platform::print_line();
            return;
        }
    }
}

}  // namespace

void lookup_by_prefix(const Atlas& atlas, DxSelection& dx, const Display& display) {
    const LookupView state{atlas, dx, display};
    set_colour(state.display, 14, 0);
    clear_panel(state.display);
    std::string typed = platform::input_text("Enter DX Prefix");
    upper_case(typed);
    platform::locate(5, 1);
    platform::print(BLANK_ROW);
    platform::locate(5, 1);

    // Mended: any text was matched only as a leading part of the atlas prefixes, so a whole call
    // fell to the ranges past its own prefix (VP8LP to VP-VQ, K1ABC to K0-KZ). Text that starts
    // some SKYHOP.ATL prefix still lists those prefixes; other text is a whole call, and the one
    // record it resolves to (in SKYHOP.ATL or ALIAS.ATL) is listed alone, as a page with a single
    // match, or it falls to the ranges as before. Either way the pages, prompts and choice run as for any prefix.
    PrefixScan scan;
    scan.typed = typed;
    scan.whole_call = !starts_an_atlas_prefix(state.atlas, typed);
    const CallMatch call = scan.whole_call ? resolve_call(state.atlas, typed) : CallMatch{};
    scan.call_record = call.source == CallMatch::Source::atlas ? call.index : 0;
    scan.call_alias = call.source == CallMatch::Source::alias ? call.index : -1;

    scan.limit = page_limit(state, 8);
    for (;;) {
        int k = 1;
        // A whole call placed by ALIAS.ATL is the first page's one line, where SKYHOP.ATL's record
        // would stand; the ranges follow on <CR> as they do after an atlas record.
        bool filled_in_atlas = false;
        if (scan.call_alias >= 0) {
            copy_alias_entry(state, k, state.atlas.aliases[static_cast<std::size_t>(scan.call_alias)]);
            list_candidate(state, k++);
            platform::print_line();
            scan.call_alias = -1;
            scan.atlas_pos = state.atlas.atlas_count();
        } else {
            filled_in_atlas = list_atlas_matches(state, scan, k);
        }
        // The ranges are reached only by a page with no SKYHOP.ATL match once the atlas is spent.
        if (!filled_in_atlas && k == 1) {
            list_range_matches(state, scan, k);
            if (k == 1) {
                end_without_choice(state, typed);
                return;
            }
        }

        const int lines_listed = k - 1;
        // Kept from the original: a page that filled with SKYHOP.ATL matches offers no way on to
        // the rest; every other page pages on with an empty entry.
        if (filled_in_atlas) {
            int c = typed_entry_number(platform::input_number("Select one (*1)"));
            if (c == 0) c = 1;
            choose(state, typed, c, lines_listed);
            return;
        }
        platform::print_line("Select one ");
        const int c = typed_entry_number(platform::input_number("<CR> for More"));
        if (c != 0) {
            choose(state, typed, c, lines_listed);
            return;
        }
        clear_panel(state.display);
    }
}

void lookup_by_country(const Atlas& atlas, DxSelection& dx, const Display& display) {
    const LookupView state{atlas, dx, display};
    set_colour(state.display, 14, 0);
    clear_panel(state.display);
    platform::print_line("Enter Country Name ");
    std::string typed = platform::input_text("");
    upper_case(typed);
    platform::locate(5, 1);
    platform::print(BLANK_ROW);
    platform::locate(6, 1);
    platform::print(BLANK_ROW);
    platform::locate(5, 1);

    const int limit = page_limit(state, 7);
    int atlas_pos = 0;
    for (;;) {
        int k = 1;
        for (;;) {
            if (atlas_pos >= state.atlas.atlas_count()) break;
            ++atlas_pos;
            copy_atlas_entry(state, k, atlas_pos);
            if (name_matches(state.dx.cand_name[k], typed)) list_candidate(state, k++);
            if (k == limit) break;
        }
        platform::print_line();
        if (k == 1) {
            end_without_choice(state, typed);
            return;
        }
        const int c = typed_entry_number(platform::input_number("Select one "));
        if (c != 0) {
            choose(state, typed, c, k - 1);
            return;
        }
        if (atlas_pos >= state.atlas.atlas_count()) {
            end_without_choice(state, typed);
            return;
        }
        clear_panel(state.display);
    }
}
