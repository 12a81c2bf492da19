// The sequential item reader on PREFIX.ATL contents, through the range loader: any bytes load
// without a fault, never past the 500 entries of the table, range texts of any length (the
// AA--AL form, shorter, empty) give their two ends, and the range match works on them.
// requires: atlas/records.cpp
#include <memory>

#include "atlas/atlas.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::SeqReader file;
    platform::seq_from_text(file, std::string(reinterpret_cast<const char*>(data), size));
    auto state = std::make_unique<ProgramState>();
    read_range_records(file, *state);
    if (state->range_count() < 0 || state->range_count() > ATLAS_CAPACITY) __builtin_trap();
    for (int i = 1; i <= state->range_count(); ++i) {
        if (state->range(i).low.size() > 2 || state->range(i).high.size() > 2) __builtin_trap();
        range_matches(state->range(i).low, state->range(i).high, state->range(1).low);
        range_matches(state->range(i).low, state->range(i).high, "DL1ABC");
    }
    return 0;
}
