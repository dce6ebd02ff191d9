// Searching a text and the word tests of text editing.
#include "text/edit/textfind.h"

#include "tests/text/layout/layoutfixture.h"
#include "text/edit/texteditor.h"
#include "text/edit/textops.h"

#include <gtest/gtest.h>

namespace {

// Outcome of a single search as seen from the selection. The -1 offsets stay when no find match
// was recorded, so a failed search compares equal to a table row expecting 0 and -1.
struct Found
{
    int result = 0;
    int start = -1, end = -1;
};

// Runs one search from offset from with a fresh selection, so a match left by an earlier search
// cannot be mistaken for a new one. The match is read back from the selection, and its end must
// agree with the end that FindNext reports separately. EXPECT is used because gtest's fatal ASSERT
// macros do not compile in a function that returns a value.
Found Find(LaidOutText& t, const char16_t* needle, DWORD flags, int from = 0)
{
    CZorTextSelection selection;
    Found found;
    int end = -1;
    found.result =
        FindNext(*t.text, from, CZorTextFindReplaceChanger(flags), selection, CQelStringW(needle), end);
    TextRange range;
    if (selection.Get(ZorSelectionKind::FindMatch, range)) {
        found.start = range.start.offset;
        found.end = range.end.offset;
        EXPECT_EQ(end, found.end);
    }
    return found;
}

TEST(TextFind, CaseWholeWordsAndParagraphs)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"The cat_1 scattered CATS.|Cat, cat.|Ärger ärger");
    // Offsets run through the whole text and a paragraph mark takes one place: the first paragraph
    // fills 0 to 24, its mark is 25, and "Cat," starts at 26.
    struct Case
    {
        const char16_t* needle;
        DWORD flags;
        int from;
        int result, start;
    } cases[] = {
        {u"cat", 0, 0, 1, 4},                        // "cat_1": any hit without whole words
        {u"CAT", ZorFindFlag::MatchCase, 0, 1, 20},  // "CATS"
        {u"cAt", 0, 5, 1, 11},                       // "scattered", from past the first
        {u"cat", ZorFindFlag::WholeWords, 0, 1, 26}, // "Cat," after the paragraph mark
        {u"cat", ZorFindFlag::WholeWords | ZorFindFlag::MatchCase, 0, 1, 31}, // between a space and "."
        {u"cats", ZorFindFlag::WholeWords, 0, 1, 20},                         // before the full stop
        {u"ärger", ZorFindFlag::WholeWords, 0, 1, 36}, // non-ASCII capital found without match case
        {u"ärger", ZorFindFlag::WholeWords | ZorFindFlag::MatchCase, 0, 1, 42}, // at the end of the text
        {u"dog", 0, 0, 0, -1},
        {u"cat", 0, 100, 0, -1}, // from past the text
        {u"", 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const Found f = Find(t, c.needle, c.flags, c.from);
        EXPECT_EQ(f.result, c.result) << "flags " << c.flags << " from " << c.from;
        EXPECT_EQ(f.start, c.start) << "flags " << c.flags << " from " << c.from;
    }
}

TEST(TextFind, LettersAndWordSeparators)
{
    // The underscore counts as a letter here, while digits, the combining accent 0x0301 and the
    // middle dot 0x00B7 do not.
    for (const WCHAR letter : {u'a', u'Z', u'_', WCHAR(0x00E9), WCHAR(0x4E00), WCHAR(0xAC00), WCHAR(0x3042)})
        EXPECT_TRUE(IsXmlLetter(letter)) << int(letter);
    for (const WCHAR other : {u'0', u'-', u' ', u'.', WCHAR(0x0301), WCHAR(0x00B7), WCHAR(0xFFFF)})
        EXPECT_FALSE(IsXmlLetter(other)) << int(other);

    // Not the opposite of IsXmlLetter: the digit 7 and both straight quotes are no letters, yet
    // they do not separate words either.
    for (const WCHAR word : {u'a', u'Z', u'7', u'"', u'\'', WCHAR(0x00F8), WCHAR(0x4E00), WCHAR(0x00B4)})
        EXPECT_FALSE(IsWordSeparator(word)) << int(word);
    for (const WCHAR separator :
         {u' ', WCHAR(0x3000), u'!', u'#', u'(', u'/', u':', u'@', u'[', u'`', u'{', u'~', WCHAR(0x00A1),
          WCHAR(0x00B5), WCHAR(0x00BF), WCHAR(0x00F7), WCHAR(0xFEFF), WCHAR(0x0009)})
        EXPECT_TRUE(IsWordSeparator(separator)) << int(separator);
}

TEST(TextReplace, EveryMatchKeepsItsFormat)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"Cat scat CAT|cat.");
    // Start and count, so this covers offsets 9 to 11. The size of 20 marks these characters, to
    // show later whether the replacement took over their format.
    t.SetFont(9, 3, RunFont(20)); // the capital "CAT"
    CZorTextFindReplaceChanger finder(ZorFindFlag::WholeWords);
    CZorTextSelection selection;
    int from = 0, end = 0, count = 0;
    // FindNext returns 0 once no match is left, which ends the loop. It also stores the match in
    // selection, where ReplaceFound picks it up, so the two calls must share the same selection.
    while (FindNext(*t.text, from, finder, selection, CQelStringW(u"cat"), end)) {
        // A failed replacement leaves the test at once instead of searching on.
        ASSERT_EQ(ReplaceFound(*t.text, selection, CQelStringW(u"mouse"), end), 1);
        from = end;
        ++count;
    }
    EXPECT_EQ(count, 3); // "scat" is no whole word
    CQelStringW plain = t.text->GetPlainText();
    EXPECT_EQ(plain, CQelStringW(u"mouse scat mouse\nmouse."));
    // The first "cat" grew by two characters, so the capital "CAT" moved from 9 to 11. Its
    // replacement keeps size 20, and the space before it at 10 keeps 12.
    EXPECT_EQ(t.text->GetString()->At(11).GetRunFormat().GetFont().GetSize(), 20.0f);
    EXPECT_EQ(t.text->GetString()->At(10).GetRunFormat().GetFont().GetSize(), 12.0f);
    // The second paragraph began at 13; two replacements before it add two characters each, giving
    // 17.
    EXPECT_EQ(t.text->GetDocument()->ParagraphAt(1)->GetStart(), 17u);

    // A range replaced by nothing is deleted; without a find match nothing
    // is replaced.
    const TextRange scat{TextPosition(0, 6), TextPosition(0, 11), 0};
    ASSERT_EQ(ReplaceRange(*t.text, scat, CQelStringW(), end), 1);
    // After a deletion the end falls back to the start of the range.
    EXPECT_EQ(end, 6);
    EXPECT_EQ(t.text->GetPlainText(), CQelStringW(u"mouse mouse\nmouse."));
    selection.Clear();
    EXPECT_EQ(ReplaceFound(*t.text, selection, CQelStringW(u"x"), end), 0);
}

TEST(TextOps, SmallOperations)
{
    const TextRectF a{0, 0, 10, 10};
    // Its top and bottom reach beyond the first rectangle, so a union that took it in would give a
    // bottom of 40 instead of 10.
    const TextRectF flat{20, -5, 20, 40}; // no width: the first is kept
    EXPECT_EQ(UnionFloatRect(a, flat).bottom, 10.0f);
    const TextRectF b{5, -5, 30, 8};
    EXPECT_EQ(UnionFloatRect(a, b).right, 30.0f);
    EXPECT_EQ(UnionFloatRect(a, b).top, -5.0f);

    CQelStringW out(u"kept");
    EXPECT_EQ(FormatString(out, nullptr), 0);
    EXPECT_EQ(FormatString(out, u"%d. %s", 3, u"abc"), 1);
    EXPECT_EQ(out, CQelStringW(u"3. abc"));
    const std::u16string long1100(1100, u'x');
    // A result of 1100 characters is too long: the call returns 0 and out keeps its earlier text.
    EXPECT_EQ(FormatString(out, u"%s", long1100.c_str()), 0);
    EXPECT_EQ(out, CQelStringW(u"3. abc"));

    CQelStringW wide;
    EXPECT_EQ(AnsiToWide("", wide), 0);
    // The return value counts the converted characters without the terminating null.
    EXPECT_EQ(AnsiToWide("abc", wide), 3);
    EXPECT_EQ(wide, CQelStringW(u"abc"));
    EXPECT_TRUE(NewStringRecord()->text.IsEmpty());
}

} // namespace
