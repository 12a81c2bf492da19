// The text grid, the key script, line input with "Redo from start", and the events' safe points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/start.h"
#include "platform/surface.h"

namespace {

using namespace platform;

std::string row_text(int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += char_at(row, c);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(set_key_script(text, error)) << error;
}

TEST(Console, GridWrapsScrollsAndZones) {
    ASSERT_TRUE(set_mode(12));
    EXPECT_EQ(text_rows(), 30);
    locate(3, 5);
    print("AB");
    EXPECT_EQ(row_text(3), "    AB");
    EXPECT_EQ(cursor_col(), 7);
    locate(4, 79);
    print("xyz");  // column 80 is the last; the third character wraps
    EXPECT_EQ(char_at(4, 80), 'y');
    EXPECT_EQ(char_at(5, 1), 'z');

    locate(6, 1);
    print_number(1);
    next_zone();
    print("X");
    next_zone();
    print_number(-2.5f);
    EXPECT_EQ(row_text(6), " 1            X             -2.5");
    locate(7, 72);
    next_zone();  // past the last zone: next line
    EXPECT_EQ(cursor_row(), 8);
    EXPECT_EQ(cursor_col(), 1);

    full_clear();
    locate(30, 1);
    print("bottom");
    print_line();  // a line end on the last row scrolls everything up one row
    EXPECT_EQ(row_text(29), "bottom");
    EXPECT_EQ(row_text(30), "");
    EXPECT_EQ(cursor_row(), 30);
}

TEST(Console, ColoursAndBlink) {
    ASSERT_TRUE(set_mode(0));
    colour(20, 14);
    print("W");
    EXPECT_EQ(colour_at(1, 1), 20);
    EXPECT_EQ(foreground(), 20);
    EXPECT_EQ(background(), 14);
    // The cell's pixels: glyph in colour 4 (blink kept in the grid), background 14.
    bool fg_seen = false, bg_seen = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            fg_seen |= pixel(x, y) == 4;
            bg_seen |= pixel(x, y) == 14;
        }
    EXPECT_TRUE(fg_seen && bg_seen);
}

TEST(Console, GlyphCellsFollowTheMode) {
    struct Case {
        int mode;
        int cell_height;
    };
    for (const Case c : {Case{12, 16}, Case{9, 14}, Case{2, 8}, Case{3, 14}}) {
        ASSERT_TRUE(set_mode(c.mode));
        colour(15, 0);
        locate(2, 3);
        print("H");
        int top = 1000, bottom = -1, left = 1000, right = -1;
        for (int y = 0; y < screen_height(); ++y)
            for (int x = 0; x < screen_width(); ++x)
                if (pixel(x, y) != 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(top, c.cell_height) << c.mode;
        EXPECT_LT(bottom, 2 * c.cell_height) << c.mode;
        EXPECT_GE(left, 16) << c.mode;
        EXPECT_LT(right, 24) << c.mode;
        EXPECT_GT(bottom - top, c.cell_height / 3) << c.mode;  // a real glyph, not a dot
    }
}

TEST(KeyScript, Parses) {
    std::vector<ScriptItem> items;
    std::string error;
    ASSERT_TRUE(parse_key_script("a{F1}{f10}{ENTER}{ESC}{BS}{{}\r\n{SNAP shot 1}{WAIT 2.5}", items, error)) << error;
    const int keys[] = {'a', KEY_F1, KEY_F10, KEY_ENTER, KEY_ESC, KEY_BACKSPACE, '{', '}', KEY_ENTER};
    ASSERT_EQ(items.size(), 11u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(items[i].kind, ScriptItem::KEY);
        EXPECT_EQ(items[i].key, keys[i]) << i;
    }
    EXPECT_EQ(items[9].kind, ScriptItem::SNAP);
    EXPECT_EQ(items[9].name, "shot 1");
    EXPECT_EQ(items[10].kind, ScriptItem::WAIT);
    EXPECT_DOUBLE_EQ(items[10].seconds, 2.5);

    struct Bad {
        const char* text;
        const char* message;
    };
    for (const Bad b : {Bad{"ab\n{F13}", "line 2: unknown {F13}"}, Bad{"{HOME}", "line 1: unknown {HOME}"},
                        Bad{"x\ny\n{WAIT soon}", "line 3: unknown {WAIT soon}"}, Bad{"{SNAP}", "unknown {SNAP}"},
                        Bad{"{F1", "line 1: unclosed {"}}) {
        EXPECT_FALSE(parse_key_script(b.text, items, error)) << b.text;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(LineInput, RedoFromStartAndEditing) {
    ASSERT_TRUE(set_mode(0));
    script("abc\n1,2\n13{BS}2\n");
    EXPECT_DOUBLE_EQ(input_number("Lat"), 12);
    EXPECT_EQ(row_text(1), "Lat? abc");
    EXPECT_EQ(row_text(2), "Redo from start");
    EXPECT_EQ(row_text(3), "Lat? 1,2");
    EXPECT_EQ(row_text(4), "Redo from start");
    EXPECT_EQ(row_text(5), "Lat? 12");
    EXPECT_EQ(cursor_row(), 6);

    script("junk{ESC}W1AW\n");
    EXPECT_EQ(input_text(""), "W1AW");
    EXPECT_EQ(row_text(6), "? W1AW");

    script("\n");
    EXPECT_DOUBLE_EQ(input_number(""), 0);
}

TEST(Events, FunctionKeysAndTimerAtSafePoints) {
    ASSERT_TRUE(set_mode(0));
    ASSERT_TRUE(set_clock("06-15-2024 12:00:00"));
    int fired = 0;
    set_timer(60, [&fired] { ++fired; });
    enable_timer(true);

    script("{F1}x{F2}");
    EXPECT_EQ(wait_key(), 'x');  // disabled: dropped
    enable_function_key(2, true);
    EXPECT_EQ(poll_key(), KEY_F1 + 1);
    enable_function_key(2, false);

    script("{WAIT 30}a{WAIT 40}b");
    EXPECT_EQ(poll_key(), 'a');
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(poll_key(), 'b');
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock_time(), "12:01:10");
    EXPECT_EQ(clock_date(), "06-15-2024");

    // Due in the middle of a typed line: not inside the input, at the next safe point.
    script("1{WAIT 60}2\nk");
    EXPECT_DOUBLE_EQ(input_number(""), 12);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(poll_key(), 'k');
    EXPECT_EQ(fired, 2);

    // A due moment while disabled is not remembered.
    enable_timer(false);
    script("{WAIT 100}a");
    EXPECT_EQ(poll_key(), 'a');
    enable_timer(true);
    script("b");
    EXPECT_EQ(poll_key(), 'b');
    EXPECT_EQ(fired, 2);
    enable_timer(false);

    // The clock rolls over midnight and the month.
    ASSERT_TRUE(set_clock("02-28-2024 23:59:30"));
    script("{WAIT 86400}z{WAIT 86400}y");
    EXPECT_EQ(wait_key(), 'z');
    EXPECT_EQ(clock_date(), "02-29-2024");
    EXPECT_EQ(wait_key(), 'y');
    EXPECT_EQ(clock_date(), "03-01-2024");
    EXPECT_EQ(clock_time(), "23:59:30");
    EXPECT_FALSE(set_clock("02-30-2024 10:00:00"));
    EXPECT_FALSE(set_clock("6-15-2024"));
}

TEST(Events, TimerOutsideItsRangeIsNotArmed) {
    ASSERT_TRUE(set_mode(0));
    for (int seconds : {0, -5, 86401}) {
        int fired = 0;
        set_timer(seconds, [&fired] { ++fired; });
        enable_timer(true);
        script("{WAIT 100000}a");
        EXPECT_EQ(poll_key(), 'a');
        EXPECT_EQ(fired, 0) << seconds;
    }
    int fired = 0;
    set_timer(86400, [&fired] { ++fired; });
    script("{WAIT 86400}a");
    EXPECT_EQ(poll_key(), 'a');
    EXPECT_EQ(fired, 1);
    enable_timer(false);
}

TEST(Events, RunTimeErrorNamesItself) {
    EXPECT_EXIT(fatal_error("Overflow"), testing::ExitedWithCode(1), "Run-time error: Overflow");
}

TEST(Events, ScriptUsedUpEndsAsQuit) {
    EXPECT_EXIT(
        {
            std::string error;
            set_key_script("", error);
            wait_key();
        },
        testing::ExitedWithCode(0), "");
}

TEST(Snapshot, WritesPaletteImageAndGrid) {
    const auto dir = std::filesystem::temp_directory_path() / "skyhop_snap_test";
    std::filesystem::create_directories(dir);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ASSERT_TRUE(set_mode(9));
    locate(2, 3);
    print("Hello  ");
    script("{SNAP screen}q");
    EXPECT_EQ(wait_key(), 'q');
    std::ifstream txt("screen.txt");
    std::stringstream ss;
    ss << txt.rdbuf();
    EXPECT_EQ(ss.str().substr(0, 10), "\n  Hello\n\n");
    std::ifstream png("screen.png", std::ios::binary);
    char head[26] = {};
    png.read(head, 26);
    EXPECT_EQ(std::string(head + 1, 3), "PNG");
    // IHDR: width 640, height 350, depth 8, colour type 3 (palette)
    EXPECT_EQ(static_cast<unsigned char>(head[18]) * 256 + static_cast<unsigned char>(head[19]), 640);
    EXPECT_EQ(static_cast<unsigned char>(head[22]) * 256 + static_cast<unsigned char>(head[23]), 350);
    EXPECT_EQ(head[24], 8);
    EXPECT_EQ(head[25], 3);
    // A snapshot that cannot be written is reported and the run goes on.
    std::filesystem::create_directories("bad.png");
    testing::internal::CaptureStderr();
    script("{SNAP bad}r");
    EXPECT_EQ(wait_key(), 'r');
    EXPECT_NE(testing::internal::GetCapturedStderr().find("snapshot bad.png"), std::string::npos);
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

}  // namespace
