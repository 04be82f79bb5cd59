/*
 * Checks how a text is set in quotes into a message template, and how the part of a template
 * before its placeholder is cut out as a label.
 */
#include <gtest/gtest.h>

#include "settings/QuotedMessage.h"

namespace tarvex {
namespace {

TEST(QuotedMessage, PutsTheTextBetweenQuotesAtTheFirstPlaceholder) {
    struct Case {
        const char* tmpl;
        const char* text;
        const char* expected;
    };
    // Without %s or %S the quoted text goes at the end, so a lone percent sign counts as plain
    // text: 100% and x give 100%"x".
    const Case cases[] = {
        {"Field %s must be not empty.", " Name ", "Field \" Name \" must be not empty."},
        {"Name %S is present yet.", "a", "Name \"a\" is present yet."},
        {"%s and %s", "x", "\"x\" and %s"},
        {"No placeholder", "x", "No placeholder\"x\""},
        {"", "x", "\"x\""},
        {"100%", "x", "100%\"x\""},
        {"%s", "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        EXPECT_EQ(QuotedMessage(c.tmpl, c.text), QString(c.expected));
    }
}

TEST(TemplateLabel, CutsAtTheFirstPlaceholderOfEitherCase) {
    EXPECT_EQ(TemplateLabel("Container %s"), "Container ");
    EXPECT_EQ(TemplateLabel("Item %S of"), "Item ");
    EXPECT_EQ(TemplateLabel("Box"), "Box");
    EXPECT_EQ(TemplateLabel("%s"), "");
}

}  // namespace
}  // namespace tarvex
