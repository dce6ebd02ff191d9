// Word art in a shape tree: the program's word-art element (inside the
// alternate content other programs skip) comes in as word art with its
// settings and text, draws its outline, and goes out as an alternate content
// whose fallback is a plain, schema-valid p:sp.
#include "app/startup/engines.h"
#include "document/pages/baseslide.h"
#include "document/render/sliderender.h"
#include "document/shapes/glyphora.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/shapetreeexport.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/saxreader.h"
#include "ooxml/schema.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"
#include "tests/shape/testsupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Shape::Form;

namespace {

constexpr float kWordArtInch = 914400.0f;

// Word art as a file carries it: the word-art element in a choice, a
// stand-in p:sp as the fallback (which a reader that knows word art skips).
std::string WordArt(int id, const std::string& attributes, const std::string& xfrm, const std::string& text)
{
    return "<mc:AlternateContent><mc:Choice Requires=\"zp\"><zp:glyphora " + attributes +
           "><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Art " + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm +
           "<a:solidFill><a:srgbClr val=\"2040C0\"/></a:solidFill></p:spPr>" + text +
           "</zp:glyphora></mc:Choice><mc:Fallback><p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"Stand-in\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp></mc:Fallback>"
           "</mc:AlternateContent>";
}

std::string WordArtXfrm(int x, int y, int cx, int cy)
{
    return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

// The written tree read as a file is read: alternate content resolved by the
// XML reader, into slide n's tree.
OOXML::CSDObject* ReadBack(DeckFixture& deck, int n, const OOXML::CSDObject* written)
{
    const std::string text = Xml(written);
    OOXML::CSDObjectPtr tree = OOXML::CSDObject::Create(El::p_spTree);
    OOXML::COOXMLSaxReader reader;
    if (!reader.ParseMemory(text.data(), text.size(), tree.get())) {
        ADD_FAILURE() << "cannot parse " << text;
        return nullptr;
    }
    OOXML::CSDObject* cSld =
        deck.Root("/ppt/slides/slide" + std::to_string(n) + ".xml")->GetFirstChild(El::p_cSld);
    if (OOXML::CSDObject* old = cSld->GetFirstChild(El::p_spTree)) cSld->RemoveChild(old);
    return cSld->AppendChild(std::move(tree));
}

// Children that the schema allows in a p:sp, in its order.
::testing::AssertionResult InSchemaOrderOfShape(const OOXML::CSDObject* shape)
{
    const uint16_t type = OOXML::Schema::FindType("CT_Shape");
    int order = -1;
    for (const OOXML::CSDObject* child : shape->GetChildList()) {
        const OOXML::Schema::Particle* particle = OOXML::Schema::FindParticle(type, child->GetType());
        const std::string name = QelUtf16ToUtf8(child->GetName().GetString());
        if (!particle) return ::testing::AssertionFailure() << name << " is no child of p:sp";
        if (particle->order < order) return ::testing::AssertionFailure() << name << " is out of order";
        order = particle->order;
    }
    return ::testing::AssertionSuccess();
}

std::string Narrow(const CQelStringW& s)
{
    return QelUtf16ToUtf8(s.GetString());
}

class WordArtTree : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
};

} // namespace

TEST_F(WordArtTree, ComesInDrawsAndGoesOutWithASchemaValidFallback)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    // Top-level word art whose text child wins over its text attribute, and
    // word art inside a group with the attribute only (and the highest id).
    const std::string tree =
        "<p:spTree xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
        WordArt(7,
                "text=\"Not this\" templateIndex=\"2\" shapeIndex=\"3\" fontName=\"DejaVu Sans\" "
                "fontSize=\"40\" b=\"1\"",
                WordArtXfrm(914400, 914400, 5486400, 1828800), "<zp:text>Word\nArt</zp:text>") +
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"8\" name=\"Group\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr>" +
        "<a:xfrm><a:off x=\"914400\" y=\"3657600\"/><a:ext cx=\"5486400\" cy=\"914400\"/><a:chOff "
        "x=\"914400\" "
        "y=\"3657600\"/><a:chExt cx=\"5486400\" cy=\"914400\"/></a:xfrm></p:grpSpPr>" +
        WordArt(14, "text=\"Grouped\" fontName=\"DejaVu Sans\" fontSize=\"24\" i=\"1\"",
                WordArtXfrm(914400, 3657600, 5486400, 914400), "") +
        "</p:grpSp></p:spTree>";
    ASSERT_EQ(ImportShapeTree(deck.ShapeTree(1, tree), part), 1);
    EXPECT_EQ(part.shapeIdCounter, 14u); // word art ids count too
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 2);
    CZorGlyphora* art = AsGlyphora(forms.GetAt(0).Get());
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(ClassifyShape(forms.GetAt(0).Get()), kShapeKindWordArt);
    EXPECT_EQ(forms.GetAt(0)->GetId(), 7u);
    const GlyphoraSettings& settings = art->GetSettings();
    EXPECT_EQ(Narrow(settings.text), "Word\nArt");
    EXPECT_EQ(settings.templateIndex, 2);
    EXPECT_EQ(settings.shapeIndex, 3u);
    EXPECT_EQ(Narrow(settings.fontName), "DejaVu Sans");
    EXPECT_EQ(settings.fontSize, 40u);
    EXPECT_EQ(settings.bold, 1);
    EXPECT_EQ(settings.italic, 0);
    // The frame is the file's, not the measured size of the text.
    EXPECT_FLOAT_EQ(Qel::Shape::GetWorldTransform(*art).frame.width, 6 * kWordArtInch);
    Qel::Memory::SharePtr<Form> grouped;
    forms.GetAt(1)->GetChild(grouped, 0);
    CZorGlyphora* inner = AsGlyphora(grouped.Get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Narrow(inner->GetSettings().text), "Grouped");
    EXPECT_EQ(inner->GetSettings().italic, 1);
    EXPECT_EQ(inner->GetSettings().fontSize, 24u);

    // Drawn: the blue letters inside their frames, nothing above the first.
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, *part.GetPage(), 0.5f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR")) {
        const std::string path = std::string(folder) + "/wordart.png";
        picture->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(path).c_str()), Qel::Shape::kImagePng,
                                       96.0f);
    }
    const auto bluePixels = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 480; ++x)
                count += (ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFFu) == 0x2040C0u;
        return count;
    };
    EXPECT_EQ(bluePixels(0, 46), 0);
    EXPECT_GT(bluePixels(48, 144), 1000); // the arch of "Word Art" (1 to 3 inches down)
    EXPECT_GT(bluePixels(192, 240), 500); // the grouped word art (4 to 5 inches down)

    // Written: the text's line ends as line feeds.
    art->GetSettingsRef().text = u"Word\r\nArt";
    CSlidePart& target = deck.Reading(2);
    OOXML::CSDObject* out = deck.ShapeTree(2, "<p:spTree/>");
    EXPECT_EQ(ExportShapeTree(out, forms, target), 1);
    EXPECT_EQ(ChildNames(out), "nvGrpSpPr grpSpPr AlternateContent grpSp");
    const OOXML::CSDObject* alternate = out->GetFirstChild(El::mc_AlternateContent);
    EXPECT_EQ(ChildNames(alternate), "Choice Fallback");
    const OOXML::CSDObject* choice = alternate->GetFirstChild(El::mc_Choice);
    EXPECT_EQ(Attr(choice, At::Requires), "zp");
    const OOXML::CSDObject* element = choice->GetFirstChild(El::zp_glyphora);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Narrow(element->GetString(At::text)), "Word\nArt");
    EXPECT_EQ(Attr(element, At::shapeIndex), "3");
    EXPECT_EQ(Attr(element, At::templateIndex), "2");
    EXPECT_EQ(Attr(element, At::fontName), "DejaVu Sans");
    EXPECT_EQ(element->GetDouble(At::fontSize), 40.0);
    EXPECT_EQ(ChildNames(element), "nvSpPr spPr text");
    EXPECT_EQ(Narrow(element->GetFirstChild(El::zp_text)->GetText()), "Word\nArt");
    // The word-art element carries no geometry; the fallback carries the outline.
    const OOXML::CSDObject* spPr = element->GetFirstChild(El::p_spPr);
    EXPECT_EQ(spPr->GetFirstChild(El::a_custGeom), nullptr);
    EXPECT_EQ(spPr->GetFirstChild(El::a_prstGeom), nullptr);
    const OOXML::CSDObject* fallback = alternate->GetFirstChild(El::mc_Fallback)->GetFirstChild(El::p_sp);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(ChildNames(fallback), "nvSpPr spPr");
    EXPECT_TRUE(InSchemaOrderOfShape(fallback));
    EXPECT_NE(fallback->GetFirstChild(El::p_spPr)->GetFirstChild(El::a_custGeom), nullptr);
    EXPECT_EQ(Attr(fallback->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_cNvPr), At::id), "7");
    // Word art in a group goes out the same way inside the group.
    EXPECT_EQ(ChildNames(out->GetFirstChild(El::p_grpSp)), "nvGrpSpPr grpSpPr AlternateContent");

    // Read back as a file: the choice is taken, the same word art comes in.
    CSlidePart& again = deck.Reading(3);
    OOXML::CSDObject* reread = ReadBack(deck, 3, out);
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(ImportShapeTree(reread, again), 1);
    const Qel::Shape::Forms& back = again.GetPage()->GetContent().GetForms();
    ASSERT_EQ(back.GetCount(), 2);
    CZorGlyphora* backArt = AsGlyphora(back.GetAt(0).Get());
    ASSERT_NE(backArt, nullptr);
    art->GetSettingsRef().text = u"Word\nArt";
    EXPECT_TRUE(backArt->GetSettings() == art->GetSettings());
    EXPECT_EQ(Qel::Shape::GetWorldTransform(*backArt).frame, Qel::Shape::GetWorldTransform(*art).frame);
    Qel::Memory::SharePtr<Form> backGrouped;
    back.GetAt(1)->GetChild(backGrouped, 0);
    ASSERT_NE(AsGlyphora(backGrouped.Get()), nullptr);
    EXPECT_EQ(Narrow(AsGlyphora(backGrouped.Get())->GetSettings().text), "Grouped");
}

// Word art that is a placeholder stays word art; a file's unusable font
// size leaves the default.
TEST_F(WordArtTree, PlaceholderWordArtAndUnusableFontSizes)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    const std::string tree =
        "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" "
        "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
        "<zp:glyphora text=\"Title\" fontSize=\"-5\"><p:nvSpPr><p:cNvPr id=\"2\" name=\"T\"/><p:cNvSpPr/>"
        "<p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr>" +
        WordArtXfrm(0, 0, 914400, 914400) +
        "</p:spPr></zp:glyphora><zp:glyphora text=\"Huge\" fontSize=\"1e300\"><p:nvSpPr><p:cNvPr id=\"3\" "
        "name=\"H\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></zp:glyphora></p:spTree>";
    ASSERT_EQ(ImportShapeTree(deck.ShapeTree(1, tree), part), 1);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 2);
    EXPECT_TRUE(IsPlaceholder(forms.GetAt(0).Get()));
    for (int i = 0; i < 2; ++i) {
        CZorGlyphora* art = AsGlyphora(forms.GetAt(i).Get());
        ASSERT_NE(art, nullptr) << i;
        EXPECT_EQ(art->GetSettings().fontSize, GlyphoraSettings{}.fontSize) << i;
    }
}
