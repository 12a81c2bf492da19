// The line printer: its file, the print width, pictures printed as the screen prints them, and
// whether printing since a mark was lost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"

namespace platform {

void printer_print(std::string_view text);  // no line end
void printer_print_line(std::string_view text = "");
void printer_print_using(std::string_view picture, const std::vector<PictureArg>& args, bool line_end = true);
void printer_tab(int column);            // new line first when already past it
void printer_set_width(int columns);     // 80 or 128; longer lines wrap
void printer_form_feed();                // character 12
void printer_print_number(float value);  // plain number form and one blank, no line end
const std::string& printer_file_name();
// Whether printing since a mark was lost (the file could not be opened or written), and why in a
// few words ("no folder", "disk full"): the report says so instead of "Printed to".
using PrinterMark = unsigned long;
PrinterMark printer_mark();
bool printer_failed_since(PrinterMark mark, std::string& why);

}  // namespace platform
