/*
 * Checks that systemErrorText gives text with no trailing line break or space for three known
 * system codes, and an empty string for a code that has no message.
 */
#include "common/win32/SystemErrorText.h"

#include <gtest/gtest.h>

TEST(SystemErrorTextTest, TheSystemsMessageWithoutItsLineBreak) {
    for (const DWORD code : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_INVALID_PARAMETER}, DWORD{ERROR_PARTIAL_COPY}}) {
        const std::string text = systemErrorText(code);
        // back() on an empty string is undefined, so an empty text has to end the test here.
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), '\n') << code;
        EXPECT_NE(text.back(), '\r') << code;
        EXPECT_NE(text.back(), ' ') << code;
    }
}

TEST(SystemErrorTextTest, ACodeWithoutAMessageGivesNoText) {
    EXPECT_EQ(systemErrorText(0x2000FFFFu), ""); // a customer code: never a system message
}
