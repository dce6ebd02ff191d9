// Page backgrounds: own fills and theme references come in (the last fill,
// the reference over the fill, the black-and-white mode), draw through the
// theme, and go out as p:bgRef or p:bgPr.
#include "document/pages/slidebackground.h"
#include "document/pages/slidemaster.h"
#include "document/render/sliderender.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/presentationml/background.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/glow.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "tests/formats/testelements.h"
#include "tests/shape/testsupport.h"
#include "text/model/textdrawattribute.h"
#include "text/model/textobject.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;
using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// A slide master part with a page on the default theme, made afresh for each case so that load
// status and background do not carry over from one to the next.
struct MasterPage
{
    MasterPage() { part.CreatePage(SharePtr<Theme>::Adopt(Theme::CreateDefault(true))); }
    // Dereferences without a check, which holds because the constructor has already created the
    // page.
    CZorSlideMaster& Page() { return *part.GetPageRef().Get(); }
    CSlideMasterPart part;
};

// Resolves a background to a colour packed as 0xRRGGBB, so (255, 0, 0) becomes 0xFF0000. No
// background, no brush and a brush that is not solid all give 0xDEAD. That is also a possible
// colour, (0, 222, 173), so no test may expect it.
uint32_t SolidRgb(const SlideBackground* background, const Theme* theme)
{
    const UniquePtr<Brush> brush = background ? background->ResolveBrush(theme) : UniquePtr<Brush>();
    const auto* solid = dynamic_cast<const SolidBrush*>(brush.Get());
    if (!solid) return 0xDEAD;
    const Rgb rgb = solid->GetColor().GetRgb();
    return (uint32_t(rgb.red) << 16) | (uint32_t(rgb.green) << 8) | rgb.blue;
}

// The centre pixel of the page drawn at a quarter size.
uint32_t CentrePixel(CZorSlideMaster& page, const char* name)
{
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, page, 0.25f, {});
    if (!picture.Get()) return 0xDEAD;
    // For looking at the result by eye: with the variable set, the picture is also saved. The name
    // is the same for the cases of the table test, so the file left behind is that of the last
    // one.
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/" + name).c_str()),
                                       kImagePng, 96.0f);
    // The page is 10 by 7.5 inches, 960 by 720 pixels at 96 dpi, and a quarter of that is 240 by
    // 180, which puts the centre at 120, 90. The mask drops the top byte so the value compares
    // with plain 0xRRGGBB.
    return ShapeTest::PixelOf(picture->GetImpl(), 120, 90) & 0xFFFFFFu;
}

} // namespace

// Runs each case through import, drawing, export and a second import. The failure case goes the
// whole way too, since the fill that was read before the bad one makes a complete background.
TEST(Background, FillsAndReferencesComeInDrawAndGoOut)
{
    const struct
    {
        const char* xml;
        // The load status the part should have after the import.
        int status;
        // True when the fill should hold a theme reference rather than a brush of its own.
        bool reference;
        uint32_t drawn;
        BlackWhiteMode mode;
        const char* written; // children of the written p:bg
        int effects;         // effects the background keeps
    } cases[] = {
        // Two fills: the last stays; the effects of p:bgPr are kept.
        {"<p:bg bwMode=\"grayWhite\"><p:bgPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
         "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:effectLst><a:glow rad=\"10\">"
         "<a:srgbClr val=\"FF0000\"/></a:glow></a:effectLst></p:bgPr></p:bg>",
         PartLoadClean, false, 0x00FF00, BlackWhiteGrayWhite, "bgPr", 1},
        // A reference into the background fill styles, with its colour.
        {"<p:bg><p:bgRef idx=\"1001\"><a:srgbClr val=\"FF0000\"/></p:bgRef></p:bg>", PartLoadClean, true,
         0xFF0000, BlackWhiteUnset, "bgRef", 0},
        // Both: the reference stays, without the effects of p:bgPr.
        {"<p:bg bwMode=\"black\"><p:bgPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:effectLst>"
         "<a:glow rad=\"10\"><a:srgbClr val=\"FF0000\"/></a:glow></a:effectLst>"
         "</p:bgPr><p:bgRef idx=\"1001\"><a:srgbClr val=\"FFFF00\"/></p:bgRef></p:bg>",
         PartLoadClean, true, 0xFFFF00, BlackWhiteBlack, "bgRef", 0},
        // A fill that cannot be read fails the part; the fill read before it stays.
        {"<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:solidFill/></p:bgPr></p:bg>",
         PartLoadPartFailed, false, 0x0000FF, BlackWhiteUnset, "bgPr", 0},
    };
    for (const auto& c : cases) {
        MasterPage master;
        ElementPtr bg = Parse(El::p_bg, c.xml);
        // The result is 1 even in the case with an unreadable fill. That failure is reported
        // through the part's load status, which is why the next line checks it separately.
        EXPECT_EQ(ImportBackground(bg.get(), master.part, master.Page()), 1);
        EXPECT_EQ(master.part.GetLoadStatus(), c.status) << c.xml;
        const SlideBackground* background = master.Page().GetContent().GetBackground();
        ASSERT_NE(background, nullptr);
        ASSERT_TRUE(background->HasFill());
        // A reference is kept inside the fill, so HasFill is true for both kinds and themeRef is
        // what tells them apart.
        EXPECT_EQ(background->fill->themeRef != nullptr, c.reference) << c.xml;
        EXPECT_EQ(background->bwMode, c.mode) << c.xml;
        // A background without effects may hold no effect list at all, which counts as 0.
        EXPECT_EQ(background->effects.Get() ? static_cast<int>(background->effects->GetCount()) : 0,
                  c.effects)
            << c.xml;
        EXPECT_EQ(CentrePixel(master.Page(), "background.png"), c.drawn) << c.xml;

        // An empty p:cSld, so the p:bg found afterwards can only come from the export.
        ElementPtr cSld = Make(El::p_cSld);
        ExportBackground(cSld.get(), master.part, master.Page());
        OOXML::CSDObject* written = cSld->GetFirstChild(El::p_bg);
        ASSERT_NE(written, nullptr);
        // The exact match also shows that a single child is written: with both forms in the input
        // only bgRef goes out.
        EXPECT_EQ(ChildNames(written), c.written);
        if (c.effects) {
            EXPECT_EQ(ChildNames(written->GetFirstChild(El::p_bgPr)->GetFirstChild(El::a_effectLst)), "glow");
        }
        // Compares with the input rather than a table value, so the cases without bwMode check
        // that none is added.
        EXPECT_EQ(Attr(written, At::bwMode), Attr(bg.get(), At::bwMode));

        // Read back: the same background.
        MasterPage again;
        // Read into a fresh master, so equality cannot come from what the first import left
        // behind. For the unreadable fill this works because the model, and so the written XML,
        // holds just the blue one.
        ImportBackground(written, again.part, again.Page());
        EXPECT_TRUE(*again.Page().GetContent().GetBackground() == *background) << c.xml;
    }
}

TEST(Background, WithoutFillOrReferenceThePageKeepsItsBackground)
{
    MasterPage master;
    // A copy and not a reference, as the import works on the page's own background and would
    // otherwise be compared with itself.
    const SlideBackground before = *master.Page().GetContent().GetBackground();
    ElementPtr bg = Parse(El::p_bg, "<p:bg bwMode=\"white\"/>");
    // An element with only a mode counts as handled and returns 1, though the background stays
    // equal to the copy. A null element returns 0.
    EXPECT_EQ(ImportBackground(bg.get(), master.part, master.Page()), 1);
    EXPECT_TRUE(*master.Page().GetContent().GetBackground() == before);
    EXPECT_EQ(ImportBackground(nullptr, master.part, master.Page()), 0);
}

// Builds the background directly in the model, so the export is tested without the importer, and
// then checks the conversions between file and model modes.
TEST(Background, ModesEffectsAndReferencesAreWrittenAsTheModelHoldsThem)
{
    MasterPage master;
    // Mode 5 (grey outline) and unset write no bwMode; effects are written.
    auto background =
        SlideBackground::FromBrush(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(1, 2, 3))));
    // A mode that has no bwMode to write, so the attribute must be missing from the element below.
    background->bwMode = BlackWhiteGrayOutline;
    std::unique_ptr<Effects> effects = Effects::Create();
    effects->Set(SharePtr<Effect>::Adopt(std::make_unique<Glow>(Color::FromRgb(9, 9, 9), 12700.0f)));
    // Ownership passes from the local pointer to the background, and with SetBackground on to the
    // page; neither local may be used after its move.
    background->effects = UniquePtr<Effects>::Adopt(std::move(effects));
    master.Page().SetBackground(std::move(background));
    ElementPtr cSld = Make(El::p_cSld);
    ExportBackground(cSld.get(), master.part, master.Page());
    OOXML::CSDObject* bg = cSld->GetFirstChild(El::p_bg);
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->HasAttribute(At::bwMode));
    // The names are in document order: the schema has the fill before the effect list in p:bgPr.
    EXPECT_EQ(ChildNames(bg->GetFirstChild(El::p_bgPr)), "solidFill effectLst");
    EXPECT_EQ(ChildNames(bg->GetFirstChild(El::p_bgPr)->GetFirstChild(El::a_effectLst)), "glow");

    // A table of the mode conversions both ways.
    EXPECT_EQ(BackgroundModeFromFile(1), BlackWhiteAuto);
    // A file value without a mode in the model comes back as unset.
    EXPECT_EQ(BackgroundModeFromFile(11), BlackWhiteUnset);
    EXPECT_EQ(BackgroundModeToFile(BlackWhiteGrayWhite), 5);
    EXPECT_EQ(BackgroundModeToFile(BlackWhiteColor), 0);
    // 40 lies outside the named modes and gives 0, the same as BlackWhiteColor, whereas unset
    // gives -1.
    EXPECT_EQ(BackgroundModeToFile(static_cast<BlackWhiteMode>(40)), 0);
    EXPECT_EQ(BackgroundModeToFile(BlackWhiteUnset), -1);
}

TEST(Background, ThemeFillReferencesResolveToTheThemesStyles)
{
    const SharePtr<Theme> theme = SharePtr<Theme>::Adopt(Theme::CreateDefault(true));
    const Color red = Color::FromRgb(255, 0, 0);
    // An own fill wins over a reference; a reference needs a theme.
    auto both =
        SlideBackground::FromBrush(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(0, 0, 255))));
    // Gives one fill both a blue brush and a red reference, so the colour that comes back shows
    // which was used.
    both->fill->themeRef = StyleRef::Create(1001, red);
    EXPECT_EQ(SolidRgb(both.get(), theme.Get()), 0x0000FFu);
    auto reference = SlideBackground::FromStyleRef(1001, red);
    // 1001 is the first background fill style, and the colour passed with the reference takes the
    // place of the style's placeholder colour, hence pure red.
    EXPECT_EQ(SolidRgb(reference.get(), theme.Get()), 0xFF0000u);
    EXPECT_TRUE(reference->ResolveBrush(nullptr).IsEmpty());
    // 0 and 1000 are the empty brush, not a missing one; an index past the
    // theme's styles is none.
    for (int32_t none : {0, 1000}) {
        // The background is a temporary that is gone after this statement, so the brush has to be
        // owned by the caller.
        const UniquePtr<Brush> brush = SlideBackground::FromStyleRef(none, red)->ResolveBrush(theme.Get());
        // IsEmpty on the pointer asks whether there is a brush at all; the type checked next says
        // that the brush paints nothing.
        ASSERT_FALSE(brush.IsEmpty()) << none;
        EXPECT_EQ(brush->GetType(), Brush::kEmpty);
    }
    EXPECT_TRUE(SlideBackground::FromStyleRef(9, red)->ResolveBrush(theme.Get()).IsEmpty());
}

namespace {

// A shape tree of two text boxes.
std::string TextBoxes()
{
    // The root group takes id 1, so the two boxes get 2 and 3 from k + 2.
    std::string xml = "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                      "</p:nvGrpSpPr><p:grpSpPr/>";
    // Each box is 914400 by 457200 EMU, 1 by 0.5 inch, at the same place. The run names no colour
    // of its own.
    for (int k = 0; k < 2; ++k)
        xml += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(k + 2) +
               "\" name=\"T\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" "
               "y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
               "</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\"/>"
               "<a:t>Words</a:t></a:r></a:p></p:txBody></p:sp>";
    return xml + "</p:spTree>";
}

} // namespace

// The text of a page's shapes is set against the page's background: the
// shapes a part reads after a new background take the new one, as the page
// moves those read before onto it.
TEST(Background, ShapesTextIsSetAgainstThePagesLatestBackground)
{
    MasterPage master;
    // Makes a p:bg with one solid fill of the given RRGGBB colour and an empty effect list.
    const auto solid = [](const char* rgb) {
        return Parse(El::p_bg, std::string("<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"") + rgb +
                                   "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>");
    };
    ElementPtr blue = solid("0000FF"), green = solid("00FF00");
    ElementPtr first = Parse(El::p_spTree, TextBoxes()), second = Parse(El::p_spTree, TextBoxes());
    ASSERT_TRUE(blue && green && first && second);
    // The order of the four imports is the point: the first tree is read while the page is blue
    // and has to be moved to green, the second is read when it is green already. Grouping the
    // backgrounds together would leave one of the two paths untested.
    EXPECT_EQ(ImportBackground(blue.get(), master.part, master.Page()), 1);
    EXPECT_EQ(ImportShapeTree(first.get(), master.part), 1);
    EXPECT_EQ(ImportBackground(green.get(), master.part, master.Page()), 1);
    EXPECT_EQ(ImportShapeTree(second.get(), master.part), 1);
    const Forms& forms = master.Page().GetContent().GetForms();
    // Two boxes from each tree: the second import adds to the page's shapes and does not replace
    // them, although both trees use the same ids.
    ASSERT_EQ(forms.GetCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        IZorShape* shape = AsZorShape(forms.GetAt(i).Get());
        ASSERT_NE(shape, nullptr) << i;
        // Filled in by the call below. The text object is then reached through a cast, which gives
        // null if the shape holds some other kind of contents.
        SharePtr<Contents> contents;
        shape->GetContents(contents);
        auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
        ASSERT_NE(text, nullptr) << i;
        ASSERT_NE(text->GetDrawAttribute()->GetColor(), nullptr) << i;
        // Green is expected at 0 and 1 as well, the boxes read under blue. A blue value there
        // would mean that the change of background did not reach existing text.
        EXPECT_EQ(*text->GetDrawAttribute()->GetColor(), Color::FromRgb(0, 255, 0)) << i;
    }
}
