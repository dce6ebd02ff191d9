// The font picker's theme faces: the current theme's four faces with their
// captions, rebuilt when the flags are cleared; no further faces.
#include "text/fonts/fontlistinfo.h"

#include "shape/style/fontscheme.h"
#include "shape/style/theme.h"

#include <gtest/gtest.h>

namespace {

using namespace Qel::Shape;

// Lends the theme without owning it, so the test must keep the theme alive while the list may ask
// for it. The public pointer lets a test switch themes between queries.
class Source final : public FontPickerThemeSource
{
public:
    const Theme* GetTheme() override { return theme; }
    const Theme* theme = nullptr;
};

// Only the two names passed in vary. The four Latin and East Asian names differ from one another
// in the tests, so a face in the wrong position shows up; the complex-script faces are left empty.
std::unique_ptr<Theme> FontListThemeWith(const WCHAR* majorLatin, const WCHAR* minorEastAsian)
{
    auto major = FontCollection::Create(ThemeFont::Create(CQelStringW(majorLatin), 1, 0),
                                        ThemeFont::Create(CQelStringW(u"MajorEA"), 1, 0),
                                        ThemeFont::Create(CQelStringW(u""), 1, 0));
    auto minor = FontCollection::Create(ThemeFont::Create(CQelStringW(u"MinorLatin"), 1, 0),
                                        ThemeFont::Create(CQelStringW(minorEastAsian), 1, 0),
                                        ThemeFont::Create(CQelStringW(u""), 1, 0));
    auto theme = Theme::CreateDefault(false);
    theme->SetFontScheme(FontScheme::Create(std::move(major), std::move(minor)));
    return theme;
}

// Makes a string of the field so that EXPECT_EQ compares the characters and not the addresses.
std::u16string Text(const WCHAR* field)
{
    return std::u16string(field);
}

TEST(FontListInfo, ThemeFacesInTheirOrderWithCaptions)
{
    CZorFontListInfo info;
    EXPECT_EQ(info.GetThemeFaceCount(), 0); // no source: nothing, tried again later
    // The built flag must stay clear after a query without a source; otherwise the source set
    // below would never be asked.
    EXPECT_EQ(info.flags & CZorFontListInfo::kThemeListBuilt, 0u);

    Source source;
    const auto theme = FontListThemeWith(u"Arial", u"GulimChe");
    source.theme = theme.get();
    info.themeSource = &source;
    ASSERT_EQ(info.GetThemeFaceCount(), 4);
    // East Asian faces come before Latin ones, and within each pair the major face comes before
    // the minor one.
    const char16_t* faces[] = {u"MajorEA", u"GulimChe", u"Arial", u"MinorLatin"};
    const char16_t* captions[] = {u"Headings (Asian text)", u"Body (Asian text)", u"Headings", u"Body"};
    for (int i = 0; i < 4; ++i) {
        const FontListThemeEntry* entry = info.GetThemeFaceEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Text(entry->face), faces[i]) << i;
        EXPECT_EQ(Text(entry->caption), captions[i]) << i;
        EXPECT_EQ(entry->value, 0);
    }
    EXPECT_EQ(info.GetThemeFaceEntry(4), nullptr);
    EXPECT_EQ(info.GetThemeFaceEntry(-1), nullptr);

    // Built once until the flags are cleared for the next document.
    const auto other = FontListThemeWith(u"Georgia", u"Batang");
    source.theme = other.get();
    // Entry 2 is the major Latin face. A new theme alone doesn't change it, because the built flag
    // is still set; zeroing the flags makes the next query build the list from Georgia.
    EXPECT_EQ(Text(info.GetThemeFaceEntry(2)->face), u"Arial");
    info.flags = 0;
    EXPECT_EQ(Text(info.GetThemeFaceEntry(2)->face), u"Georgia");

    // The picker's own face list stays empty, ready or not.
    EXPECT_EQ(info.GetFaceCount(), 0);
    SetFontListReadyQuery([] { return 1; });
    EXPECT_EQ(info.GetFaceCount(), 0);
    // The query's answer of 1 lets the preparation be marked as done, although the count is still
    // 0.
    EXPECT_NE(info.flags & CZorFontListInfo::kFacesPrepared, 0u);
    EXPECT_EQ(info.GetFaceEntry(0), nullptr);
    // The query is set through a free function and not on info, so it would outlast this test if
    // it weren't taken back.
    SetFontListReadyQuery(nullptr);
    int kind = 0;
    EXPECT_EQ(info.GetListKind(&kind), 1);
    EXPECT_EQ(kind, 6);
    EXPECT_EQ(FontListInfoObject(), FontListInfoObject());
}

} // namespace
