// Found by fuzz_defaults: a hand-edited SKYHOP.DEF whose polarization text holds a quote (or a
// comma inside a quoted text) loaded, but the file the option screen then saved read back with
// the band table shifted and bands lost, since texts were written as they stood.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "config/config.h"

namespace {

std::string temp_file(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

TEST(RegressDefaults, SavedFileKeepsTheBandsWhateverTheirTexts) {
    struct Case {
        const char* label;
        std::string home_pol_item;
    };
    const Case cases[] = {
        // The fuzzer's input: control bytes first, so the quote is inside the text.
        {"quote inside the text", std::string("\0\0  \"   \x01\0r", 11)},
        {"quoted text with a comma", "\"H,V\""},
        {"plain", "Hor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = std::string("VGA\r\n 40 -75 100 20\r\n") + " 14.2 , 10 , " + c.home_pol_item +
                                 ", 2.1\r\n 14.2 , 10 , Ver, 0\r\n 7.1 , 10 , Hor, 0\r\n 7.1 , 10 , Hor, 0\r\n";
        ProgramState loaded;
        ASSERT_TRUE(read_defaults_file(temp_file("skyhop_regress_def", text), loaded));
        ASSERT_EQ(loaded.band_count, 2);
        ProgramState again;
        const std::string saved = temp_file("skyhop_regress_def_saved", defaults_text(loaded));
        ASSERT_TRUE(read_defaults_file(saved, again));
        EXPECT_EQ(again.band_count, 2);
        // As loaded, less the quotes the file cannot keep and the leading blanks reading skips.
        std::string kept = loaded.bands[1].home_pol;
        std::erase(kept, '"');
        kept.erase(0, kept.find_first_not_of(' '));
        EXPECT_EQ(again.bands[1].home_pol, kept);
        EXPECT_EQ(again.bands[1].dx_pol, "Ver");
        EXPECT_FLOAT_EQ(again.bands[2].freq_mhz, 7.1f);
        std::filesystem::remove(saved);
    }
}

}  // namespace
