// F11 and F12, the overlay's keys: named in the key script like F1..F10, and taken only while the
// menu enables them, as every function key is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/surface.h"

namespace {

using namespace platform;

TEST(FunctionKeys, ElevenAndTwelveParseAndFollowTheirEnableSwitch) {
    std::vector<ScriptItem> items;
    std::string error;
    ASSERT_TRUE(parse_key_script("{F11}{f12}{F10}", items, error)) << error;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].key, KEY_F1 + 10);
    EXPECT_EQ(items[1].key, KEY_F12);
    EXPECT_EQ(items[2].key, KEY_F10);
    for (const ScriptItem& item : items) EXPECT_TRUE(is_function_key(item.key));
    EXPECT_FALSE(is_function_key(KEY_F12 + 1));
    EXPECT_FALSE(parse_key_script("{F13}", items, error));

    ASSERT_TRUE(set_mode(0));
    ASSERT_TRUE(set_key_script("{F11}{F12}a{F11}{F12}", error)) << error;
    EXPECT_EQ(wait_key(), 'a');  // both disabled: dropped, as F1..F10 are outside the menu poll
    enable_function_key(11, true);
    enable_function_key(12, true);
    EXPECT_EQ(poll_key(), KEY_F1 + 10);
    EXPECT_EQ(poll_key(), KEY_F12);
    enable_function_key(11, false);
    enable_function_key(12, false);
    enable_function_key(13, true);  // no such key: ignored, nothing is written past the switches
}

}  // namespace
