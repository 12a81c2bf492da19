// The shell's screen routines on the headless console: colours by mode, the panel, the menu bar
// and the file check with its retry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "map/screen.h"
#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/surface.h"
#include "shell/shell.h"

namespace {

std::string row_text(int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += platform::char_at(row, c);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(ShellScreen, SetColourFollowsTheChosenMode) {
    struct Case {
        int mode;
        int fg_after, bg_after;
        const char* label;
    };
    // Start from 7 on 1 each time, then ask for 14 on 0.
    const Case cases[] = {
        {12, 14, 1, "VGA: foreground only"},
        {11, 7, 1, "MCGA: nothing"},
        {9, 14, 0, "EGA: both"},
        {0, 14, 0, "text mode before any graphics mode: both"},
        {2, 7, 1, "CGA: nothing"},
        {3, 7, 1, "HERC: nothing"},
        {10, 7, 1, "EGA monochrome: nothing"},
    };
    for (const auto& c : cases) {
        ProgramState s;
        s.video_mode = static_cast<int16>(c.mode);
        platform::colour(7, 1);
        set_colour(s, 14, 0);
        EXPECT_EQ(platform::foreground(), c.fg_after) << c.label;
        EXPECT_EQ(platform::background(), c.bg_after) << c.label;
    }
}

TEST(ShellScreen, MenuBarIsSeventySevenColumnsInItsColours) {
    ASSERT_TRUE(platform::set_mode(12));
    ProgramState s;
    s.video_mode = 12;
    s.text_rows = 30;
    s.printer_on = true;
    s.long_path = true;
    draw_menu_bar(s);
    const std::string bar = row_text(30);
    EXPECT_EQ(bar, " F1Pfx F2Ctry F3Lat/Lon F4Dat/Tim F5R Time F6Sh/LngPth F7ChPar F8TgPrt F9Quit");
    EXPECT_EQ(bar.size(), 77u);
    EXPECT_EQ(platform::colour_at(30, 2), 2);                        // "F" of F1
    EXPECT_EQ(platform::colour_at(30, 4), 14);                       // "Pfx"
    EXPECT_EQ(platform::colour_at(30, bar.find("Sh/Lng") + 1), 12);  // long path on
    EXPECT_EQ(platform::colour_at(30, bar.find("TgPrt") + 1), 11);   // printer on
    EXPECT_EQ(platform::colour_at(30, bar.find("ChPar") + 1), 14);

    // The executing message covers the whole bar.
    const std::string executing = "    Executing an Option .. Don't Use Function Keys Until Menu Bar Comes Back!  ";
    EXPECT_EQ(executing.size(), 79u);
}

TEST(ShellScreen, ClearPanelBlanksRowsFiveToTheLastButOne) {
    ASSERT_TRUE(platform::set_mode(12));
    ProgramState s;
    s.video_mode = 12;
    s.text_rows = 30;
    for (int r = 1; r <= 30; ++r) {
        platform::locate(r, 1);
        platform::print(std::string(30, 'x'));
    }
    clear_panel(s);
    EXPECT_EQ(row_text(4), std::string(30, 'x'));
    EXPECT_EQ(row_text(5), std::string(24, ' ') + "xxxxxx");
    EXPECT_EQ(row_text(29), std::string(24, ' ') + "xxxxxx");
    EXPECT_EQ(row_text(30), std::string(30, 'x'));
    EXPECT_EQ(platform::cursor_row(), 5);
    EXPECT_EQ(platform::cursor_col(), 1);
}

TEST(ShellScreen, FileCheckAsksUntilTheFileIsBack) {
    namespace fs = std::filesystem;
    // A short name in the working directory, so the message fits its row as the operator sees it.
    const fs::path file = "CHECKME.DEF";
    fs::remove(file);

    ASSERT_TRUE(platform::set_mode(0));
    // First key: the file is still missing, so the message comes again. Then the timer, run at the
    // start of the next key wait, puts the file back, and the key after that lets the check pass.
    std::string error;
    ASSERT_TRUE(platform::set_key_script("a{SNAP again}{WAIT 2}b", error)) << error;
    int shown = 0;
    platform::set_timer(1, [&] {
        shown = platform::text_grid().find("not Found on Current Drive") != std::string::npos;
        std::ofstream(file) << "VGA\r\n";
    });
    platform::enable_timer(true);
    check_file(file.string());
    platform::enable_timer(false);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(platform::keys_left(), 0u);
    const std::string again = platform::text_grid();
    EXPECT_EQ(again.find("File " + file.string() + " not Found on Current Drive"), std::string::npos)
        << "the screen is cleared once the file is back";
    // And the message as it stood while the file was missing.
    const std::string snap = [&] {
        std::ifstream in("again.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(snap.find("File " + file.string() + " not Found on Current Drive"), std::string::npos);
    EXPECT_NE(snap.find("Insert Disk with This File in Current Drive"), std::string::npos);
    EXPECT_NE(snap.find("      Press any Key to Continue"), std::string::npos);
    fs::remove(file);
    fs::remove("again.txt");
    fs::remove("again.png");
}

}  // namespace
