// The key script read in pieces, as a pipe delivers it, and its limits: an item in braces, the
// whole script, one {WAIT}.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_script.h"

namespace {

using namespace platform;

// The items of text fed one byte at a time: MORE until an item is whole, then the item.
std::vector<ScriptItem> items_byte_by_byte(const std::string& text, std::string& error) {
    std::vector<ScriptItem> items;
    std::string buffer;
    std::size_t pos = 0;
    int line = 1;
    for (std::size_t fed = 0;;) {
        ScriptItem item;
        const bool at_end = fed == text.size();
        const ScriptStep step = next_script_item(buffer, pos, line, at_end, item, error);
        if (step == ScriptStep::ITEM) {
            items.push_back(item);
        } else if (step == ScriptStep::MORE) {
            buffer += text[fed++];
        } else {
            if (step == ScriptStep::END) error.clear();
            return items;
        }
    }
}

TEST(KeyScriptPieces, ByteByByteGivesTheItemsOfTheWhole) {
    const std::string scripts[] = {
        "a{F1}{f10}{ENTER}{ESC}{BS}{{}\r\n{SNAP shot 1}{WAIT 2.5}",
        "x\r\n\r\ny{{{{",
        "{SNAP  spaced name  }\n{WAIT 0}{F9}",
    };
    for (const std::string& text : scripts) {
        std::vector<ScriptItem> whole;
        std::string error;
        ASSERT_TRUE(parse_key_script(text, whole, error)) << error;
        const std::vector<ScriptItem> pieces = items_byte_by_byte(text, error);
        EXPECT_TRUE(error.empty()) << error;
        ASSERT_EQ(pieces.size(), whole.size()) << text;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(pieces[i].kind, whole[i].kind) << text << " item " << i;
            EXPECT_EQ(pieces[i].key, whole[i].key) << text << " item " << i;
            EXPECT_EQ(pieces[i].name, whole[i].name) << text << " item " << i;
            EXPECT_EQ(pieces[i].seconds, whole[i].seconds) << text << " item " << i;
        }
    }
    // An error found in pieces names the same line as the whole text's.
    std::string error;
    items_byte_by_byte("ab\ncd\n{HOME}", error);
    EXPECT_NE(error.find("line 3: unknown {HOME}"), std::string::npos) << error;
}

TEST(KeyScriptPieces, AKeyIsTakenAsSoonAsItsByteArrives) {
    // A writer that sends "x" and waits must see the program take the x: no look-ahead.
    std::size_t pos = 0;
    int line = 1;
    ScriptItem item;
    std::string error;
    for (const char* text : {"x", "\n", "{{"}) {
        pos = 0;
        ASSERT_EQ(next_script_item(text, pos, line, false, item, error), ScriptStep::ITEM) << text;
    }
    pos = 0;
    EXPECT_EQ(next_script_item("{", pos, line, false, item, error), ScriptStep::MORE);
    EXPECT_EQ(next_script_item("{SNAP a", pos, line, false, item, error), ScriptStep::MORE);
    EXPECT_EQ(pos, 0u);
}

TEST(KeyScriptLimits, ItemWaitAndScriptSizeNameTheirLimits) {
    struct Case {
        std::string text;
        bool ok;
        const char* message;
    };
    const std::string snap_name_4096(4096 - 7, 'n');  // "{SNAP " + name + "}" is 4096 bytes
    const Case cases[] = {
        {"{WAIT 10000000}", true, ""},
        {"x\n{WAIT 10000001}", false, "line 2: {WAIT 10000001}: a wait is 0 to 10000000 seconds"},
        {"{WAIT -1}", false, "0 to 10000000 seconds"},
        {"{WAIT soon}", false, "unknown {WAIT soon}"},
        {"{SNAP " + snap_name_4096 + "}", true, ""},
        {"{SNAP " + snap_name_4096 + "n}", false, "line 1: an item in braces longer than its limit of 4096 bytes"},
        {"{" + std::string(100000, 'A'), false, "longer than its limit of 4096 bytes"},
        {std::string(MAX_SCRIPT_BYTES + 1, 'x'), false, "longer than its limit of 16 MB"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptItem> items;
        std::string error;
        EXPECT_EQ(parse_key_script(c.text, items, error), c.ok) << c.text.substr(0, 40);
        if (!c.ok) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

}  // namespace
