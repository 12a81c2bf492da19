// SUNSPOT.TBL's parse: any bytes read whole or are refused with a line named and the table left
// empty; a table read holds its months in order, each in range, and every one of them is found by
// the lookup with its own value.
// requires: core/sunspot_table.cpp
#include <string>

#include "core/sunspot_table.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SunspotTable table;
    std::string why;
    if (!parse_sunspot_table(std::string(reinterpret_cast<const char*>(data), size), table, why)) {
        if (!table.empty() || why.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    for (std::size_t i = 0; i < table.months.size(); ++i) {
        const SunspotMonth& m = table.months[i];
        if (m.month < 1 || m.month > 12 || !(m.r12 >= 0 && m.r12 <= SUNSPOT_TABLE_MAX_R12)) __builtin_trap();
        if (i > 0 && m.year * 12 + m.month <= table.months[i - 1].year * 12 + table.months[i - 1].month)
            __builtin_trap();
        real r12 = -1;
        SunspotKind kind = SunspotKind::observed;
        if (!sunspot_for_month(table, m.year, m.month, r12, kind) || r12 != m.r12 || kind != m.kind) __builtin_trap();
    }
    return 0;
}
