// What one run of skyhop-predict reads before it predicts: the defaults file over the start
// settings, the flags over those, the sea mask (or one answer for the globe), and the files read
// only when a run needs them (the atlas for a call sign, SUNSPOT.TBL without --ssn or --flux, the
// CCIR maps for method 3). A run holds them in RunFiles; a batch holds one for all its lines, and
// each file is read once, by the first line that needs it, on whichever thread that line runs.
#pragma once

#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "atlas/atlas.h"
#include "core/state.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "platform/sunspot_file.h"
#include "predict/predict_cli.h"
#include "reports/ccir_load.h"

// Where the answer at each ground bounce comes from: the mask read (kept here: the lookup points
// at it) or one answer for the whole globe.
struct SeaChoice {
    std::string name;  // what the JSON calls it: the file read, "all-sea" or "all-land"
    bool from_mask = false;
    SeaMask mask;
    SeaLookup answer = ALL_LAND;  // when there is no mask
};
SeaLookup lookup_of(const SeaChoice& sea);

// A file read the first time a run asks for it, then shared as it was read (fault included).
template <typename Load>
class ReadOnce {
  public:
    template <typename Read>
    const Load& get(Read read) {
        std::call_once(once_, [&] { load_ = read(); });
        return load_;
    }

  private:
    std::once_flag once_;
    Load load_{};
};

struct RunFiles {
    Settings start;  // the start settings with the defaults file read over them
    SeaChoice sea;
    // SKYHOP.ATL and PREFIX.ATL, or what their reading wrote on err.
    struct AtlasRead {
        std::unique_ptr<Atlas> atlas;
        std::string fault;
    };
    ReadOnce<AtlasRead> atlas;
    ReadOnce<platform::SunspotLoad> sunspots;
    ReadOnce<std::shared_ptr<const CcirLoad>> ccir;
};

// A run's settings before the defaults file and the flags.
Settings start_settings();
// The start settings and the defaults file over them, then the sea mask, each a file the command
// line names or the data search finds. False with one line on err.
bool load_defaults(const std::string& path, Settings& state, std::ostream& err);
bool choose_sea(const PredictOptions& o, SeaChoice& sea, std::ostream& err);
// Flags given on the command line override the defaults file.
void apply_flags(const PredictOptions& o, Settings& state);
// The options' call signs placed from the atlas (read once). False with one line on err.
bool place_calls(PredictOptions& o, RunFiles& files, std::ostream& err);
// The sunspot number of a run that gives none (see sunspot_choice.h), from the files' table.
bool choose_sunspots(PredictOptions& o, Settings& state, RunFiles& files, std::ostream& err);
// The method's maps: without a method given (--method, the defaults file) the CCIR maps' method
// where they are found, else MAXIMUF as before; a method of 3 or -3 needs them. False with one
// line on err when it cannot have them.
bool choose_ccir(const PredictOptions& o, Settings& state, RunFiles& files, std::ostream& err);
// The engine's query for the settings in force, the path and the date; each row sets its moment.
PathQuery path_query(const Settings& s, const PredictOptions& o);

// "a, b, c": the folders a data search looked in.
std::string joined(const std::vector<std::string>& parts);
