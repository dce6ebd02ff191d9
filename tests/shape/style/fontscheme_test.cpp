/*
 * Exercises font collections and the scheme that holds a major and a minor one: how gaps are
 * filled, how deep a clone goes and how records sort. A scheme may start without collections; the
 * Get methods fill a gap with the default and keep it, while the Peek methods report the gap as
 * null. The order of calls therefore matters, because a Get changes what a later Peek or
 * comparison sees. Script fonts are shared pointers inside a collection, so the copy test compares
 * addresses as well as values.
 */
#include "shape/style/fontscheme.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

std::u16string Text(const CQelStringW& s)
{
    // The length is passed explicitly, so the copy does not depend on a terminator and the result
    // owns its characters.
    return std::u16string(s.GetString(), s.GetLength());
}

} // namespace

TEST(FontScheme, MissingCollectionsBecomeTheDefaultOnce)
{
    const auto scheme = FontScheme::Create(nullptr, nullptr);
    // Peek has to run before the first GetMajorFont, which stores the default collection and would
    // hide the null.
    EXPECT_EQ(scheme->PeekMajorFont(), nullptr);
    const FontCollection* major = scheme->GetMajorFont();
    ASSERT_NE(major, nullptr);
    EXPECT_EQ(scheme->GetMajorFont(), major);
    EXPECT_EQ(Text(major->GetLatin()->typeface), u"QEL_GO_B_HINT_GS");
    EXPECT_EQ(Text(major->GetEastAsian()->typeface), u"QEL_GO_B_HINT_GS");
    EXPECT_TRUE(major->GetComplexScript()->typeface.IsEmpty());
    EXPECT_EQ(major->GetLatin()->charset, 1);
    EXPECT_EQ(major->GetLatin()->pitchFamily, 0);
    EXPECT_FALSE(major->GetLatin()->hasPanose);
    EXPECT_TRUE(major->GetScriptFonts().empty());
    // Compared by value: the scheme's own default and a freshly built one are different objects
    // with equal contents.
    EXPECT_EQ(*scheme->GetMinorFont(), *CreateDefaultFontCollection());
}

TEST(FontScheme, CollectionFillsMissingFonts)
{
    const auto collection = FontCollection::Create(ThemeFont::Create(u"Latin", 0, 34), nullptr, nullptr);
    EXPECT_EQ(Text(collection->GetLatin()->typeface), u"Latin");
    EXPECT_EQ(collection->GetLatin()->pitchFamily, 34);
    for (const ThemeFont* font : {collection->GetEastAsian(), collection->GetComplexScript()}) {
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->typeface.IsEmpty());
        EXPECT_EQ(font->charset, 1);
        EXPECT_EQ(font->pitchFamily, 0);
    }
}

TEST(FontScheme, CopiesShareNoRecords)
{
    auto major = FontCollection::Create(ThemeFont::Create(u"Heading", 1, 0), nullptr, nullptr);
    major->AddScriptFont(SharePtr<ScriptFont>::Adopt(ScriptFont::Create(u"Jpan", u"Mincho")));
    major->AddScriptFont(SharePtr<ScriptFont>()); // ignored
    major->AddScriptFont(SharePtr<ScriptFont>::Adopt(ScriptFont::Create(u"Hang", u"Gothic")));
    ASSERT_EQ(major->GetScriptFonts().size(), 2u);
    // The collection moves into the scheme, so major is no longer usable here and later checks
    // read it through PeekMajorFont.
    auto scheme = FontScheme::Create(std::move(major), nullptr);
    scheme->SetName(u"Fonts");

    const auto copy = FontScheme::Clone(scheme.get());
    EXPECT_EQ(*copy, *scheme);
    EXPECT_EQ(copy->PeekMinorFont(), nullptr); // a missing collection stays missing
    const FontCollection* a = scheme->PeekMajorFont();
    const FontCollection* b = copy->PeekMajorFont();
    ASSERT_NE(b, nullptr);
    // Equal values above and different addresses here together show a deep copy, so editing one
    // scheme leaves the other alone.
    EXPECT_NE(a, b);
    EXPECT_NE(a->GetLatin(), b->GetLatin());
    ASSERT_EQ(b->GetScriptFonts().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(a->GetScriptFonts()[i].Get(), b->GetScriptFonts()[i].Get());
        EXPECT_EQ(*a->GetScriptFonts()[i], *b->GetScriptFonts()[i]);
        // A count of 1 means the copied list is the sole holder of the record; a shared record
        // would count at least 2.
        EXPECT_EQ(b->GetScriptFonts()[i].GetRefCount(), 1);
    }
    // Filling in the minor collection makes the schemes differ.
    copy->GetMinorFont();
    EXPECT_NE(*copy, *scheme);
}

TEST(FontScheme, FontOrder)
{
    const auto font = [](const char16_t* face, uint8_t charset) {
        // Returns the font by value, because the created object is destroyed when this statement
        // ends.
        return *ThemeFont::Create(face, charset, 0);
    };
    // The typeface decides before the charset: A with 9 still sorts ahead of B with 0.
    EXPECT_LT(font(u"A", 9), font(u"B", 0));
    EXPECT_LT(font(u"A", 0), font(u"A", 1));
    ThemeFont panose = font(u"A", 0);
    panose.hasPanose = true;
    EXPECT_LT(font(u"A", 0), panose);
    EXPECT_FALSE(panose < panose);

    auto a = FontCollection::Create(ThemeFont::Create(u"A", 1, 0), nullptr, nullptr);
    auto b = FontCollection::Create(ThemeFont::Create(u"A", 1, 0), nullptr, nullptr);
    b->AddScriptFont(SharePtr<ScriptFont>::Adopt(ScriptFont::Create(u"Arab", u"X")));
    EXPECT_LT(*a, *b); // a shorter script list first
    EXPECT_FALSE(*b < *a);
    EXPECT_NE(*a, *b);
    // The script tag is compared first, so Arab precedes Hang although typeface Z comes after A.
    EXPECT_LT(*ScriptFont::Create(u"Arab", u"Z"), *ScriptFont::Create(u"Hang", u"A"));
}
