// The command line of both programs: each argument a flag of the program's table, its value the
// next argument or the text after "=" ("--keys FILE", "--keys=FILE"). Pure, with no output: each
// program words its own messages and acts on the options in order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct OptionRule {
    std::string_view name;  // as typed: "--keys", "-h"
    bool takes_value = false;
    bool once = false;  // a second use is refused rather than the last one winning
};

enum class OptionFault {
    NONE,
    NEEDS_VALUE,     // a flag that takes a value ends the command line
    TAKES_NO_VALUE,  // "--flag=value" for a flag that takes none, or one not in the table
    UNKNOWN,         // not in the table
    REPEATED,        // a once-only flag given again
};

struct Option {
    std::string text;  // the argument as given: "--keys=a.txt"
    std::string flag;  // a "--" argument up to its first "=" ("--keys"), any other one whole
    std::string value;
    int row = -1;  // the table row of the flag; -1 when it is in none
    OptionFault fault = OptionFault::NONE;
};

// The options of args (the program name left out) in order. A fault ends the list: it is then the
// last option, with the flag it concerns. The faults of one argument are found in the order of
// OptionFault.
std::vector<Option> read_options(const std::vector<std::string>& args, std::span<const OptionRule> table);

// A fault in the words a program's message takes after the flag ("needs a value", ...); an unknown
// flag is said as `unknown` (each program words it its own way); NONE is "".
std::string option_fault_text(OptionFault fault, std::string_view unknown);

}  // namespace platform
