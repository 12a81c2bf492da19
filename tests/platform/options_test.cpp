// The command-line split both programs share: values after "=" or in the next argument, and the
// faults that end the list, over a table of command lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/options.h"

namespace {

using platform::OptionFault;

const platform::OptionRule TABLE[] = {
    {"--help"}, {"-h"}, {"--keys", true}, {"--date", true, true}, {"--band", true}, {"--long", false, true},
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Each option as flag[=value]#row, with !fault for the last one when it has one.
std::string listing(const std::vector<platform::Option>& options) {
    const char* FAULTS[] = {"", "!needs", "!takes-none", "!unknown", "!repeated"};
    std::string text;
    for (const platform::Option& o : options) {
        text += (text.empty() ? "" : " ") + o.flag + (o.value.empty() ? "" : "=" + o.value) + "#" +
                std::to_string(o.row) + FAULTS[static_cast<int>(o.fault)];
    }
    return text;
}

TEST(Options, SplitByTheTable) {
    struct Case {
        const char* line;
        const char* options;
    };
    const Case cases[] = {
        {"--keys a.txt --help -h", "--keys=a.txt#2 --help#0 -h#1"},
        {"--keys=a.txt --date=06-15", "--keys=a.txt#2 --date=06-15#3"},
        {"--keys=a=b", "--keys=a=b#2"},           // the first "=" splits
        {"--keys --help", "--keys=--help#2"},     // the next argument, whatever it is
        {"--keys= --help", "--keys#2 --help#0"},  // an empty value after "="
        {"--band 1 --band 2 --keys a --keys b", "--band=1#4 --band=2#4 --keys=a#2 --keys=b#2"},
        {"--help --help --long", "--help#0 --help#0 --long#5"},  // repeats allowed unless once-only
        {"--help --keys", "--help#0 --keys#2!needs"},
        {"--help=1 --keys a", "--help=1#0!takes-none"},  // the list ends at the fault
        {"--frob=1", "--frob=1#-1!takes-none"},
        {"--frob --help", "--frob#-1!unknown"},
        {"-h=1", "-h=1#-1!unknown"},  // only a "--" flag carries "="
        {"extra", "extra#-1!unknown"},
        {"--", "--#-1!unknown"},
        {"--date 06-15 --date 06-16", "--date=06-15#3 --date=06-16#3!repeated"},
        {"--long --long", "--long#5 --long#5!repeated"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(listing(platform::read_options(words(c.line), TABLE)), c.options) << c.line;
}

TEST(Options, KeepTheArgumentAsGiven) {
    const auto options = platform::read_options({"--keys=a.txt", "--keys", "b.txt"}, TABLE);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].text, "--keys=a.txt");
    EXPECT_EQ(options[1].text, "--keys");
    const auto empty = platform::read_options({""}, TABLE);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].fault, OptionFault::UNKNOWN);
}

}  // namespace
