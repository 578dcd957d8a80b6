/*
 * Checks that UTF-16 surrogates without a partner become U+FFFD in UTF-8.
 */
#include <gtest/gtest.h>

#include "text/Utf16.h"

namespace {

TEST(Utf16, Utf8MarksUnpairedSurrogates) {
    // The literal is split because b would otherwise be read as another digit of the hex escape.
    EXPECT_EQ(text::ToUtf8(u"a\xD800"
                           "b\xDC00"),
              "a\uFFFDb\uFFFD");
}

}  // namespace
