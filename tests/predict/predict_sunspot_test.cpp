// skyhop-predict without --ssn or --flux: the real program run from a scratch folder holding its own
// SUNSPOT.TBL (the current folder is searched first). The month of --date is read from the table
// and the header and the JSON say so; outside the table the defaults' number is used, and said; a
// damaged table is refused unless the number is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "../fixtures/program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string PROGRAM = std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict";
const std::string SHIPPED_DEFAULTS = std::string(SKYHOP_SOURCE_DIR) + "/data/SKYHOP.DEF";
const std::string MOMENT = "--home 40,-75 --dx 51.5,0 --date 06-15 --utc 14:00 ";

fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("skyhop_predict_sunspot_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A table of one month in every year around today, so that whichever year is nearest the month is
// in it: June 123.4 observed, or the months given.
std::string every_year(const std::string& month, const std::string& r12, const std::string& kind) {
    std::string text = "# a test table\n";
    for (int year = 1990; year <= 2199; ++year)
        text += std::to_string(year) + " " + month + " " + r12 + " " + kind + "\n";
    return text;
}

ProgramRun run_in(const fs::path& dir, const std::string& arguments) {
    return run_command("cd '" + dir.string() + "' && '" + PROGRAM + "' " + arguments, (dir / "stderr.txt").string());
}

std::string header_of(const std::string& out) {
    const std::size_t first = out.find('\n');
    return first == std::string::npos ? "" : out.substr(first + 1, out.find('\n', first + 1) - first - 1);
}

TEST(PredictSunspots, WithoutSsnTheTablesMonthAndTheOutputsSaySo) {
    const fs::path dir = scratch("table");
    write(dir / "SUNSPOT.TBL", every_year("06", "123.4", "observed"));
    const ProgramRun table = run_in(dir, MOMENT);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err, "");
    const std::string header = header_of(table.out);
    EXPECT_NE(header.find("  SSN 123.4 (table 2"), std::string::npos) << header;
    EXPECT_NE(header.find("-06 observed)  "), std::string::npos) << header;

    const ProgramRun json = run_in(dir, MOMENT + "--format json");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"ssn\": 123.4000, \"ssn_source\": \"table\", \"ssn_month\": \"2"), std::string::npos)
        << json.out.substr(0, 400);
    EXPECT_NE(json.out.find("\"ssn_kind\": \"observed\""), std::string::npos);

    // A batch line without ssn reads it too; one with ssn keeps its own.
    write(dir / "lines.jsonl",
          "{\"id\": \"a\", \"home\": \"40,-75\", \"dx\": \"51.5,0\", \"date\": \"06-15\", \"utc\": \"14:00\"}\n"
          "{\"id\": \"b\", \"home\": \"40,-75\", \"dx\": \"51.5,0\", \"date\": \"06-15\", \"utc\": \"14:00\", \"ssn\": "
          "50}\n");
    const ProgramRun batch = run_in(dir, "--batch lines.jsonl --format json");
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::string second = batch.out.substr(batch.out.find("{\"id\": \"b\""));
    EXPECT_NE(batch.out.find("\"ssn\": 123.4000, \"ssn_source\": \"table\""), std::string::npos) << batch.out;
    EXPECT_NE(second.find("\"ssn\": 50.0000, \"ssn_source\": \"option\""), std::string::npos) << second;

    // Given, the number is the option's, the table unread, and the header as it always was.
    for (const char* given : {"--ssn 50", "--flux 100"}) {
        const ProgramRun option = run_in(dir, MOMENT + std::string(given));
        ASSERT_EQ(option.status, 0) << option.err;
        const std::string shown = std::string(given) == "--ssn 50" ? "50.0" : "46.7";
        EXPECT_NE(header_of(option.out).find("  SSN " + shown + "  MAXIMUF"), std::string::npos)
            << given << ": " << header_of(option.out);
    }
}

// A solar flux below about 67 gives a sunspot number below zero, and the prediction takes it as
// it is: --flux 60 is SSN -7.14, whose MINIMUF MUF lies below that of SSN 0.
TEST(PredictSunspots, AFluxBelowSixtySevenGivesANegativeNumberThatIsKept) {
    const fs::path dir = scratch("negative");
    const struct {
        std::string flags;
        std::string ssn_json;
        std::string header;
        std::string csv_row;
    } cases[] = {
        {"--flux 60", "\"ssn\": -7.1400, ", "  SSN -7.1  MINIMUF 3.5, all hops  ",
         "14.0000,9.0000,14.0000,2,16.5489,10.9855,9.0821,4.1419,14.2000,-7.2839,-7.2839,-1.1641,24.7197,-8.3411,1\n"},
        {"--ssn 0", "\"ssn\": 0.0000, ", "  SSN 0.0  MINIMUF 3.5, all hops  ",
         "14.0000,9.0000,14.0000,2,17.0355,11.3381,9.1871,4.2745,14.2000,-7.0195,-7.0195,-1.1462,25.2638,-8.3446,1\n"},
        {"--flux 0", "\"ssn\": -103.7800, ", "  SSN -103.8  MINIMUF 3.5, all hops  ",
         "14.0000,9.0000,14.0000,3,7.4149,6.7656,7.6630,8.7325,14.2000,-1.2217,-1.2217,-2.2303,18.9421,8.4393,0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::string flags = MOMENT + c.flags + " --method 2 --all-sea ";
        const ProgramRun table = run_in(dir, flags);
        ASSERT_EQ(table.status, 0) << table.err;
        EXPECT_NE(header_of(table.out).find(c.header), std::string::npos) << header_of(table.out);
        const ProgramRun json = run_in(dir, flags + "--format json");
        ASSERT_EQ(json.status, 0) << json.err;
        EXPECT_NE(json.out.find(c.ssn_json), std::string::npos) << json.out.substr(0, 400);
        const ProgramRun csv = run_in(dir, flags + "--format csv");
        ASSERT_EQ(csv.status, 0) << csv.err;
        EXPECT_NE(csv.out.find("\n" + c.csv_row), std::string::npos) << csv.out;
    }
}

TEST(PredictSunspots, OutsideTheTableTheDefaultsNumberAndTheHeaderSaysWhose) {
    const fs::path dir = scratch("outside");
    write(dir / "SUNSPOT.TBL", every_year("07", "50.0", "predicted"));  // no June in any year
    const struct {
        std::string flags;
        std::string says;
    } cases[] = {
        {"", "  SSN 100.0 (built-in)  "},
        {"--defaults '" + SHIPPED_DEFAULTS + "' ", "  SSN 100.0 (SKYHOP.DEF)  "},
    };
    for (const auto& c : cases) {
        const ProgramRun run = run_in(dir, MOMENT + c.flags);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(header_of(run.out).find(c.says), std::string::npos) << c.flags << ": " << header_of(run.out);
    }
    const ProgramRun json = run_in(dir, MOMENT + "--format json");
    EXPECT_NE(json.out.find("\"ssn\": 100.0000, \"ssn_source\": \"built-in\", \"method\""), std::string::npos)
        << json.out.substr(0, 400);
}

TEST(PredictSunspots, ADamagedTableIsRefusedUnlessTheNumberIsGiven) {
    const fs::path dir = scratch("damaged");
    write(dir / "SUNSPOT.TBL", "2026 05 110.0 predicted\n2026 06 10");
    const ProgramRun refused = run_in(dir, MOMENT);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "skyhop-predict: SUNSPOT.TBL: line 2: expected \"YYYY MM R12 observed|predicted\", got \"2026 06 10\" "
              "(give --ssn N, or mend or remove the file)\n");
    const ProgramRun given = run_in(dir, MOMENT + "--ssn 80");
    EXPECT_EQ(given.status, 0) << given.err;
}

}  // namespace
