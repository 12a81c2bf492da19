// skyhop-predict --area against its recorded output: the 1-degree map on three bands as CSV and
// JSON (with the bands' reliability) and as the MUF and band PNG maps, on one thread and on
// several, each held to the SHA-256 of the output recorded from the build before the output was
// made in parallel (the texts are megabytes). SKYHOP_RECORD_AREA_FIXTURES=1 writes the digests
// anew (a deliberate change of the figures only).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/sha256.h"
#include "predict/predict_cli.h"

namespace {

const std::string DIGESTS = std::string(SKYHOP_SOURCE_DIR) + "/tests/fixtures/area-digests.txt";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The source folder in an output (the JSON names the sea mask's path) as a fixed word.
std::string portable(std::string text) {
    const std::string dir = SKYHOP_SOURCE_DIR;
    for (std::size_t at = 0; (at = text.find(dir, at)) != std::string::npos;) text.replace(at, dir.size(), "@SOURCE@");
    return text;
}

struct AreaCase {
    const char* name;
    std::vector<std::string> flags;
    bool png;
};

// The digest of one run's output (the picture's bytes for a PNG case).
std::string digest_of(const AreaCase& c, const std::string& threads) {
    const std::string png =
        (std::filesystem::temp_directory_path() / ("skyhop_area_fixture_" + std::to_string(getpid()) + ".png"))
            .string();
    std::vector<std::string> args = {"--home",     "40,-75",
                                     "--date",     "06-15",
                                     "--local",    "14:00",
                                     "--ssn",      "100",
                                     "--method",   "1",
                                     "--sea-mask", std::string(SKYHOP_SOURCE_DIR) + "/data/SEA-MAP.DAT",
                                     "--band",     "7.1,10,H,0,10,H,0",
                                     "--band",     "14.2,10,V,2,10,H,0",
                                     "--band",     "28.5,10,H,0,10,H,0",
                                     "--area",     "--threads",
                                     threads};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    if (c.png) args.insert(args.end(), {"--png", png});
    std::ostringstream out, err;
    const int status = predict_main(args, out, err);
    EXPECT_EQ(status, 0) << err.str();
    std::string bytes = c.png ? read_file(png) : portable(out.str());
    std::filesystem::remove(png);
    return sha256_hex(bytes);
}

TEST(AreaFixture, OutputsAreTheRecordedOnes) {
    const AreaCase cases[] = {
        {"csv", {"--format", "csv", "--mode", "ssb"}, false},
        {"json", {"--format", "json", "--mode", "ft8"}, false},
        {"csv-2deg", {"--format", "csv", "--step", "2.5"}, false},
        {"png-muf", {}, true},
        {"png-band", {"--band", "14.2", "--mode", "cw"}, true},
    };
    const char* record = std::getenv("SKYHOP_RECORD_AREA_FIXTURES");
    std::map<std::string, std::string> recorded;
    std::istringstream lines(read_file(DIGESTS));
    for (std::string digest, name; lines >> digest >> name;) recorded[name] = digest;
    std::string written;
    for (const AreaCase& c : cases) {
        const std::string one = digest_of(c, "1");
        written += one + "  " + c.name + '\n';
        if (record == nullptr || std::string(record) != "1") {
            EXPECT_EQ(one, recorded[c.name]) << c.name << " on one thread";
        }
        EXPECT_EQ(digest_of(c, "7"), one) << c.name << " on seven threads";
    }
    if (record != nullptr && std::string(record) == "1") std::ofstream(DIGESTS, std::ios::binary) << written;
}

}  // namespace
