// Hit tests of show shapes: a filled shape is hit where it is drawn now
// (after an animation moved it), an outline only within the tolerance of a
// line it draws, a text on its paragraphs as laid out; and what a shape's
// click hyperlink offers (tooltip, click effect, media).
#include "animation/animationservices.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/zorshape.h"
#include "document/slidepage.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/shape.h"
#include "shape/render/shapesurface.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/shape/form/formtesthelpers.h"

#include <gtest/gtest.h>

namespace RuzuHitTestTest {

using namespace Stsa;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

constexpr float kInch = 914400.0f;

// A slide of three rectangles, each 1 x 1 inch (96 x 96 page pixels): filled
// at (1, 1) inch, outlined without fill at (3, 1), neither at (5, 1).
struct Slide
{
    Slide()
    {
        slide = deck.NewSlide();
        filled = Place(1.0f, DocTest::Solid(0x20, 0x40, 0x80), false);
        outlined = Place(3.0f, {}, true);
        bare = Place(5.0f, {}, false);
        bareNoLine = Place(7.0f, {}, false, true);
        page = std::make_unique<CZorRuzuPage>(slide, 9144000.0f, 6858000.0f);
        page->SetRuzuShapes(BuildRuzuShapeContainer(page.get()));
    }
    int Place(float x, const UniquePtr<Qel::Shape::Brush>& fill, bool line, bool noLine = false)
    {
        SharePtr<Qel::Shape::Form> rect = DocTest::LibraryRect({1, x * kInch, kInch, kInch, kInch}, fill);
        if (noLine) {
            std::unique_ptr<Qel::Shape::Pen> pen = Qel::Shape::Pen::CreateDefault();
            pen->SetBrush(UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::EmptyBrush::Create()));
            static_cast<Qel::Shape::Shape*>(rect.Get())->GetShapeProperties().line =
                UniquePtr<Qel::Shape::Pen>::Adopt(std::move(pen));
        }
        if (line) {
            std::unique_ptr<Qel::Shape::Pen> pen = Qel::Shape::Pen::CreateDefault();
            pen->SetBrush(DocTest::Solid(0, 0, 0));
            static_cast<Qel::Shape::Shape*>(rect.Get())->GetShapeProperties().line =
                UniquePtr<Qel::Shape::Pen>::Adopt(std::move(pen));
        }
        SharePtr<Qel::Shape::Form> shape = SharePtr<Qel::Shape::Form>::Adopt(NewZorShape(rect));
        DocTest::Add(*slide, shape);
        return int(shape->GetId());
    }
    CZorRuzuShape* Shape(int id)
    {
        return static_cast<CZorRuzuShape*>(page->GetRuzuShapes()->FindShape(id, 0));
    }
    bool Hit(int id, LONG x, LONG y, float zoom = 1.0f)
    {
        return HitTestRuzuShape(surface, zoom, *Shape(id), POINT{x, y}, nullptr);
    }

    DocTest::Deck deck;
    SharePtr<CZorSlidePage> slide;
    std::unique_ptr<CZorRuzuPage> page;
    int filled = 0, outlined = 0, bare = 0, bareNoLine = 0;
    Qel::Shape::Surface surface{Qel::Shape::Render::SizeI{1, 1}, Qel::Shape::PointF{0, 0}, nullptr, nullptr};
};

TEST(RuzuHitTest, ShapesAreHitWhereTheyAreDrawnNow)
{
    Slide s;
    ASSERT_NE(s.Shape(s.filled), nullptr);
    EXPECT_TRUE(s.Hit(s.filled, 140, 140));
    EXPECT_FALSE(s.Hit(s.filled, 140, 260));
    // An entrance moved it 300 pixels down: it is hit there, not where the
    // slide has it.
    s.Shape(s.filled)->MoveTo(96, 396);
    EXPECT_TRUE(s.Hit(s.filled, 140, 440));
    EXPECT_FALSE(s.Hit(s.filled, 140, 140));
    // Scaled to twice its size about its corner.
    s.Shape(s.filled)->SetCurrentRect(RECT{96, 396, 288, 588});
    EXPECT_TRUE(s.Hit(s.filled, 280, 580));
}

TEST(RuzuHitTest, OutlinesCountWithinTheirToleranceOnlyWhereALineIsDrawn)
{
    Slide s;
    // The outlined rectangle's left edge is at x = 288.
    EXPECT_TRUE(s.Hit(s.outlined, 288, 140));
    EXPECT_TRUE(s.Hit(s.outlined, 284, 140));
    EXPECT_FALSE(s.Hit(s.outlined, 270, 140));
    // Its inside is not filled.
    EXPECT_FALSE(s.Hit(s.outlined, 336, 140));
    // At twice the zoom the ten device pixels are five page pixels.
    EXPECT_FALSE(s.Hit(s.outlined, 280, 140, 2.0f));
    EXPECT_TRUE(s.Hit(s.outlined, 285, 140, 2.0f));
    // Without fill and with no line nothing hits, not even at the edge.
    EXPECT_FALSE(s.Hit(s.bareNoLine, 672, 140));
    EXPECT_FALSE(s.Hit(s.bareNoLine, 676, 140));
    EXPECT_FALSE(s.Hit(s.bareNoLine, 720, 140));
}

TEST(RuzuHitTest, TopmostShownShapeAnswers)
{
    Slide s;
    CZorRuzuShapeContainer& shapes = *s.page->GetRuzuShapes();
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{140, 140}), s.Shape(s.filled));
    // Moved under the outlined one's edge: the later shape is on top.
    s.Shape(s.filled)->MoveTo(250, 96);
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{288, 140}), s.Shape(s.outlined));
    s.Shape(s.outlined)->SetVisible(0);
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{288, 140}), s.Shape(s.filled));
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{900, 700}), nullptr);
}

TEST(RuzuHitTest, HyperlinkTooltipsClickEffectsAndMedia)
{
    Slide s;
    EXPECT_EQ(GetRuzuShapeHyperlink(*s.Shape(s.filled)), nullptr);
    EXPECT_FALSE(HasClickEffect(nullptr));
    IZorShape* shape = AsZorShape(s.Shape(s.filled)->GetForm());
    ASSERT_NE(shape, nullptr);

    auto link = std::make_unique<HyperlinkInfo>();
    link->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"https://example.org/")));
    shape->SetHyperlink(std::move(link));
    const HyperlinkInfo* url = GetRuzuShapeHyperlink(*s.Shape(s.filled));
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(std::u16string(GetHyperlinkTooltip(url).GetString()), u"https://example.org/");
    EXPECT_TRUE(HasClickEffect(url));
    EXPECT_EQ(GetRuzuShapeMediaClass(*s.Shape(s.filled)), 0);

    auto tipped = std::make_unique<HyperlinkInfo>();
    tipped->SetTooltip(CQelStringW(u"Our site"));
    tipped->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"https://example.org/")));
    shape->SetHyperlink(std::move(tipped));
    EXPECT_EQ(std::u16string(GetHyperlinkTooltip(GetRuzuShapeHyperlink(*s.Shape(s.filled))).GetString()),
              u"Our site");

    // A link that does nothing has no click effect and no tooltip.
    shape->SetHyperlink(std::make_unique<HyperlinkInfo>());
    EXPECT_FALSE(HasClickEffect(GetRuzuShapeHyperlink(*s.Shape(s.filled))));
    EXPECT_TRUE(GetHyperlinkTooltip(GetRuzuShapeHyperlink(*s.Shape(s.filled))).IsEmpty());

    struct Case
    {
        int kind;
        int mediaClass;
    };
    for (const Case& c : {Case{kHyperlinkMediaMovie, 1}, Case{kHyperlinkMediaFlash, 3}}) {
        auto media = std::make_unique<HyperlinkInfo>();
        media->SetAction(
            std::make_unique<CZorHyperlinkVideoFileAction>(CQelStringW(u"/tmp/clip.mp4"), c.kind));
        shape->SetHyperlink(std::move(media));
        EXPECT_EQ(GetRuzuShapeMediaClass(*s.Shape(s.filled)), c.mediaClass) << c.kind;
        EXPECT_EQ(std::u16string(GetRuzuShapeMediaPath(*s.Shape(s.filled)).GetString()), u"/tmp/clip.mp4");
    }
    auto sound = std::make_unique<HyperlinkInfo>();
    sound->SetAction(std::make_unique<CZorHyperlinkAudioFileAction>(CQelStringW(u"/tmp/ring.wav")));
    shape->SetHyperlink(std::move(sound));
    EXPECT_EQ(GetRuzuShapeMediaClass(*s.Shape(s.filled)), 2);
}

TEST(RuzuHitTest, InAGroupTheTopmostMemberUnderThePointGivesTheLink)
{
    DocTest::Deck deck;
    SharePtr<CZorSlidePage> slide = deck.NewSlide();
    // Members of one inch: the first from 1 inch with a link, the second
    // from 1.5 inch on top of it without one.
    const Qel::Shape::OptRectF frame{1, kInch, kInch, 2 * kInch, kInch};
    auto group = FormTest::NewGroup(frame, frame);
    auto member = [&](float x) {
        return SharePtr<Qel::Shape::Form>::Adopt(
            NewZorShape(DocTest::LibraryRect({1, x, kInch, kInch, kInch}, DocTest::Solid(0x80, 0x80, 0x80))));
    };
    SharePtr<Qel::Shape::Form> linked = member(kInch);
    auto link = std::make_unique<HyperlinkInfo>();
    link->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"https://example.org/")));
    AsZorShape(linked.Get())->SetHyperlink(std::move(link));
    group->AppendChild(linked);
    group->AppendChild(member(1.5f * kInch));
    DocTest::Add(*slide, FormTest::AsForm(std::move(group)));
    CZorRuzuPage page(slide, 9144000.0f, 6858000.0f);
    page.SetRuzuShapes(BuildRuzuShapeContainer(&page));
    CZorRuzuShape* shape = nullptr;
    for (const auto& s : page.GetRuzuShapes()->GetShapes())
        if (!s->IsMasterShape() && s->GetForm()->GetChildCount() > 0) shape = s.get();
    ASSERT_NE(shape, nullptr);
    Qel::Shape::Surface surface{Qel::Shape::Render::SizeI{1, 1}, Qel::Shape::PointF{0, 0}, nullptr, nullptr};
    EXPECT_EQ(GetRuzuShapeHyperlinkAt(surface, 1.0f, *shape, POINT{110, 140}),
              AsZorShape(linked.Get())->GetHyperlink());
    EXPECT_EQ(GetRuzuShapeHyperlinkAt(surface, 1.0f, *shape, POINT{170, 140}), nullptr);
    EXPECT_EQ(GetRuzuShapeHyperlinkAt(surface, 1.0f, *shape, POINT{110, 300}), nullptr);
    // Moved by an animation, the members are asked where they are now.
    shape->MoveTo(int(shape->GetBounds().left), int(shape->GetBounds().top) + 200);
    EXPECT_EQ(GetRuzuShapeHyperlinkAt(surface, 1.0f, *shape, POINT{110, 340}),
              AsZorShape(linked.Get())->GetHyperlink());
}

TEST(RuzuHitTest, TextIsHitOnItsLaidOutParagraphs)
{
    FormatsTest::TestEngine engine;
    Qel::Shape::OOXml::InitializeShapeEngine(914400.0f);
    RegisterPresentationElementReaders();
    RegisterAnimationServices();
    struct Services
    {
        ~Services() { UnregisterAnimationServices(); }
    } const services;
    CZorDocumentPtr document = CreateDocument();
    CZorFilterManager manager;
    WCHAR format[32] = {};
    const std::u16string path = QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR) + "/animations.pptx");
    FormatsTest::TestMarker marker(document.get());
    ASSERT_TRUE(manager.DetectFormat(path.c_str(), format) &&
                manager.ImportEx(&marker, path.c_str(), format, nullptr, 0));
    // Slide 2: a title of one paragraph (shape 2) and a text of three
    // (shape 3) from (48, 168), each line about 45 to 54 pixels high.
    CZorRuzuPage page(document->GetSlideAt(1), 9144000.0f, 6858000.0f);
    page.SetRuzuShapes(BuildRuzuShapeContainer(&page));
    RuzuFrameBuffers buffers;
    buffers.SetZoom(1.0f);
    ASSERT_TRUE(buffers.CreateFrameBitmaps(960, 720));
    buffers.RenderPage(&page, 0);
    Qel::Shape::Surface surface{Qel::Shape::Render::SizeI{1, 1}, Qel::Shape::PointF{0, 0}, nullptr, nullptr};
    auto* text = static_cast<CZorRuzuShape*>(page.GetRuzuShapes()->FindShape(3, 0));
    auto* title = static_cast<CZorRuzuShape*>(page.GetRuzuShapes()->FindShape(2, 0));
    ASSERT_TRUE(text && title);
    struct Case
    {
        LONG y;
        bool hit;
        int paragraph;
    };
    for (const Case& c : {Case{195, true, 0}, Case{240, true, 1}, Case{295, true, 2}, Case{420, false, -1}}) {
        int paragraph = -7;
        EXPECT_EQ(HitTestRuzuShape(surface, 1.0f, *text, POINT{110, c.y}, &paragraph), c.hit) << c.y;
        EXPECT_EQ(paragraph, c.paragraph) << c.y;
    }
    // Moved by an animation, the paragraphs are hit where they are now.
    text->MoveTo(48, 268);
    int paragraph = -7;
    EXPECT_TRUE(HitTestRuzuShape(surface, 1.0f, *text, POINT{110, 340}, &paragraph));
    EXPECT_EQ(paragraph, 1);
    // A text of one paragraph reports -1.
    RECT bounds = title->GetBounds();
    bool anyHit = false;
    for (LONG y = bounds.top; y < bounds.bottom && !anyHit; y += 4)
        if (HitTestRuzuShape(surface, 1.0f, *title, POINT{bounds.left + 20, y}, &paragraph)) {
            anyHit = true;
            EXPECT_EQ(paragraph, -1);
        }
    EXPECT_TRUE(anyHit);
}

} // namespace RuzuHitTestTest
