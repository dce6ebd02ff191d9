// The readers registered at start-up give the part classes what they read:
// the theme part and a theme override part their schemes.
#include "formats/ooxml/package/themeparts.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"

#include <gtest/gtest.h>

using namespace FormatsTest;

namespace {

class Filter final : public COOXMLFilterBase
{
public:
    ~Filter() override = default;
};

} // namespace

TEST(ElementReaders, ThemePartsReadTheirSchemesThroughTheRegisteredReaders)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    AddPart(entries, "ppt/theme/themeOverride1.xml",
            "application/vnd.openxmlformats-officedocument.themeOverride+xml",
            std::string(kXmlDecl) +
                "<a:themeOverride xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                "<a:clrScheme name=\"Override\"><a:dk1><a:srgbClr val=\"101010\"/></a:dk1>"
                "<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1></a:clrScheme></a:themeOverride>");
    DeckFixture deck(entries);
    RegisterPresentationElementReaders();
    Filter* filter = new Filter;

    CThemePart theme;
    ASSERT_EQ(theme.Load(deck.Root("/ppt/theme/theme1.xml"), *filter, deck.document.get()), 1);
    ASSERT_FALSE(theme.GetThemeRef().IsEmpty());
    const Qel::Shape::Theme& t = *theme.GetThemeRef();
    ASSERT_NE(t.GetColorScheme(false), nullptr);
    EXPECT_EQ(t.GetColorScheme(false)->GetColors().size(), 12u);
    EXPECT_NE(t.GetFontScheme(false), nullptr);
    EXPECT_EQ(theme.GetLoadStatus(), PartLoadClean);

    CThemeOverridePart override;
    ASSERT_EQ(override.Load(deck.Root("/ppt/theme/themeOverride1.xml"), *filter, deck.document.get()), 1);
    ASSERT_FALSE(override.GetThemeOverrideRef().IsEmpty());
    ASSERT_NE(override.GetThemeOverrideRef()->GetColorScheme(), nullptr);
    EXPECT_EQ(override.GetThemeOverrideRef()->GetColorScheme()->GetColors().size(), 2u);
    filter->Release();
}
