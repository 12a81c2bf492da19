// The records of a SKYHOP run, each with one owner (HACKING.md's table of owners): the built-in
// tables (start-up), the settings as read from and saved to SKYHOP.DEF (configuration), the
// display (video modes, map frame, map build), the map's screen images (map build and redraw),
// the moment of the prediction (date and time), the DX selection (lookups, position entry and the
// menu's choice of entry), the atlas (its loader), the last report (engine results, band results,
// the trace on the map) and the menu state (the shell). Code below the program takes the records
// it works on; `ProgramState`, the program's one instance, is all of them together. Longitudes are
// EAST positive unless a field says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/records.h"
#include "core/types.h"

constexpr int CANDIDATE_SLOTS = 30;
constexpr int ATLAS_CAPACITY = 500;
constexpr int IMAGE_WORDS = 32501;  // one cached map half: words 0 to 32 500

// A cached map half. The platform's capture writes it and its put reads it back; the first bytes
// record width, height and graphics mode so a put of a foreign image is detectable.
struct ImageBuffer {
    std::array<std::uint8_t, static_cast<std::size_t>(IMAGE_WORDS) * 2> bytes{};
};

struct MapWindow {
    real x_min = -180, x_max = 180, y_min = -90, y_max = 90;
};

// One band of the band table as the operator sets it; the engine's results for it are kept apart,
// in LastReport::band_results.
struct BandEntry {
    real freq_mhz = 0;
    real wavelength_m = 0;
    real home_height_m = 0, dx_height_m = 0;
    std::string home_pol, dx_pol;
    bool home_vertical = false, dx_vertical = false;
    real home_gain_dbi = 0, dx_gain_dbi = 0;
};

// Filled at start-up, never changed.
struct BuiltInTables {
    std::array<std::string, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 10> menu_labels{"",       "Pfx",       "Ctry",  "Lat/Lon", "Dat/Tim",
                                            "R Time", "Sh/LngPth", "ChPar", "TgPrt",   "Quit"};
    std::array<std::string, 7> graphics_types{"", "CGA", "EGA", "EGA-Monochrome", "VGA", "MCGA", "HERC"};
    int16 graphics_type_count = 6;
};

// Owner: the defaults file and the option screens.
struct CcirMaps;  // engine/ccir.h: the settings only hold the program's one copy

struct Settings {
    std::string graphics_type;
    real home_lat = 0;
    real home_lon = 0;  // east positive
    real sunspot_number = 0;
    real redraw_minutes = 20;
    real tx_power_w = 0;
    real min_elevation = 0;
    int16 method_code = 0;
    std::array<BandEntry, BAND_SLOTS + 1> bands{};  // slots 1..10
    int16 band_count = 0;
    // What the last load of SKYHOP.DEF found: one line for the option screen (empty when the file
    // read whole), and whether the save must leave the file as it is (it could not be read, or no
    // copy of its damaged form could be kept).
    std::string defaults_notice;
    bool defaults_keep_file = false;
    bool defaults_loaded = false;  // a load has run: an unreadable file then keeps the settings in force
    // The CCIR maps of method 3, read once by the program and shared read-only by every
    // prediction (and thread); null when they were not found. ccir_dir: the folder they came from.
    std::shared_ptr<const CcirMaps> ccir;
    std::string ccir_dir;
};

// Owner: the video modes, the map frame and the map build.
struct Display {
    int16 video_mode = 0;
    int16 text_rows = 25;
    int16 max_y = 0;
    int16 view_left = 0, view_right = 0, view_bottom = 0, view_top = 0;
    bool colour_display = false;
    std::array<int16, 8> colour_table{};
    std::array<std::uint8_t, 32> day_tile{};
    bool video_error = false;
    MapWindow map_window{};
    real lon_min = -180, lon_max = 180;
    bool map_rebuild_needed = false;
    bool map_cache_unsaved = false;  // the last build could not write its cache files
    // The configuration pass is on screen (text-mode option screens, the map build): the timed
    // redraw must not draw over it.
    bool configuration_pass_running = false;
};

// Owner: the map build and its cache (the halves) and the redraw (the shown map). Four screen
// images, 260 KB: kept out of Display, which the server and the pictures build for the map's colours.
struct MapImages {
    ImageBuffer map_half_west{}, map_half_east{};
    // The whole map viewport as the last redraw left it, before any trace: a report puts it back
    // to take the previous trace and its marks away.
    ImageBuffer shown_map_west{}, shown_map_east{};
};

// Owner: the date and time selection.
struct Moment {
    std::string date_text, time_text;
    int16 month_index = 0;
    real day_of_month = 1;
    real local_time_h = 0;
    std::string day_text, hour_text, minute_text;
};

// Owner: the lookups and the position entry (the candidate list and selection), and the menu
// choosing the entry it reports (report_selection and the DX station, by select_report_entry).
// Candidate list 1..30. The reports read it and never write it.
struct DxSelection {
    std::array<std::string, CANDIDATE_SLOTS + 1> cand_prefix{}, cand_name{};
    std::array<real, CANDIDATE_SLOTS + 1> cand_lat{}, cand_lon{};
    int16 selection = -1;
    int16 report_selection = 0;
    real dx_lat = 0, dx_lon = 0;  // east positive
};

// Candidate `entry` becomes the reported one and its position the DX station's. False, and nothing
// changed, for a number outside the list: only a filled candidate number reaches a report.
inline bool select_report_entry(DxSelection& dx, int entry) {
    if (entry < 1 || entry > CANDIDATE_SLOTS) return false;
    dx.dx_lat = dx.cand_lat[static_cast<std::size_t>(entry)];
    dx.dx_lon = dx.cand_lon[static_cast<std::size_t>(entry)];
    dx.report_selection = static_cast<int16>(entry);
    return true;
}

// Owner: the atlas loader (the program's start-up, skyhop-predict's station search, the server's
// and the library's loads). Longitudes WEST positive as in the files.
// One SKYHOP.ATL record: a prefix, its entity's name and position.
struct AtlasRecord {
    std::string prefix, name;
    real lat = 0, lon = 0;
};
// One PREFIX.ATL record: the range low..high of two-character series, its name and position.
struct RangeRecord {
    std::string low, high, name;
    real lat = 0, lon = 0;
};
// One ALIAS.ATL record: an alias prefix or an exact call ("=CALL"), its position (longitude west
// positive, as the file holds it) and its entity's name.
struct AliasRecord {
    std::string key, name;
    real lat = 0, lon = 0;
};

// The three files' records in file order: SKYHOP.ATL and PREFIX.ATL at most ATLAS_CAPACITY each.
// The lookups number the first two from 1, as the files' lines and the candidate list count:
// record(n) and range(n), n in 1..atlas_count() or 1..range_count().
struct Atlas {
    std::vector<AtlasRecord> records;
    std::vector<RangeRecord> ranges;
    // ALIAS.ATL, sorted by key for the whole-call lookups; empty where the file is absent.
    std::vector<AliasRecord> aliases;

    int atlas_count() const { return static_cast<int>(records.size()); }
    int range_count() const { return static_cast<int>(ranges.size()); }
    const AtlasRecord& record(int n) const { return records[static_cast<std::size_t>(n - 1)]; }
    const RangeRecord& range(int n) const { return ranges[static_cast<std::size_t>(n - 1)]; }
};

// Owner: the reports (the engine's results as the program keeps them, and the trace on the map).
struct LastReport {
    int16 hops = 0;
    real muf = 0, luf = 0, e_cutoff = 0, utc = 0, elevation = 0;
    std::array<BandResult, BAND_SLOTS + 1> band_results{};  // slots 1..10, beside bands
    // What the next prediction's trace shows of this one (the engine's carry, passed back in).
    EngineCarry engine_carry{};
    // The great-circle trace last drawn: points 1..101 (slot 0 unused).
    std::array<real, 102> path_lat{}, path_lon{};
    int16 path_point_count = 0;
    bool path_drawn = false;
};

// Owner: the menu loop.
struct MenuState {
    int16 menu_choice = 0;
    // True while the menu bar waits for a key: a timed redraw taken there reports the last
    // station again, one taken inside an action leaves the action's panel alone.
    bool menu_waiting = false;
    int16 current_entry = 0;
    bool long_path = false, printer_on = false, trace_on = false;
    // The coverage overlay (F11 on and off, off at start) and what it shows (F12): 0 the MUF, n the
    // band of row n of the band table.
    bool overlay_on = false;
    int16 overlay_subject = 0;
};

// The program's one state: every record above. A function that needs one record takes that record
// (a ProgramState converts to each of them); only the program's shell and the reports take the
// whole. The server and the library never build one.
struct ProgramState : BuiltInTables, Settings, Display, MapImages, Moment, DxSelection, Atlas, LastReport, MenuState {};
