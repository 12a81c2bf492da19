// Atlas records placed off the globe are left out with a note naming file and line; the records
// around them load as usual.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "atlas/atlas.h"

namespace {

// Keeps the filled tables and the notes of the same load together, so a test can check that what
// was reported missing is what the tables lack.
struct Loaded {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    std::string notes;  // what went to stderr
};

// The flag picks the reader and with it the table to be filled: ranges for PREFIX.ATL, atlas
// records for SKYHOP.ATL.
Loaded load(const std::string& text, bool ranges) {
    Loaded out;
    platform::SeqReader file;
    platform::seq_from_text(file, text);
    // Capturing starts just before the read and ends right after it, so the notes hold the output
    // of this load alone. GoogleTest allows one stderr capture at a time, so each start needs its
    // matching GetCapturedStderr.
    testing::internal::CaptureStderr();
    if (ranges) {
        read_range_records(file, *out.state);
    } else {
        read_atlas_records(file, *out.state);
    }
    out.notes = testing::internal::GetCapturedStderr();
    return out;
}

TEST(OffGlobeRecords, AreSkippedWithTheirFileAndLine) {
    struct Case {
        const char* label;
        std::string text;
        int count;
        const char* notes;
    };
    const Case cases[] = {
        {"latitude 1e38", "K,37.6,91.87,USA\r\nXX,1e38,10,Nowhere\r\nJA,36.4,-138.38,Japan\r\n", 2,
         "skyhop: SKYHOP.ATL line 2: latitude 1e+38, longitude 10 is off the globe; the record is skipped\n"},
        {"just past the poles and the date line",
         "A,90.01,0,North\nB,-90.5,0,South\nC,0,180.5,East\nD,0,-181,West\nE,90,-180,Corner\n", 1,
         "skyhop: SKYHOP.ATL line 1: latitude 90.01, longitude 0 is off the globe; the record is skipped\n"
         "skyhop: SKYHOP.ATL line 2: latitude -90.5, longitude 0 is off the globe; the record is skipped\n"
         "skyhop: SKYHOP.ATL line 3: latitude 0, longitude 180.5 is off the globe; the record is skipped\n"
         "skyhop: SKYHOP.ATL line 4: latitude 0, longitude -181 is off the globe; the record is skipped\n"},
        // The line is the one the record starts on, after blank lines and with records sharing one.
        {"records spread over lines",
         "K,37.6,91.87,USA\n\n\nXX\n-1e30\n5,Below,JA,36.4,-138.38,Japan\r\rYY,1,999,Far\n", 2,
         "skyhop: SKYHOP.ATL line 4: latitude -1e+30, longitude 5 is off the globe; the record is skipped\n"
         "skyhop: SKYHOP.ATL line 8: latitude 1, longitude 999 is off the globe; the record is skipped\n"},
        {"every record off the globe", "XX,100,0,A\nYY,100,0,B\n", 0,
         "skyhop: SKYHOP.ATL line 1: latitude 100, longitude 0 is off the globe; the record is skipped\n"
         "skyhop: SKYHOP.ATL line 2: latitude 100, longitude 0 is off the globe; the record is skipped\n"},
    };
    for (const auto& c : cases) {
        const Loaded got = load(c.text, false);
        EXPECT_EQ(got.state->atlas_count(), c.count) << c.label;
        // The whole text is compared, so the order of the notes, their number format and the
        // absence of further output are checked too.
        EXPECT_EQ(got.notes, c.notes) << c.label;
    }
}

TEST(OffGlobeRecords, LeaveNoGapInTheTables) {
    const Loaded atlas = load("K,37.6,91.87,USA\r\nXX,1e38,10,Nowhere\r\nJA,36.4,-138.38,Japan\r\n", false);
    ASSERT_EQ(atlas.state->atlas_count(), 2);
    // JA is the third record of the text but takes place 2, directly after K, since the lookups
    // number entries without holes.
    EXPECT_EQ(atlas.state->record(2).prefix, "JA");
    EXPECT_FLOAT_EQ(atlas.state->record(2).lat, 36.4f);

    // The bad value is a longitude this time, and the note must name PREFIX.ATL, although the text
    // came from memory.
    const Loaded ranges =
        load("AA--AL,37.6,91.87,United States\r\nDA--DR,51,1e38,Germany\r\nJA--JS,36.4,-138.38,Japan\r\n", true);
    ASSERT_EQ(ranges.state->range_count(), 2);
    EXPECT_EQ(ranges.state->range(2).low, "JA");
    EXPECT_EQ(ranges.state->range(2).name, "Japan");
    EXPECT_EQ(ranges.notes,
              "skyhop: PREFIX.ATL line 2: latitude 51, longitude 1e+38 is off the globe; the record is skipped\n");
}

// Skipped records do not take places in the table: 500 good records still load after bad ones.
TEST(OffGlobeRecords, DoNotCountTowardsTheFiveHundred) {
    std::string text = "XX,91,0,Bad\n";
    // One bad record and 501 good ones: if the bad one used up a place, the last entry would be
    // P499 instead of P500. The 501st good record shows that the limit of 500 still holds.
    for (int n = 1; n <= 501; ++n) text += "P" + std::to_string(n) + ",1,2,Place\n";
    const Loaded got = load(text, false);
    EXPECT_EQ(got.state->atlas_count(), 500);
    EXPECT_EQ(got.state->record(500).prefix, "P500");
}

}  // namespace
