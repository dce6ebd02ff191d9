#include "text/layout/linebreakrule.h"

#include <gtest/gtest.h>

namespace {

TEST(LineBreakRule, DefaultAndOwnProhibitedSets)
{
    LineBreakRuleRecord rule;
    EXPECT_EQ(CheckLineBreakRule(0x3002, rule), 1); // ideographic full stop may not start a line
    EXPECT_EQ(CheckLineBreakRule(u')', rule), 1);
    EXPECT_EQ(CheckLineBreakRule(0x300C, rule), 2); // opening corner bracket may not end one
    EXPECT_EQ(CheckLineBreakRule(u'$', rule), 2);
    EXPECT_EQ(CheckLineBreakRule(u'\'', rule), 1); // in both sets: the line-start set is searched first
    EXPECT_EQ(CheckLineBreakRule(u'A', rule), 0);

    rule.ownSets = 1;
    rule.lineStartProhibited = u"A";
    rule.lineEndProhibited = u"B";
    EXPECT_EQ(CheckLineBreakRule(u'A', rule), 1);
    EXPECT_EQ(CheckLineBreakRule(u'B', rule), 2);
    EXPECT_EQ(CheckLineBreakRule(0x3002, rule), 0); // the defaults no longer apply
}

TEST(LineBreakRule, WesternBreakCharacters)
{
    for (WCHAR c : {u' ', u'\t', u'\n', u',', u'.', u':', u';', WCHAR(0x3000), WCHAR(0xAC00)})
        EXPECT_EQ(IsBreakAfterWestern(c), 1) << int(c);
    for (WCHAR c : {u'a', u'-', u'!', u'?', WCHAR(0xE9)})
        EXPECT_EQ(IsBreakAfterWestern(c), 0) << int(c);
}

} // namespace
