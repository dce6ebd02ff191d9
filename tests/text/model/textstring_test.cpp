#include "text/model/textstring.h"

#include "shape/style/color.h"
#include "tests/text/textenv.h"
#include "text/model/textformats.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A string holding the units (0xFFFF as paragraph marks) with default formats.
CZorTextString StringOf(std::u16string units)
{
    CZorTextString s;
    s.Clear();
    s.InsertText(0, units.data(), int(units.size()), CZorTextFont(), CZorTextBrush(), 0);
    s.Erase(s.Length() - 1, 1); // the mark Clear left behind
    return s;
}

std::u16string Raw(const CZorTextString& s)
{
    std::u16string out;
    for (auto it = s.Begin(); it != s.End(); ++it)
        out += it->GetCode();
    return out;
}

constexpr char16_t M = 0xFFFF;

TEST(TextString, NewClearedAndErasedStringsKeepOneParagraphMark)
{
    CZorTextString s;
    EXPECT_EQ(s.Length(), 1);
    EXPECT_EQ(s.Length(true), 0);
    EXPECT_EQ(s.At(0).GetCode(), M);

    CZorTextString long_ = StringOf(std::u16string(u"abc") + M + u"def" + M);
    long_.Clear();
    EXPECT_EQ(Raw(long_), std::u16string(1, M));

    CZorTextString whole = StringOf(std::u16string(u"ab") + M);
    EXPECT_EQ(whole.Erase(0, 4), 0); // one past the length: refused, nothing changes
    EXPECT_EQ(whole.Length(), 3);
    EXPECT_EQ(whole.Erase(0, 3), 1);
    EXPECT_EQ(Raw(whole), std::u16string(1, M));
}

TEST(TextString, GetTextConvertsInnerMarksAndDropsTheFinalOne)
{
    const CZorTextString s = StringOf(std::u16string(u"ab") + M + u"c" + M);
    CQelStringW text;
    EXPECT_EQ(s.GetText(0, text), 4);
    EXPECT_EQ(std::u16string(text.GetString(), 4), std::u16string(u"ab") + char16_t(0) + u"c");
    EXPECT_EQ(s.GetText(0, text, 0, true), 4);
    EXPECT_EQ(text[2], M);
    EXPECT_EQ(s.Length(true), 4);

    // The reach-the-end test is on the whole length: start 3, count 3 of six
    // keeps the final mark.
    const CZorTextString six = StringOf(std::u16string(u"abcde") + M);
    EXPECT_EQ(six.GetText(3, text, 3), 3);
    EXPECT_EQ(std::u16string(text.GetString(), 3), std::u16string(u"de") + char16_t(0));
    EXPECT_EQ(six.GetText(2, text, 1), 2);
    EXPECT_EQ(std::u16string(text.GetString(), 2), u"bc");
}

TEST(TextString, IndexQueriesStopAtTheEnd)
{
    CZorTextString s = StringOf(std::u16string(u"xy") + M);
    CZorTextChar ch;
    EXPECT_EQ(s.GetChar(1, ch), 1);
    EXPECT_EQ(ch.GetCode(), u'y');
    EXPECT_EQ(s.GetChar(3, ch), 0);
    CZorTextString::Iterator it, last;
    EXPECT_EQ(s.IteratorAt(3, it), 0);
    EXPECT_TRUE(it == s.End());
    EXPECT_EQ(s.GetRange(3, 1, it, last), 0);
    EXPECT_EQ(s.GetRange(0, 0, it, last), 0);
    EXPECT_EQ(s.GetRange(1, 10, it, last), 1);
    EXPECT_TRUE(last == s.End());
    EXPECT_EQ(s.InsertChar(5, ch), 0); // outside 0 to the length: refused
}

TEST(TextString, InsertTextGivesEveryUnitTheSameFormatAndMask)
{
    const auto locale = UsEnglish();
    CZorTextString s;
    CZorTextFont bold;
    bold.SetBold(true);
    EXPECT_EQ(s.InsertText(0, u"", 0, bold, CZorTextBrush(), 0), 0);
    EXPECT_EQ(s.Length(), 1);
    ASSERT_EQ(s.InsertText(0, u"ab", 2, CZorTextFont(), CZorTextBrush(), 0), 1);
    ASSERT_EQ(s.InsertText(1, u"xy", 2, bold, CZorTextBrush(), 0x8000), 1);
    EXPECT_EQ(Raw(s), std::u16string(u"axyb") + M);
    EXPECT_TRUE(s.At(1).GetRunFormat() == s.At(2).GetRunFormat());
    EXPECT_TRUE(s.At(1).GetRunFormat().GetFont().IsBold());
    EXPECT_EQ(s.At(2).GetMask(), 0x8000);
    EXPECT_FALSE(s.At(0).GetRunFormat() == s.At(1).GetRunFormat());
}

TEST(TextString, BrushAndFontChangesKeepTheMaskAndDropValidity)
{
    const auto locale = UsEnglish();
    CZorTextChar ch;
    ch.SetMask(0x8000);
    ch.SetEffectiveFormat(CZorTextFont(), CZorTextBrush());
    EXPECT_TRUE(ch.IsFontValid() && ch.IsBrushValid());
    ch.SetBrush(CZorTextBrush(Qel::Shape::Color::FromRgb(1, 2, 3)));
    EXPECT_EQ(ch.GetMask(), 0x9000);
    EXPECT_FALSE(ch.IsBrushValid());
    EXPECT_TRUE(ch.IsFontValid());
    EXPECT_TRUE(ch.GetRunFormat().GetBrush().IsSet());
    CZorTextFont italic;
    italic.SetItalic(true);
    ch.SetFontWithMask(italic, 0x40);
    EXPECT_EQ(ch.GetMask(), 0x9040);
    EXPECT_FALSE(ch.IsFontValid());
    EXPECT_TRUE(ch.GetRunFormat().GetBrush().IsSet()); // the brush stays
}

// Characters are copied, moved and swapped whole (code, mask, validity and
// both formats), and the interned formats they hold are let go exactly once:
// the table is back to its size when the last holder is gone.
TEST(TextString, CharactersCopyMoveAndSwapWholeAndReleaseTheirFormats)
{
    const auto locale = UsEnglish();
    CZorTextFormats& table = *CZorTextFormats::Instance();
    const size_t entries = table.GetCount();
    {
        CZorTextFont runFont, effectiveFont;
        runFont.SetSize(71);
        effectiveFont.SetSize(73);
        CZorTextChar a;
        a.SetCode(u'q');
        a.SetMask(0x8001);
        a.SetRunFormat(runFont, CZorTextBrush());
        a.SetEffectiveFont(effectiveFont);
        a.SetBrushValid(false);
        EXPECT_EQ(table.GetCount(), entries + 2);
        const int runIndex = a.GetRunFormat().GetIndex();
        EXPECT_NE(runIndex, 0);
        EXPECT_NE(runIndex, a.GetEffectiveFormat().GetIndex());

        const auto same = [&](const CZorTextChar& c) {
            EXPECT_EQ(c.GetCode(), u'q');
            EXPECT_EQ(c.GetMask(), 0x8001);
            EXPECT_TRUE(c.IsFontValid());
            EXPECT_FALSE(c.IsBrushValid());
            EXPECT_TRUE(c.GetRunFormat() == a.GetRunFormat());
            EXPECT_EQ(c.GetRunFormat().GetIndex(), runIndex);
            EXPECT_EQ(c.GetEffectiveFormat().GetFont().GetSize(), 73.0f);
        };
        CZorTextChar copy(a);
        same(copy);
        CZorTextChar moved(std::move(copy));
        same(moved);
        CZorTextChar other;
        other.Swap(moved);
        same(other);
        EXPECT_FALSE(moved.HasCode());
        EXPECT_EQ(moved.GetRunFormat().GetIndex(), 0);
        moved = other;
        same(moved);
        other = CZorTextChar();
        EXPECT_FALSE(other.HasCode());

        // A string of such characters grown and cut keeps every one whole.
        CZorTextString s;
        for (int i = 0; i < 40; ++i)
            s.InsertChar(0, a);
        s.Erase(3, 30);
        for (int i = 0; i < s.Length() - 1; ++i)
            same(s.At(i));
    }
    EXPECT_EQ(table.GetCount(), entries);
}

// Characters holding the same formats share them, yet each changes alone:
// a change of one character's run or effective format leaves the others as
// they were, and every format is let go with its last holder.
TEST(TextString, CharactersWithTheSameFormatsChangeAlone)
{
    const auto locale = UsEnglish();
    CZorTextFormats& table = *CZorTextFormats::Instance();
    const size_t entries = table.GetCount();
    {
        CZorTextFont run, effective, other;
        run.SetSize(61);
        effective.SetSize(63);
        other.SetSize(65);
        CZorTextChar a;
        a.SetRunFormat(run, CZorTextBrush());
        a.SetEffectiveFont(effective);
        CZorTextChar b(a), c(a);
        a.SetEffectiveFont(other);
        EXPECT_EQ(a.GetEffectiveFormat().GetFont().GetSize(), 65.0f);
        EXPECT_EQ(a.GetRunFormat().GetFont().GetSize(), 61.0f);
        EXPECT_EQ(b.GetEffectiveFormat().GetFont().GetSize(), 63.0f);
        b.SetFontWithMask(other, 0x1);
        EXPECT_EQ(b.GetRunFormat().GetFont().GetSize(), 65.0f);
        EXPECT_EQ(b.GetEffectiveFormat().GetFont().GetSize(), 63.0f);
        EXPECT_EQ(c.GetRunFormat().GetFont().GetSize(), 61.0f);
        EXPECT_EQ(c.GetEffectiveFormat().GetFont().GetSize(), 63.0f);
        c.SetRunFormatRef(c.GetEffectiveFormat()); // a reference into what it changes
        EXPECT_EQ(c.GetRunFormat().GetFont().GetSize(), 63.0f);
        c.SetEffectiveFormatRef(c.GetRunFormat());
        EXPECT_TRUE(c.GetEffectiveFormat() == c.GetRunFormat());

        // Every other character of one run resolved to another format.
        CZorTextString s;
        const std::u16string text(200, u'w');
        s.InsertText(0, text.data(), int(text.size()), run, CZorTextBrush(), 0);
        for (int i = 0; i < 200; i += 2)
            s.At(i).SetEffectiveFont(other);
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(s.At(i).GetRunFormat().GetFont().GetSize(), 61.0f) << i;
            EXPECT_EQ(s.At(i).IsFontValid(), i % 2 == 0) << i;
            if (i % 2 == 0) {
                EXPECT_EQ(s.At(i).GetEffectiveFormat().GetFont().GetSize(), 65.0f) << i;
            }
        }
    }
    EXPECT_EQ(table.GetCount(), entries);
}

TEST(TextString, SaveAndLoadRoundTrip)
{
    const auto locale = UsEnglish();
    CZorTextString s = StringOf(std::u16string(u"ab") + M);
    CZorTextFont big;
    big.SetSize(40);
    s.At(1).SetFontWithMask(big, 0x1);
    s.At(0).SetEffectiveFormat(CZorTextFont(), CZorTextBrush());

    CQelParameterSet set;
    ASSERT_EQ(s.Save(set), 1);
    EXPECT_EQ(set->GetSetId(), ZorTextClass::String);

    CZorTextString loaded;
    ASSERT_EQ(loaded.Load(set), 1);
    EXPECT_EQ(Raw(loaded), Raw(s));
    EXPECT_EQ(loaded.At(1).GetRunFormat().GetFont().GetSize(), 40.0f);
    EXPECT_TRUE(loaded.At(1).GetRunFormat() == s.At(1).GetRunFormat()); // interned again
    EXPECT_EQ(loaded.At(1).GetMask(), 0x1);
    EXPECT_FALSE(loaded.At(0).IsFontValid()); // loaded characters are never resolved

    // Saving twice into the same holder gives the same tree.
    CQelParameterSet again;
    s.Save(again);
    s.Save(again);
    EXPECT_TRUE(again->IsEqual(set.Get(), nullptr));
}

TEST(TextString, LoadKeepsWhatTheSetLacks)
{
    CZorTextString s = StringOf(std::u16string(u"q") + M);
    CQelParameterSet noChars;
    noChars.Attach(CreateParameterSet(ZorTextClass::String));
    EXPECT_EQ(s.Load(noChars), 1);
    EXPECT_EQ(s.Length(), 2);

    CQelParameterSet emptyArray;
    emptyArray.Attach(CreateParameterSet(ZorTextClass::String));
    emptyArray->CreateArray(ZorStringKey::Chars, 0);
    EXPECT_EQ(s.Load(emptyArray), 1);
    EXPECT_EQ(s.Length(), 0); // exactly what the set holds, not even a mark

    EXPECT_EQ(s.Load(CQelParameterSet()), 0);

    // A character set without its format reference keeps the current format.
    const auto locale = UsEnglish();
    CZorTextChar ch;
    CZorTextFont font;
    font.SetBold(true);
    ch.SetRunFormat(font, CZorTextBrush());
    CQelParameterSet codeOnly;
    codeOnly.Attach(CreateParameterSet(ZorTextClass::Char));
    ParamSetInt(codeOnly, ZorCharKey::Code, u'z', PARAM_UINT16);
    ParamSetInt(codeOnly, 0x7123, 5, PARAM_LONG); // unknown to the character: kept
    ASSERT_EQ(ch.Load(codeOnly), 1);
    EXPECT_EQ(ch.GetCode(), u'z');
    EXPECT_TRUE(ch.GetRunFormat().GetFont().IsBold());
    CQelParameterSet saved;
    ch.Save(saved);
    EXPECT_EQ(ParamGetInt(saved, 0x7123), 5);
}

// Items a character does not know travel with it: a copy keeps its own
// (loading the original again changes only the original), a move or swap
// hands them over, a load without such items drops them, and characters of
// a string grown and cut each keep theirs.
TEST(TextString, UnknownItemsStayWithTheirCharacter)
{
    const auto locale = UsEnglish();
    auto loadWith = [](CZorTextChar& ch, LONG value) {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(ZorTextClass::Char));
        ParamSetInt(set, ZorCharKey::Code, u'x', PARAM_UINT16);
        if (value) ParamSetInt(set, 0x7123, value, PARAM_LONG);
        return ch.Load(set);
    };
    auto itemOf = [](CZorTextChar& ch) {
        CQelParameterSet saved;
        ch.Save(saved);
        return saved->HasItem(0x7123) ? ParamGetInt(saved, 0x7123) : 0;
    };
    CZorTextChar a;
    ASSERT_EQ(loadWith(a, 5), 1);
    CZorTextChar copy(a);
    ASSERT_EQ(loadWith(a, 9), 1);
    EXPECT_EQ(itemOf(copy), 5);
    EXPECT_EQ(itemOf(a), 9);

    CZorTextChar moved(std::move(copy));
    EXPECT_EQ(itemOf(moved), 5);
    CZorTextChar plain;
    plain.Swap(moved);
    EXPECT_EQ(itemOf(plain), 5);
    EXPECT_EQ(itemOf(moved), 0);
    moved = a;
    EXPECT_EQ(itemOf(moved), 9);
    ASSERT_EQ(loadWith(moved, 0), 1);
    EXPECT_EQ(itemOf(moved), 0);
    EXPECT_EQ(itemOf(a), 9);

    CZorTextString s;
    for (int i = 0; i < 40; ++i)
        s.InsertChar(0, i % 2 ? a : plain);
    s.Erase(3, 30);
    for (int i = 0; i < s.Length() - 1; ++i)
        EXPECT_EQ(itemOf(s.At(i)), i % 2 ? 5 : 9) << i;
}

} // namespace
