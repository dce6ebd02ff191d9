/*
 * Checks a pattern engine from parsing to matching. Tables of patterns go through two small
 * helpers that build a fresh expression for each row, while groups, back references and limits are
 * read from a match object. An expression is parsed first and can then be matched repeatedly or
 * parsed again. The tables also pin down this dialect's own syntax, which differs from common
 * regular expressions in several places.
 */
#include "foundation/regex/qelregexp.h"
#include "foundation/string/qelstring.h"

#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A search given up at the step limit also yields 0, so this result alone does not tell it from a
// plain mismatch.
int isMatch(const std::u16string& pattern, const std::u16string& text)
{
    return RegExpIsMatch(CQelStringW(pattern.c_str()), CQelStringW(text.c_str()));
}

int parse(const std::u16string& pattern)
{
    CQelRegExp re;
    return re.Parse(pattern.c_str());
}

} // namespace

TEST(RegExp, Matches)
{
    // The search may start inside the text unless '^' anchors it. '|' joins only its two
    // neighbours: "ab|cd" is a, then b or c, then d, so "abd" matches and "cd" does not. '!' tests
    // the next item without consuming it: "^!ab" finds b at the start of "bc". A stray ')' ends
    // the pattern, and a second '*' or '|' is literal.
    struct Case
    {
        const char16_t* pattern;
        const char16_t* text;
        int found;
    } cases[] = {
        {u"x$", u"ax", 1},
        {u"x$", u"xa", 0},
        {u"$", u"", 1},
        {u"$", u"a", 0},
        {u"^ab", u"abc", 1},
        {u"^ab", u"cab", 0},
        {u"ab|cd", u"abd", 1},
        {u"ab|cd", u"acd", 1},
        {u"ab|cd", u"cd", 0},
        {u"(ab)|(cd)", u"cd", 1},
        {u"^!ab", u"bc", 1},
        {u"^!ab", u"ab", 0},
        {u"a)b", u"a", 1},
        {u"\\t", u"t", 1},
        {u"\\t", u"\t", 0},
        {u"[\\t]", u"\t", 1},
        {u"[\\t]", u"t", 0},
        {u"a**", u"a*", 1},
        {u"a**", u"aa", 0},
        {u"a||b", u"a|b", 1},
        {u"a.c", u"abc", 1},
        {u"a.c", u"ac", 0},
        {u"[^0-9]", u"123", 0},
        {u"[^0-9]", u"12x", 1},
        {u"[a-]]", u"", 0},
        {u"x[.]y", u"x.y", 1},
        {u"^a?b", u"b", 1},
        {u"^a+$", u"aaa", 1},
        {u"^a+$", u"aab", 0},
        {u"^a*?b", u"aab", 1},
        {u"^(ab)+$", u"abab", 1},
        {u"^(ab)+?$", u"abab", 1},
        {u"^\\d+$", u"2026", 1},
        {u"^\\h\\h$", u"fF", 1},
        {u"^\\w$", u"ab\uAC00", 1},
        {u"^\\k", u"a", 0},
        {u"\\n", u"a\r\nb", 1},
        {u"^a\\nb$", u"a\rb", 1},
        {u"^\\q", u"\"q\" x", 1},
        {u"^\\b\\z", u" 42", 1},
        {u"\\$", u"a$b", 1},
        {u"a$b", u"a$b", 1},
        {u"!", u"!", 1},
        {u"", u"x", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMatch(c.pattern, c.text), c.found)
            << QelUtf16ToUtf8(c.pattern) << " in " << QelUtf16ToUtf8(c.text);
}

TEST(RegExp, GroupsAndBackReferences)
{
    CQelRegExp re;
    // In "xaabaa" the group takes units 1 to 3, b is unit 3, and \0 needs the captured "aa" again
    // at 4 to 6, hence the end at 6.
    ASSERT_EQ(re.Parse(u"{a+}b\\0"), REGEXP_OK);
    CQelRegExpMatch m;
    ASSERT_TRUE(re.Match(u"xaabaa", &m));
    EXPECT_EQ(m.GetStart(), 1);
    EXPECT_EQ(m.GetEnd(), 6);
    ASSERT_EQ(m.GetGroupCount(), 1);
    EXPECT_EQ(m.GetGroup(0).start, 1);
    EXPECT_EQ(m.GetGroup(0).end, 3);
    EXPECT_FALSE(re.Match(u"aabx", &m)); // the group's text must follow whole

    // Backtracking restores a group's positions when its path fails.
    ASSERT_EQ(re.Parse(u"^{a}{b}|{ac}"), REGEXP_OK);
    // Group 0 takes the first a, {b} fails at 1, and {ac} then matches from 1. Group 1 reports 0
    // and 0, which an empty match at the start would give as well.
    ASSERT_TRUE(re.Match(u"aac", &m)); // 'a' then ('b' or 'ac')
    EXPECT_EQ(m.GetGroupCount(), 3);
    EXPECT_EQ(m.GetGroup(1).start, 0); // never entered
    EXPECT_EQ(m.GetGroup(1).end, 0);
    EXPECT_EQ(m.GetGroup(2).start, 1);

    // Greedy and lazy loops take their longest and shortest matches.
    ASSERT_EQ(re.Parse(u"{a*}{a*?}b"), REGEXP_OK);
    ASSERT_TRUE(re.Match(u"aaab", &m));
    EXPECT_EQ(m.GetGroup(0).end - m.GetGroup(0).start, 3);
    EXPECT_EQ(m.GetGroup(1).end - m.GetGroup(1).start, 0);
    EXPECT_FALSE(re.Match(nullptr, &m));
    EXPECT_FALSE(re.Match(u"b", nullptr));
}

TEST(RegExp, ParseErrors)
{
    // A loop is refused when its body counts as possibly empty, since it could repeat without
    // advancing; a lazy loop or a negation in the body counts so, but "()" does not. Back
    // references are numbered from 0, so "{a}\\1" names a missing group, while "{a\\0}" may name
    // the group still open.
    struct Case
    {
        const char16_t* pattern;
        int error;
    } cases[] = {
        {u"a(b)*", REGEXP_OK},
        {u"(a+)*", REGEXP_OK},
        {u"(a?)*", REGEXP_E_EMPTY_LOOP},
        {u"(a+?)*", REGEXP_E_EMPTY_LOOP},
        {u"(!a)+", REGEXP_E_EMPTY_LOOP},
        {u"()*", REGEXP_OK},
        {u"[z-a]", REGEXP_E_RANGE_ORDER},
        {u"[]", REGEXP_E_LIST_EMPTY},
        {u"[^]", REGEXP_E_LIST_EMPTY},
        {u"[a", REGEXP_E_LIST_UNCLOSED},
        {u"[a-", REGEXP_E_LIST_UNCLOSED},
        {u"{a", REGEXP_E_CAPTURE_UNCLOSED},
        {u"(a", REGEXP_E_GROUP_UNCLOSED},
        {u"(a}", REGEXP_E_GROUP_UNCLOSED},
        {u"\\3", REGEXP_E_BACKREF},
        {u"{a}\\1", REGEXP_E_BACKREF},
        {u"{a\\0}", REGEXP_OK},
        {u"\\d*", REGEXP_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.pattern), c.error) << QelUtf16ToUtf8(c.pattern);
    CQelRegExp re;
    EXPECT_EQ(re.Parse(nullptr), REGEXP_E_NO_PATTERN);
    EXPECT_EQ(parse(std::u16string(kRegExpMaxPatternUnits + 1, u'a')), REGEXP_E_TOO_COMPLEX);
    // The parentheses balance, so the depth is refused and not an unclosed group.
    EXPECT_EQ(
        parse(std::u16string(kRegExpMaxNesting + 1, u'(') + std::u16string(kRegExpMaxNesting + 1, u')')),
        REGEXP_E_TOO_COMPLEX);
    EXPECT_EQ(parse(std::u16string(50, u'(') + u"a" + std::u16string(50, u')')), REGEXP_OK);
}

TEST(RegExp, BacktrackingStopsAtTheStepLimit)
{
    // Nested loops on a text that does not match take exponential time
    // without a limit.
    CQelRegExp re;
    ASSERT_EQ(re.Parse(u"(a+)+b"), REGEXP_OK);
    CQelRegExpMatch m;
    // Forty units can be split among the nested loops in 2^39 ways from the first start alone, far
    // too many to try.
    const std::u16string text(40, u'a');
    EXPECT_FALSE(re.Match(text.c_str(), &m));
    EXPECT_EQ(m.GetError(), REGEXP_MATCH_STEP_LIMIT);
    EXPECT_EQ(isMatch(u"(a+)+b", text), 0);

    // Within the limit the same pattern matches.
    EXPECT_TRUE(re.Match(u"aaaab", &m));
    // The match object still held the step limit error, so a new call must set the error afresh.
    EXPECT_EQ(m.GetError(), REGEXP_MATCH_OK);
    const std::u16string huge(size_t(kRegExpMaxTextUnits) + 1, u'a');
    EXPECT_FALSE(re.Match(huge.c_str(), &m));
    EXPECT_EQ(m.GetError(), REGEXP_MATCH_TEXT_TOO_LONG);
}
