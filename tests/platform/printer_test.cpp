// The printer file: picture printing, tab to a column (a new line first when past it), the line
// width with wrap, and the form feed, as the day report's chart uses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/key_script.h"
#include "platform/printer.h"

namespace {

using namespace platform;

std::string printed(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(Printer, TabsWrapAndFormFeed) {
    const auto dir = std::filesystem::temp_directory_path() / "skyhop_printer_test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "SKYHOP.PRN";
    std::filesystem::remove(file);
    set_printer_file(file.string());
    EXPECT_EQ(printer_file_name(), file.string());

    printer_set_width(80);
    printer_print_using("T=###.# GMT=###.#", {18.67f, 0.0f});
    printer_tab(10);  // past column 10: a new line first
    printer_print_number(0);
    for (int col : {31, 32, 33}) {  // a chart row: MUF 14.2
        printer_tab(col);
        printer_print("-");
    }
    printer_tab(34);
    printer_print("*");
    printer_tab(34);  // the head is at 35 now: past it, so a new line first
    printer_print_line("x");
    printer_form_feed();
    printer_print_line(std::string(80, 'a'));  // exactly the width: one line
    printer_print_line(std::string(85, 'b'));  // longer: wraps
    printer_set_width(128);
    printer_print_line(std::string(100, 'c'));
    printer_print_line();

    const std::string out = printed(file);
    const std::string expected = std::string("T= 18.7 GMT=  0.0\n") + std::string(9, ' ') + " 0 " +
                                 std::string(18, ' ') + "---*\n" + std::string(33, ' ') + "x\n" + "\f" +
                                 std::string(80, 'a') + "\n" + std::string(80, 'b') + "\n" + std::string(5, 'b') +
                                 "\n" + std::string(100, 'c') + "\n\n";
    EXPECT_EQ(out, expected);

    // An unwritable printer file is reported and printing goes on.
    set_printer_file((dir / "no" / "such" / "dir.prn").string());
    testing::internal::CaptureStderr();
    printer_print_line("lost");
    printer_print_line("lost too");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write the printer file"), std::string::npos);
    EXPECT_EQ(err.find("cannot", err.find("cannot") + 1), std::string::npos);  // said once
    set_printer_file("SKYHOP.PRN");
    std::filesystem::remove_all(dir);
}

}  // namespace
