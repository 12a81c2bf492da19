// The command-line split shared by skyhop and skyhop-predict.
#include "platform/options.h"

#include <set>

namespace platform {

namespace {

int row_of(std::string_view flag, std::span<const OptionRule> table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].name == flag) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::vector<Option> read_options(const std::vector<std::string>& args, std::span<const OptionRule> table) {
    std::vector<Option> options;
    std::set<int> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        Option& o = options.emplace_back();
        o.text = o.flag = args[i];
        // Only a "--" flag carries its value after "=": "-h=1" or "x=3" is no flag of any table.
        const std::size_t eq = o.flag.rfind("--", 0) == 0 ? o.flag.find('=') : std::string::npos;
        const bool inline_value = eq != std::string::npos;
        if (inline_value) {
            o.value = o.flag.substr(eq + 1);
            o.flag.resize(eq);
        }
        o.row = row_of(o.flag, table);
        const OptionRule* rule = o.row < 0 ? nullptr : &table[static_cast<std::size_t>(o.row)];
        const bool takes_value = rule != nullptr && rule->takes_value;
        if (takes_value && !inline_value) {
            if (i + 1 < args.size())
                o.value = args[++i];
            else
                o.fault = OptionFault::NEEDS_VALUE;
        } else if (!takes_value && inline_value) {
            o.fault = OptionFault::TAKES_NO_VALUE;
        }
        if (o.fault == OptionFault::NONE && rule == nullptr) o.fault = OptionFault::UNKNOWN;
        if (o.fault == OptionFault::NONE && !given.insert(o.row).second && rule->once) o.fault = OptionFault::REPEATED;
        if (o.fault != OptionFault::NONE) break;
    }
    return options;
}

std::string option_fault_text(OptionFault fault, std::string_view unknown) {
    switch (fault) {
        case OptionFault::NEEDS_VALUE:
            return "needs a value";
        case OptionFault::TAKES_NO_VALUE:
            return "takes no value";
        case OptionFault::UNKNOWN:
            return std::string(unknown);
        case OptionFault::REPEATED:
            return "given twice";
        case OptionFault::NONE:
            break;
    }
    return "";
}

}  // namespace platform
