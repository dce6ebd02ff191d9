// The readers registered at start-up give the part classes what they read:
// the theme part and a theme override part their schemes, the theme's
// object defaults their text parts.
#include "document/pages/defaultproperty.h"
#include "formats/ooxml/package/themeparts.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/ooxmlids.h"
#include "shape/style/brush.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectlist.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;

namespace {

// Adds nothing to the base but a public destructor, so the tests can create it with new. They give
// it up through Release(), not delete.
class Filter final : public COOXMLFilterBase
{
public:
    ~Filter() override = default;
};

} // namespace

// Goes round once: package parts to model, model to fresh elements, and for the theme those
// elements to a second model that is compared with the first.
TEST(ElementReaders, ThemePartsReadTheirSchemesThroughTheRegisteredReaders)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    // This override names just two colour slots, dk1 and accent1, so the size check further down
    // expects 2 and not the 12 of a full theme.
    AddPart(entries, "ppt/theme/themeOverride1.xml",
            "application/vnd.openxmlformats-officedocument.themeOverride+xml",
            std::string(kXmlDecl) +
                "<a:themeOverride xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                "<a:clrScheme name=\"Override\"><a:dk1><a:srgbClr val=\"101010\"/></a:dk1>"
                "<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1></a:clrScheme></a:themeOverride>");
    DeckFixture deck(entries);
    // Has to come before the first Load(), because the part classes get their scheme readers from
    // this registration.
    RegisterPresentationElementReaders();
    Filter* filter = new Filter;

    CThemePart theme;
    // The ASSERT forms end the test at once, which keeps the dereferences below from running on an
    // empty reference or a null scheme.
    ASSERT_EQ(theme.Load(deck.Root("/ppt/theme/theme1.xml"), *filter, deck.document.get()), 1);
    ASSERT_FALSE(theme.GetThemeRef().IsEmpty());
    // A reference into the model held by the theme part, so that part must live until the last
    // comparison with t.
    const Qel::Shape::Theme& t = *theme.GetThemeRef();
    ASSERT_NE(t.GetColorScheme(false), nullptr);
    // Twelve is the full set of slots: dk1, lt1, dk2, lt2, six accents, hlink and folHlink.
    EXPECT_EQ(t.GetColorScheme(false)->GetColors().size(), 12u);
    EXPECT_NE(t.GetFontScheme(false), nullptr);
    EXPECT_EQ(theme.GetLoadStatus(), PartLoadClean);

    CThemeOverridePart override;
    ASSERT_EQ(override.Load(deck.Root("/ppt/theme/themeOverride1.xml"), *filter, deck.document.get()), 1);
    ASSERT_FALSE(override.GetThemeOverrideRef().IsEmpty());
    ASSERT_NE(override.GetThemeOverrideRef()->GetColorScheme(), nullptr);
    EXPECT_EQ(override.GetThemeOverrideRef()->GetColorScheme()->GetColors().size(), 2u);

    // Written back by the registered writers and read again: the same schemes.
    RegisterPresentationElementWriters();
    // Save() fills a bare root element from the model it is handed. The part that saves has loaded
    // nothing itself.
    ElementPtr themeRoot = Make(OOXML::El::a_theme);
    CThemePart themeOut;
    ASSERT_EQ(themeOut.Save(themeRoot.get(), *filter, deck.document.get(), t), 1);
    EXPECT_EQ(themeOut.GetLoadStatus(), PartLoadClean);
    CThemePart again;
    // Reads straight from the element tree just written, without going through XML text or the
    // package.
    again.Load(themeRoot.get(), *filter, deck.document.get());
    ASSERT_FALSE(again.GetThemeRef().IsEmpty());
    ASSERT_NE(again.GetThemeRef()->GetColorScheme(false), nullptr);
    EXPECT_EQ(again.GetThemeRef()->GetColorScheme(false)->GetColors(), t.GetColorScheme(false)->GetColors());

    ElementPtr overrideRoot = Make(OOXML::El::a_themeOverride);
    CThemeOverridePart overrideOut;
    overrideOut.Save(overrideRoot.get(), *filter, deck.document.get(), *override.GetThemeOverrideRef());
    EXPECT_EQ(overrideOut.GetLoadStatus(), PartLoadClean);
    // The override was read with a colour scheme alone, so the writer must not add a font or
    // format scheme of its own.
    EXPECT_EQ(ChildNames(overrideRoot.get()), "clrScheme");
    filter->Release();
    // Both sets are shared beyond this test, so they are put back to default-constructed ones and
    // later tests don't depend on what was registered here.
    GetPartElementReaders() = PartElementReaders();
    GetPartElementWriters() = PartElementWriters();
}

// The object defaults of a theme keep their text parts (body properties and
// list style) through the theme part's reader and writer.
TEST(ElementReaders, ThemeObjectDefaultsKeepTheirTextParts)
{
    DeckFixture deck;
    RegisterPresentationElementReaders();
    RegisterPresentationElementWriters();
    Filter* filter = new Filter;
    const std::string shapeText =
        "<a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"1800\"/>"
        "</a:lvl1pPr></a:lstStyle>";
    // The two definitions differ on purpose of the checks: spDef has a fill and a filled list
    // style, txDef an empty spPr and an empty a:lstStyle.
    ElementPtr source =
        Parse(OOXML::El::a_theme,
              "<a:theme name=\"T\"><a:themeElements/><a:objectDefaults><a:spDef><a:spPr>"
              "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:spPr>" +
                  shapeText +
                  "</a:spDef><a:txDef><a:spPr/><a:bodyPr wrap=\"none\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>"
                  "</a:txDef></a:objectDefaults></a:theme>");
    ASSERT_TRUE(source);
    CThemePart theme;
    ASSERT_EQ(theme.Load(source.get(), *filter, deck.document.get()), 1);
    ASSERT_FALSE(theme.GetThemeRef().IsEmpty());
    const Qel::Shape::ObjectDefaults* defaults = theme.GetThemeRef()->GetObjectDefaults(false);
    ASSERT_NE(defaults, nullptr);
    // The text parts are reached through CZorDefaultProperty, not the base type that the object
    // defaults hand out. Defaults of another class make the cast null and stop the test here.
    const auto* shape = dynamic_cast<const CZorDefaultProperty*>(defaults->GetShapeDefaults().Get());
    ASSERT_NE(shape, nullptr);
    EXPECT_NE(shape->GetBodyProperties().Get(), nullptr);
    EXPECT_NE(shape->GetListStyle().Get(), nullptr);
    EXPECT_FALSE(shape->GetFill().IsEmpty());
    // Compared with the library's own defaults: not equal, and no failure.
    EXPECT_FALSE(shape->Equals(*Qel::Shape::DefaultProperty::Create()));

    ElementPtr written = Make(OOXML::El::a_theme);
    CThemePart out;
    ASSERT_EQ(out.Save(written.get(), *filter, deck.document.get(), *theme.GetThemeRef()), 1);
    const OOXML::CSDObject* objectDefaults = written->GetFirstChild(OOXML::El::a_objectDefaults);
    ASSERT_NE(objectDefaults, nullptr);
    // Joins the two text parts of one definition in a fixed order, body properties first, so that
    // a single string comparison covers both.
    const auto textOf = [](const OOXML::CSDObject* def) {
        return Xml(def->GetFirstChild(OOXML::El::a_bodyPr)) + Xml(def->GetFirstChild(OOXML::El::a_lstStyle));
    };
    const auto fragment = [](std::string xml) {
        // Each fragment is written with its own line start and declaration.
        const std::string declaration = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
        // The position is not moved on after an erase, so a second match that closes up to the
        // same place is found too: two line ends in a row both go. Each cut starts again at 0.
        for (const std::string& cut : {declaration, std::string("\r\n")})
            for (size_t at = 0; (at = xml.find(cut, at)) != std::string::npos;)
                xml.erase(at, cut.size());
        return xml;
    };
    // As read.
    EXPECT_TRUE(SameXml(fragment(textOf(objectDefaults->GetFirstChild(OOXML::El::a_spDef))),
                        "<a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle><a:lvl1pPr "
                        "algn=\"ctr\"><a:defRPr sz=\"1800\"/></a:lvl1pPr></a:lstStyle>"));
    // The empty a:lstStyle has to come back as an empty element; leaving it out would fail the
    // comparison.
    EXPECT_TRUE(SameXml(fragment(textOf(objectDefaults->GetFirstChild(OOXML::El::a_txDef))),
                        "<a:bodyPr wrap=\"none\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>"));
    filter->Release();
    GetPartElementReaders() = PartElementReaders();
    GetPartElementWriters() = PartElementWriters();
}
