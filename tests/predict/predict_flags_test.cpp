// skyhop-predict's refusals word for word: scripts match these lines, so each flag's own message
// and each fault of the command line itself (a missing or stray value, an unknown or repeated flag)
// is pinned here, one row a message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../fixtures/text_split.h"
#include "predict/predict_cli.h"

namespace {

const std::string BASE = "--home 40,-75 --dx 51.5,0 --date 06-15 ";

TEST(PredictFlags, EachRefusalWordForWord) {
    struct Case {
        std::string line;
        const char* error;
    };
    const Case cases[] = {
        // The command line itself.
        {BASE + "--frobnicate", "--frobnicate: unknown argument (see --help)"},
        {"--help --frobnicate", "--frobnicate: unknown argument (see --help)"},  // --help does not stop the parse
        {BASE + "-h=1", "-h=1: unknown argument (see --help)"},
        {BASE + "--", "--: unknown argument (see --help)"},
        {BASE + "--=3", "--: takes no value"},
        {BASE + "--frob=1", "--frob: takes no value"},
        {BASE + "--help=1", "--help: takes no value"},
        {BASE + "--all-sea=1", "--all-sea: takes no value"},
        {BASE + "--local=14:00 --utc", "--utc: needs a value"},
        {BASE + "--band", "--band: needs a value"},
        {BASE + "--date=06-16", "--date: given twice"},
        {BASE + "--flux 150 --flux 100", "--flux: given twice"},
        {BASE + "--method 1 --method 1", "--method: given twice"},
        {"--home 40,-75 --date 06-15", "--dx: missing"},
        // Without --date the date is the clock's; a word other than "today" is no date.
        {"--home 40,-75 --dx 51.5,0 --date tomorrow", "--date: expected MM-DD, got \"tomorrow\""},
        {"--dx 51.5,0 --date 06-15", "--home: missing (or give --defaults FILE)"},
        // Each flag's value.
        {"--home= --dx 0,0 --date 1-1", "--home: not a position or Maidenhead locator: \"\""},
        {"--home 0x28,0 --dx 0,0 --date 1-1", "--home: not a position LAT,LON: \"0x28,0\""},
        {"--home 91,0 --dx 0,0 --date 1-1", "--home: latitude 91 outside -90..90"},
        {"--home 0,181 --dx 0,0 --date 1-1", "--home: longitude 181 outside -180..180"},
        {"--home 0,0 --dx 0,0 --date 123-1", "--date: expected MM-DD, got \"123-1\""},
        {"--home 0,0 --dx 0,0 --date 0-0", "--date: month 0 outside 1..12"},
        {"--home 0,0 --dx 0,0 --date 1-00", "--date: no day 0 in month 1"},
        {"--home 0,0 --dx 0,0 --date 02-30", "--date: no day 30 in month 2"},
        {BASE + "--local 25:00", "--local: expected HH:MM from 00:00 to 24:00, got \"25:00\""},
        {BASE + "--local 14:00 --local 15:00", "--local: give one of --local and --utc, once"},
        {BASE + "--utc 14:00 --local 15:00", "--local: give one of --local and --utc, once"},
        {BASE + "--flux 150 --ssn 100", "--ssn: give one of --ssn and --flux"},
        {BASE + "--ssn 0x28", "--ssn: sunspot number must be 0 to 300"},
        {BASE + "--flux 351", "--flux: solar flux must be 0 to 350"},
        {BASE + "--method 01", "--method: must be 1, 2, 3, -1, -2 or -3"},
        {BASE + "--power 1e", "--power: power must be 0 to 10000 W"},
        {BASE + "--min-elev 90", "--min-elev: minimum elevation must be 0 to 60 degrees"},
        {BASE + "--band 14.2,10,H,0,10,H",
         "--band: expected FREQ,HOME_HT_M,HOME_POL,HOME_GAIN,DX_HT_M,DX_POL,DX_GAIN, got \"14.2,10,H,0,10,H\""},
        {BASE + "--band 0.5,10,H,0,10,H,0", "--band: frequency must be 1 to 100 MHz, got \"0.5,10,H,0,10,H,0\""},
        {BASE + "--band 14.2,101,H,0,10,H,0",
         "--band: antenna heights must be 0 to 100 m, got \"14.2,101,H,0,10,H,0\""},
        {BASE + "--band 14.2,10,X,0,10,H,0", "--band: polarization must be H or V, got \"14.2,10,X,0,10,H,0\""},
        {BASE + "--band 14.2,10,H,101,10,H,0",
         "--band: gains must be numbers of dBi, -100 to 100, got \"14.2,10,H,101,10,H,0\""},
        {BASE + "--defaults=", "--defaults: needs a file name"},
        {BASE + "--sea-mask=", "--sea-mask: needs a file name"},
        {BASE + "--sea-mask a --sea-mask b", "--sea-mask: give one of --sea-mask, --all-sea and --all-land"},
        {BASE + "--all-land --all-land", "--all-land: give one of --sea-mask, --all-sea and --all-land"},
        {BASE + "--format xml", "--format: must be table, csv or json"},
        // The download is a run of its own.
        {"--get-ccir " + BASE, "--get-ccir: a download alone, not with --home"},
        {"--get-ccir-from http://127.0.0.1:8000/ --all-sea", "--get-ccir: a download alone, not with --all-sea"},
        {"--get-ccir-from", "--get-ccir-from: needs a value"},
        {"--get-ccir-from ftp://mirror/ccir",
         "--get-ccir-from: only http:// and https:// addresses, not \"ftp://mirror/ccir\""},
        {"--get-ccir-from http:// --get-ccir", "--get-ccir-from: no host in \"http://\""},
    };
    for (const Case& c : cases) {
        PredictOptions options;
        std::string error;
        EXPECT_FALSE(parse_predict_args(words(c.line), options, error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

// A parse starts from the defaults whatever the options held: a second parse into the same
// options does not take the first one's --utc or --all-sea for a second use.
TEST(PredictFlags, EachParseStartsFromTheDefaults) {
    PredictOptions o;
    std::string error;
    ASSERT_TRUE(parse_predict_args(words(BASE + "--utc 10:00 --all-sea --ssn 50 --band 7,10,H,0,10,H,0"), o, error))
        << error;
    ASSERT_TRUE(parse_predict_args(words(BASE + "--local 11:00 --all-land --flux 80"), o, error)) << error;
    EXPECT_EQ(o.time_mode, TimeMode::LOCAL);
    EXPECT_EQ(o.sea_mode, SeaMode::ALL_LAND);
    EXPECT_FALSE(o.ssn_set);
    EXPECT_TRUE(o.bands.empty());
}

}  // namespace
