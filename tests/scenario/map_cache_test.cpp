// The map cache across runs: a home edited by hand in SKYHOP.DEF is not shown with the old map.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> DATA = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL"};
// Credits key, accept the option screen, snapshot the map; Enter then repeats the last action.
const std::string START = "xx{SNAP map}\n{SNAP enter}";

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(Scenario, HandEditedHomeRebuildsTheCacheAsAMissingOneWould) {
    const fs::path dir = scenario::make_workdir("hand-edited-home");
    scenario::copy_shipped(dir, DATA);
    ASSERT_EQ(scenario::run_skyhop(dir, START).status, 0);
    ASSERT_TRUE(fs::exists(dir / "SKYHOP.STM"));

    // 75 W becomes 10 E with an editor; nothing on the option screen is changed.
    std::string defaults = scenario::read_file(dir / "SKYHOP.DEF");
    const std::size_t at = defaults.find("-75 ");
    ASSERT_NE(at, std::string::npos) << defaults;
    defaults.replace(at, 4, " 10 ");
    scenario::write_file(dir / "SKYHOP.DEF", defaults);
    const scenario::Run edited = scenario::run_skyhop(dir, START);
    ASSERT_EQ(edited.status, 0) << edited.stderr_text;
    // Rebuilt, as at a start without the cache: the record counter is on the screen and Enter
    // starts the prefix lookup.
    EXPECT_TRUE(contains(edited.row("map", 1), "RECORD")) << edited.snapshot("map");
    EXPECT_TRUE(contains(edited.row("enter", 5) + edited.row("enter", 6), "Enter DX Prefix?"))
        << edited.snapshot("enter");

    const fs::path fresh = scenario::make_workdir("hand-edited-home-fresh");
    scenario::copy_shipped(fresh, DATA);
    scenario::write_file(fresh / "SKYHOP.DEF", defaults);
    ASSERT_EQ(scenario::run_skyhop(fresh, START).status, 0);
    EXPECT_EQ(scenario::read_file(dir / "map.png"), scenario::read_file(fresh / "map.png"));
}

}  // namespace
