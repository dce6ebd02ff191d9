// Hit tests of show shapes: a filled shape is hit where it is drawn now
// (after an animation moved it), an outline only within the tolerance of a
// line it draws, a text on its paragraphs as laid out; and what a shape's
// click hyperlink offers (tooltip, click effect, media).
#include "animation/core/ruzutext.h"
#include "animation/engine/animationservices.h"
#include "animation/text/textunitops.h"
#include "app/startup/engines.h"
#include "commands/ruzuactionids.h"
#include "document/model/docengine.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/pagetextcontext.h"
#include "document/shapes/texthyperlinkrecord.h"
#include "document/shapes/zorshape.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "foundation/record/hyperlinksound.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/graphics.h"
#include "platform/win/dc.h"
#include "ruzu/animation/animatedtextlayout.h"
#include "ruzu/modes/emphasisaction.h"
#include "ruzu/modes/shapeactiontracker.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzuoutline.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/connection.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/render/imagesource.h"
#include "shape/style/brush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/table/table.h"
#include "shape/table/tablelayout.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/ruzu/modetestsupport.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/testsupport.h"
#include "text/model/textdocument.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    CZorRuzuPage& shapes = *s.page;
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{140, 140}), s.Shape(s.filled));
    // Moved under the outlined one's edge: the later shape is on top.
    s.Shape(s.filled)->MoveTo(250, 96);
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{288, 140}), s.Shape(s.outlined));
    s.Shape(s.outlined)->SetVisible(0);
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{288, 140}), s.Shape(s.filled));
    EXPECT_EQ(FindRuzuShapeAt(s.surface, 1.0f, shapes, POINT{900, 700}), nullptr);
}

// The emphasis area of a built text: its paragraphs united with the shape,
// and for a text that turns, the square that holds that area at any angle;
// and the build's first unit (by its kind) decides whether it may be
// emphasised.
TEST(RuzuHitTest, TheEmphasisAreaAndFirstUnitOfABuiltText)
{
    Slide s;
    CZorRuzuShape& shape = *s.Shape(s.filled); // (96, 96) to (192, 192)
    CZorTextAnimationContainer text(s.filled, 0, 100, RECT{96, 96, 192, 192}, 0.0f, 0);
    CZorTextAnimationParagraph* paragraph = text.AddParagraph(0, 0);
    for (int i = 0; i < 2; ++i) {
        auto letter = std::make_unique<CZorTextAnimationPiece>(1, CQelStringW(u"a"), 0);
        letter->x = 150 + 100 * i, letter->y = 120, letter->width = 100, letter->height = 40;
        paragraph->AddWord()->AppendPiece(std::move(letter));
    }
    const RECT flat = BuiltTextEmphasisArea(shape, text);
    EXPECT_EQ(flat.left, 96);
    EXPECT_EQ(flat.top, 96);
    EXPECT_EQ(flat.right, 350);
    EXPECT_EQ(flat.bottom, 192);
    // Turned: centre (223, 144), radius hypot(127, 48) = 135.77 (cut to
    // whole pixels).
    text.rotate = 1;
    text.rotation = 30.0f;
    const RECT square = BuiltTextEmphasisArea(shape, text);
    EXPECT_EQ(square.left, 87);
    EXPECT_EQ(square.top, 8);
    EXPECT_EQ(square.right, 358);
    EXPECT_EQ(square.bottom, 279);

    // The first unit of the build's kind: paragraph, word group, letter.
    struct Case
    {
        int paragraph, word, letter;
        bool byParagraph, byWord, byLetter;
    };
    for (const Case& c : {Case{0, 0, 0, false, false, false}, Case{1, 0, 0, true, false, false},
                          Case{1, 1, 0, true, true, false}, Case{1, 0, 1, true, false, true},
                          Case{0, 1, 1, false, true, true}}) {
        paragraph->visible = c.paragraph;
        paragraph->words[0]->visible = c.word;
        paragraph->words[0]->pieces[0]->visible = c.letter;
        // The second word group shown never counts.
        paragraph->words[1]->visible = 1;
        EXPECT_EQ(IsFirstTextUnitShown(text, 0), c.byParagraph);
        EXPECT_EQ(IsFirstTextUnitShown(text, 1), c.byWord);
        EXPECT_EQ(IsFirstTextUnitShown(text, 2), c.byLetter);
    }
    EXPECT_FALSE(IsFirstTextUnitShown(CZorTextAnimationContainer(1, 0, 100, RECT{}, 0.0f, 0), 0));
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

    // A sound the shape keeps in the document plays from a file of the
    // binary cache with the sound's extension; a linked one from its path.
    if (!DocEngineObject()->IsInitialized()) {
        DocEngine::Initialize(*DocEngineObject());
        StartPageTextServices();
    }
    CZorBinCacheManager* cache = GetBinaryCache();
    ASSERT_TRUE(cache);
    const char riff[] = "RIFF\x24\0\0\0WAVEfmt ";
    const int id = cache->Add(riff, sizeof(riff));
    auto kept = std::make_unique<HyperlinkInfo>();
    kept->SetAction(std::make_unique<CZorHyperlinkWavAudioFileAction>(
        std::make_unique<HyperlinkSound>(id, CQelStringW(u"chime.WAV"), 0)));
    shape->SetHyperlink(std::move(kept));
    EXPECT_EQ(GetRuzuShapeMediaClass(*s.Shape(s.filled)), 2);
    const std::u16string file = GetRuzuShapeMediaPath(*s.Shape(s.filled)).GetString();
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file.substr(file.size() - 4), u".WAV");
    std::ifstream written(QelUtf16ToUtf8(file), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), std::string(riff, sizeof(riff)));
    auto linked = std::make_unique<HyperlinkInfo>();
    linked->SetAction(std::make_unique<CZorHyperlinkWavAudioFileAction>(
        std::make_unique<HyperlinkSound>(CQelStringW(u"/tmp/ding.wav"), CQelStringW(u"ding.wav"), 0)));
    shape->SetHyperlink(std::move(linked));
    EXPECT_EQ(std::u16string(GetRuzuShapeMediaPath(*s.Shape(s.filled)).GetString()), u"/tmp/ding.wav");
    // A movie kept in the document plays from the cache too.
    auto stored = std::make_unique<HyperlinkInfo>();
    stored->SetAction(std::make_unique<CZorHyperlinkVideoFileAction>(id, kHyperlinkMediaMovie));
    shape->SetHyperlink(std::move(stored));
    const std::u16string movie = GetRuzuShapeMediaPath(*s.Shape(s.filled)).GetString();
    EXPECT_FALSE(movie.empty());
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
    ASSERT_NE(GetRuzuMemberAt(surface, 1.0f, *shape, POINT{110, 140}), nullptr);
    EXPECT_EQ(GetRuzuMemberAt(surface, 1.0f, *shape, POINT{110, 140})->GetForm(), linked.Get());
    EXPECT_EQ(GetRuzuMemberAt(surface, 1.0f, *shape, POINT{110, 300}), nullptr);
    // A click on the member's link names the member, and its tooltip stands
    // at the member.
    RuzuFrameBuffers buffers;
    buffers.SetZoom(1.0f);
    buffers.CreateFrameBitmaps(960, 720);
    buffers.RenderPage(&page, 0);
    RuzuModeTest::FakeView view(&buffers);
    CZorRuzuShapeActionTracker tracker(&view, &buffers);
    tracker.ActAt(POINT{110, 140});
    ASSERT_EQ(view.commands, std::vector<int>{kRuzuActionShapeHyperlink});
    EXPECT_EQ(view.sets[0], int(linked->GetId()));
    tracker.RuzuTipAt(POINT{110, 140});
    EXPECT_EQ(view.tip, u"https://example.org/");
    EXPECT_EQ(view.tipArea.left, 96);
    EXPECT_EQ(view.tipArea.right, 192);
    // Moved by an animation, the members are asked where they are now.
    shape->MoveTo(int(shape->GetBounds().left), int(shape->GetBounds().top) + 200);
    EXPECT_EQ(GetRuzuShapeHyperlinkAt(surface, 1.0f, *shape, POINT{110, 340}),
              AsZorShape(linked.Get())->GetHyperlink());
}

// A sample deck read from the samples folder, one of its slides shown as a
// page at zoom 1 (drawn once, so that its texts are laid out).
struct SampleSlide
{
    SampleSlide(const char* name, int slideIndex)
    {
        StartShapeEngines();
        RegisterPresentationElementReaders();
        RegisterAnimationServices();
        CZorFilterManager manager;
        WCHAR format[32] = {};
        const std::u16string path = QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR) + "/" + name);
        FormatsTest::TestMarker marker(document.get());
        opened = manager.DetectFormat(path.c_str(), format) &&
                 manager.ImportEx(&marker, path.c_str(), format, nullptr, 0);
        if (opened) Show(slideIndex);
    }
    ~SampleSlide() { UnregisterAnimationServices(); }
    // The page built and drawn again (after a change to its forms).
    void Show(int slideIndex)
    {
        page = std::make_unique<CZorRuzuPage>(document->GetSlideAt(UINT(slideIndex)), 9144000.0f, 6858000.0f);
        page->SetRuzuShapes(BuildRuzuShapeContainer(page.get()));
        buffers.SetZoom(1.0f);
        buffers.CreateFrameBitmaps(960, 720);
        buffers.RenderPage(page.get(), 0);
    }
    CZorRuzuShape* Shape(int id)
    {
        return static_cast<CZorRuzuShape*>(page->GetRuzuShapes()->FindShape(id, 0));
    }

    FormatsTest::TestEngine engine;
    CZorDocumentPtr document = CreateDocument();
    bool opened = false;
    std::unique_ptr<CZorRuzuPage> page;
    RuzuFrameBuffers buffers;
    Qel::Shape::Surface surface{Qel::Shape::Render::SizeI{1, 1}, Qel::Shape::PointF{0, 0}, nullptr, nullptr};
};

TEST(RuzuHitTest, TextIsHitOnItsLaidOutParagraphs)
{
    // Slide 2: a title of one paragraph (shape 2) and a text of three
    // (shape 3) from (48, 168), each line about 45 to 54 pixels high.
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    Qel::Shape::Surface& surface = sample.surface;
    CZorRuzuShape* text = sample.Shape(3);
    CZorRuzuShape* title = sample.Shape(2);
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

TEST(RuzuHitTest, TurnedTextIsHitOnItsTurnedParagraphs)
{
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    // The three-paragraph text turned 30 degrees clockwise about its centre.
    Qel::Shape::Form* form = sample.Shape(3)->GetForm();
    // (A placeholder: it keeps the place its layout gives, now as its own.)
    Qel::Shape::Transformation turned = form->GetTransform();
    turned.rotation = Qel::Util::Degree(30.0f);
    form->SetTransformationSource(nullptr);
    form->SetTransform(turned);
    sample.Show(1);
    CZorRuzuShape* text = sample.Shape(3);
    const Qel::Shape::OptRectF frame = form->GetTransform().frame;
    const double cx = (double(frame.x) + double(frame.width) / 2) / 9525.0;
    const double cy = (double(frame.y) + double(frame.height) / 2) / 9525.0;
    auto turn = [&](double x, double y) {
        const double r = 30.0 * 3.14159265358979323846 / 180.0;
        const double dx = x - cx, dy = y - cy;
        return POINT{LONG(std::lround(cx + dx * std::cos(r) - dy * std::sin(r))),
                     LONG(std::lround(cy + dx * std::sin(r) + dy * std::cos(r)))};
    };
    // Points of the first and third paragraphs where the unturned text has
    // them, and where they are once turned.
    struct Case
    {
        double x, y;
        int paragraph;
    };
    for (const Case& c : {Case{110, 195, 0}, Case{110, 295, 2}}) {
        int paragraph = -7;
        EXPECT_TRUE(HitTestRuzuShape(sample.surface, 1.0f, *text, turn(c.x, c.y), &paragraph)) << c.y;
        EXPECT_EQ(paragraph, c.paragraph) << c.y;
        paragraph = -7;
        const bool unturned =
            HitTestRuzuShape(sample.surface, 1.0f, *text, POINT{LONG(c.x), LONG(c.y)}, &paragraph);
        EXPECT_FALSE(unturned && paragraph == c.paragraph) << c.y;
    }
}

TEST(RuzuHitTest, ARunsLinkComesBeforeTheShapesLink)
{
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    CZorRuzuShape* shape = sample.Shape(3);
    ASSERT_NE(shape, nullptr);
    CZorTextObject* text = GetTextObjectOfForm(shape->GetForm());
    ASSERT_NE(text, nullptr);
    // The first paragraph's characters link to a page; the shape's own click
    // link goes elsewhere.
    auto run =
        std::make_unique<CZorTextHyperLink>(WORD(0), WORD(text->GetDocument()->ParagraphAt(0)->GetLength()));
    auto runInfo = std::make_unique<HyperlinkInfo>();
    runInfo->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"https://example.org/run")));
    runInfo->highlightClick = 1;
    run->SetRecord(std::make_unique<CZorTextHyperlinkRecord>(std::move(runInfo)));
    text->GetDocument()->RangeDatas().Append(std::move(run));
    auto own = std::make_unique<HyperlinkInfo>();
    own->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"https://example.org/shape")));
    AsZorShape(shape->GetForm())->SetHyperlink(std::move(own));
    sample.Show(1);
    shape = sample.Shape(3);

    const HyperlinkInfo* onRun = GetRuzuTextHyperlinkAt(sample.surface, 1.0f, *shape, POINT{130, 195});
    ASSERT_NE(onRun, nullptr);
    EXPECT_EQ(std::u16string(GetHyperlinkTooltip(onRun).GetString()), u"https://example.org/run");
    EXPECT_EQ(GetRuzuHyperlinkAt(sample.surface, 1.0f, *shape, POINT{130, 195}), onRun);
    // Off the run the shape's link answers.
    EXPECT_EQ(GetRuzuTextHyperlinkAt(sample.surface, 1.0f, *shape, POINT{130, 295}), nullptr);
    const HyperlinkInfo* offRun = GetRuzuHyperlinkAt(sample.surface, 1.0f, *shape, POINT{130, 295});
    ASSERT_NE(offRun, nullptr);
    EXPECT_EQ(std::u16string(GetHyperlinkTooltip(offRun).GetString()), u"https://example.org/shape");
    // The run's link highlights on a click, the shape's own does not: the
    // shape is not drawn pressed.
    shape->SetVisible(1);
    RuzuModeTest::FakeView view(&sample.buffers);
    CZorRuzuShapeActionTracker tracker(&view, &sample.buffers);
    EXPECT_EQ(tracker.CanActAt(POINT{130, 195}), 1);
    EXPECT_EQ(tracker.GetHighlightAt(POINT{130, 195}), 0);
}

TEST(RuzuHitTest, ARunsMouseOverLinkActsWhenTheRunHasNoClickLink)
{
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    CZorRuzuShape* shape = sample.Shape(3);
    ASSERT_NE(shape, nullptr);
    CZorTextObject* text = GetTextObjectOfForm(shape->GetForm());
    ASSERT_NE(text, nullptr);
    const auto record = [](const char16_t* target) {
        auto info = std::make_unique<HyperlinkInfo>();
        info->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(target)));
        return std::make_unique<CZorTextHyperlinkRecord>(std::move(info));
    };
    // The first paragraph has a mouse-over link alone; the second a click
    // link and a mouse-over link.
    CZorTextDocument* document = text->GetDocument();
    const WORD first = WORD(document->ParagraphAt(0)->GetLength());
    const WORD second = WORD(first + document->ParagraphAt(1)->GetLength());
    auto over = std::make_unique<CZorTextHyperLink>(WORD(0), first);
    over->SetHoverRecord(record(u"https://example.org/over"));
    document->RangeDatas().Append(std::move(over));
    auto both = std::make_unique<CZorTextHyperLink>(first, second);
    both->SetRecord(record(u"https://example.org/click"));
    both->SetHoverRecord(record(u"https://example.org/also-over"));
    document->RangeDatas().Append(std::move(both));
    sample.Show(1);
    shape = sample.Shape(3);

    const HyperlinkInfo* onFirst = GetRuzuHyperlinkAt(sample.surface, 1.0f, *shape, POINT{130, 195});
    ASSERT_NE(onFirst, nullptr);
    EXPECT_EQ(std::u16string(GetHyperlinkTooltip(onFirst).GetString()), u"https://example.org/over");
    EXPECT_TRUE(HasClickEffect(onFirst));
    const HyperlinkInfo* onSecond = GetRuzuHyperlinkAt(sample.surface, 1.0f, *shape, POINT{130, 240});
    ASSERT_NE(onSecond, nullptr);
    EXPECT_EQ(std::u16string(GetHyperlinkTooltip(onSecond).GetString()), u"https://example.org/click");
    EXPECT_EQ(GetRuzuHyperlinkAt(sample.surface, 1.0f, *shape, POINT{130, 295}), nullptr);
}

// A trigger on a text built paragraph by paragraph answers once its first
// paragraph has appeared (the shape itself stays hidden), and only on what
// has appeared.
TEST(RuzuHitTest, ATriggerOnBuiltTextAnswersOnItsShownParagraphs)
{
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    auto* timeline = dynamic_cast<AnimationTimeline*>(sample.page->GetSlidePage()->GetTimeline());
    ASSERT_NE(timeline, nullptr);
    timeline->AddGroup()->SetShapeTrigger(3);
    LayOutPageAnimatedText(*sample.page);
    CZorRuzuShape* text = sample.Shape(3);
    RuzuModeTest::FakeView view(&sample.buffers);
    CZorRuzuShapeActionTracker tracker(&view, &sample.buffers);
    EXPECT_EQ(tracker.FindShapeAt(POINT{110, 195}), nullptr);
    EXPECT_EQ(tracker.CanActAt(POINT{110, 195}), 0);
    sample.page->GetTextUnits().FindRuzuText(3)->SetPartVisible(TextPart{0, 0, -1}, 1);
    ASSERT_FALSE(text->IsVisible());
    EXPECT_EQ(tracker.FindShapeAt(POINT{110, 195}), text);
    EXPECT_EQ(tracker.CanActAt(POINT{110, 195}), 1);
    EXPECT_EQ(tracker.FindShapeAt(POINT{110, 240}), nullptr);
    tracker.ActAt(POINT{110, 195});
    EXPECT_EQ(view.commands, std::vector<int>{kRuzuActionShapeTrigger});
}

// A text built paragraph by paragraph keeps its link's look in its pieces:
// the link colour of the slide's theme and the link's underline (which the
// run's font does not carry), as the text itself draws them.
TEST(RuzuHitTest, ABuiltTextsLinkKeepsItsColourAndUnderline)
{
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    CZorTextObject* text = GetTextObjectOfForm(sample.Shape(3)->GetForm());
    ASSERT_NE(text, nullptr);
    const CZorTextParagraph* second = text->GetDocument()->ParagraphAt(1);
    auto run = std::make_unique<CZorTextHyperLink>(WORD(second->GetStart()),
                                                   WORD(second->GetStart() + second->GetLength()));
    auto info = std::make_unique<HyperlinkInfo>();
    info->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"https://example.org/")));
    run->SetRecord(std::make_unique<CZorTextHyperlinkRecord>(std::move(info)));
    text->GetDocument()->RangeDatas().Append(std::move(run));
    sample.Show(1);
    LayOutPageAnimatedText(*sample.page);
    const CZorTextAnimationContainer* pieces = sample.page->GetTextContainers().FindContainer(3);
    ASSERT_NE(pieces, nullptr);
    const CZorTextAnimationParagraph* plain = FindParagraph(0, pieces);
    const CZorTextAnimationParagraph* linked = FindParagraph(1, pieces);
    ASSERT_TRUE(plain && linked && !plain->words.empty() && !linked->words.empty());
    constexpr DWORD kLink = 0xFF0563C1; // the theme's hlink
    for (const auto* paragraph : {plain, linked}) {
        const bool link = paragraph == linked;
        int letters = 0;
        for (const auto& word : paragraph->words)
            for (const auto& piece : word->pieces) {
                if (!piece || piece->kind != 1 || piece->IsBlank()) continue;
                ++letters;
                EXPECT_EQ(piece->colour == kLink, link) << std::hex << piece->colour;
                EXPECT_EQ(piece->runUnderline, link ? 1 : 0);
                if (link) {
                    EXPECT_GT(piece->lines[0].width, 0);
                }
            }
        EXPECT_GT(letters, 10) << link;
    }
}

TEST(RuzuHitTest, TableCellsGiveTheirOwnTextsAndTheTableIsHitOnItsArea)
{
    // Slide 5: a table of 3 x 4 cells (shape 3) from (1, 2) inches.
    SampleSlide sample("welcome.pptx", 4);
    ASSERT_TRUE(sample.opened);
    CZorRuzuShape* shape = sample.Shape(3);
    ASSERT_NE(shape, nullptr);
    Qel::Shape::Form& form = *shape->GetForm();
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(&form);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 4u);
    ASSERT_EQ(table->GetColumnCount(), 3u);
    auto textOf = [&](uint32_t row, uint32_t column) {
        SharePtr<Qel::Shape::Contents> contents;
        table->GetCell(row, column)->GetContents(contents);
        return dynamic_cast<CZorTextObject*>(contents.Get());
    };
    auto centre = [&](uint32_t row, uint32_t column) {
        const Qel::Shape::OptRectF r = table->GetLayout().GetCellRect(row, column);
        return Qel::Shape::PointF{r.x + r.width / 2, r.y + r.height / 2};
    };
    for (uint32_t row : {0u, 2u, 3u})
        for (uint32_t column : {0u, 1u, 2u}) {
            const Qel::Shape::PointF p = centre(row, column);
            ASSERT_NE(textOf(row, column), nullptr);
            EXPECT_EQ(TextObjectAt(form, p.x, p.y), textOf(row, column)) << row << " " << column;
        }
    EXPECT_EQ(TextObjectAt(form, 100.0f, 100.0f), nullptr);
    // The table is hit anywhere on its area, far from its first cell's text.
    const Qel::Shape::PointF last = centre(3, 2);
    EXPECT_TRUE(HitTestRuzuShape(sample.surface, 1.0f, *shape,
                                 POINT{LONG(last.x / 9525.0f), LONG(last.y / 9525.0f)}, nullptr));
    // A cell merged over its right neighbour answers there too.
    const Qel::Shape::PointF covered = centre(1, 1);
    table->GetCell(1, 0)->gridSpan = 2;
    Qel::Shape::Table::NormalizeTableMerges(*table);
    table->GetLayout().DropCaches();
    EXPECT_EQ(TextObjectAt(form, covered.x, covered.y), textOf(1, 0));
}

TEST(RuzuHitTest, ReflectionsAndImagesOfSeveralFrames)
{
    SampleSlide sample("effects.pptx", 2);
    ASSERT_TRUE(sample.opened);
    // A reflected picture (3) and a reflected shape (5) with their captions.
    EXPECT_TRUE(HasReflectionEffect(*sample.Shape(3)));
    EXPECT_TRUE(HasReflectionEffect(*sample.Shape(5)));
    EXPECT_FALSE(HasReflectionEffect(*sample.Shape(4)));

    // A group of a picture and a rectangle filled with the same two-frame
    // image, and a plain rectangle: the image is named once.
    using namespace Qel::Shape;
    Render::ImageSourcePtr gif = Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"moving.gif"), ShapeTest::Bytes(ShapeTest::TwoFrameGif()), true);
    ASSERT_EQ(gif->GetFrameCount(), 2u);
    auto brush = [&] { return ImageBrush::Create(gif, Render::TileNone, 0, 0, 1, 1, nullptr, {}); };
    const OptRectF frame{1, 0, 0, kInch, kInch};
    auto group = FormTest::NewGroup(frame, frame);
    group->AppendChild(SharePtr<Form>::Adopt(Picture::CreatePicture(brush(), false)));
    group->AppendChild(DocTest::LibraryRect(frame, UniquePtr<Brush>::Adopt(brush())));
    group->AppendChild(DocTest::LibraryRect(frame, DocTest::Solid(0x80, 0x80, 0x80)));
    CZorRuzuShape moving(FormTest::AsForm(std::move(group)));
    std::vector<Render::ImageSourcePtr> images;
    EXPECT_TRUE(CollectAnimatedImages(moving, images));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Get(), gif.Get());
    // A still shape adds nothing.
    EXPECT_FALSE(CollectAnimatedImages(*sample.Shape(4), images));
    EXPECT_EQ(images.size(), 1u);
}

TEST(RuzuHitTest, AParagraphsRectangleIsWhereItIsDrawn)
{
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    CZorRuzuShape* text = sample.Shape(3);
    ASSERT_NE(text, nullptr);
    // Each paragraph's rectangle holds the points that hit it and no other.
    RECT boxes[3] = {};
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(GetRuzuParagraphBounds(*text, p, &boxes[p])) << p;
    const LONG ys[3] = {195, 240, 295};
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
            EXPECT_EQ(ys[q] >= boxes[p].top && ys[q] < boxes[p].bottom, p == q) << p << " " << q;
    EXPECT_LE(boxes[0].bottom, boxes[1].top);
    // Out of range, and a shape without text.
    RECT none{};
    EXPECT_FALSE(GetRuzuParagraphBounds(*text, 3, &none));
    EXPECT_FALSE(GetRuzuParagraphBounds(*text, -1, &none));
    // Moved by an animation, the rectangle moves with the text.
    text->MoveTo(48, 268);
    RECT moved{};
    ASSERT_TRUE(GetRuzuParagraphBounds(*text, 1, &moved));
    EXPECT_EQ(moved.top - boxes[1].top, 100);
    EXPECT_EQ(moved.left, boxes[1].left);
}

TEST(RuzuHitTest, TheEmphasisOutlinesTheParagraphUnderThePointer)
{
    SampleSlide sample("animations.pptx", 1);
    ASSERT_TRUE(sample.opened);
    CZorRuzuShape* text = sample.Shape(3);
    ASSERT_NE(text, nullptr);
    RuzuModeTest::FakeView view(&sample.buffers);
    auto settings = std::make_shared<RuzuToolSettings>();
    settings->values[2] = 1;
    CZorRuzuEmphasisAction emphasis(&view, &sample.buffers, settings);
    RECT first{}, second{};
    ASSERT_TRUE(GetRuzuParagraphBounds(*text, 0, &first));
    ASSERT_TRUE(GetRuzuParagraphBounds(*text, 1, &second));
    auto grown = [](RECT r) { return RECT{r.left - 15, r.top - 15, r.right + 15, r.bottom + 15}; };
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };

    // The text builds in paragraph by paragraph: the show lays it out in
    // pieces, which wait hidden for their clicks. Before the first click
    // nothing of it is shown, and nothing is emphasised.
    LayOutPageAnimatedText(*sample.page);
    CZorTextAnimationContainer* pieces = sample.page->GetTextContainers().FindContainer(3);
    IRuzuText* units = sample.page->GetTextUnits().FindRuzuText(3);
    ASSERT_NE(pieces, nullptr);
    ASSERT_NE(units, nullptr);
    ASSERT_FALSE(text->IsVisible());
    EXPECT_FALSE(IsRuzuShapeShown(*sample.page, *text));
    emphasis.UpdateEmphasis(POINT{110, 195});
    EXPECT_EQ(emphasis.GetShape(), nullptr);
    EXPECT_TRUE(view.invalidated.empty());

    // The first click's wipe shows the first paragraph's pieces; the shape
    // itself stays hidden (its text is drawn without it), yet it counts as
    // shown. The second paragraph has not appeared: the pointer over it
    // finds nothing, as a click there would.
    units->SetPartVisible(TextPart{0, 0, -1}, 1);
    EXPECT_FALSE(text->IsVisible());
    EXPECT_TRUE(IsRuzuShapeShown(*sample.page, *text));
    int paragraph = -7;
    EXPECT_FALSE(
        HitTestRuzuShapeOnPage(*sample.page, sample.surface, 1.0f, *text, POINT{110, 240}, &paragraph));
    EXPECT_TRUE(
        HitTestRuzuShapeOnPage(*sample.page, sample.surface, 1.0f, *text, POINT{110, 195}, &paragraph));
    EXPECT_EQ(paragraph, 0);
    EXPECT_EQ(FindRuzuShapeAt(sample.surface, 1.0f, *sample.page, POINT{110, 240}), nullptr);
    EXPECT_EQ(FindRuzuShapeAt(sample.surface, 1.0f, *sample.page, POINT{110, 195}), text);
    emphasis.UpdateEmphasis(POINT{110, 240});
    EXPECT_EQ(emphasis.GetShape(), nullptr);
    EXPECT_TRUE(view.invalidated.empty());

    // Over the first paragraph: the built text's area (its paragraphs
    // united with the shape, grown by the width 10 and 5) is repainted for
    // the outline: the pieces may stand anywhere in it.
    const RECT area = BuiltTextEmphasisArea(*text, *pieces);
    EXPECT_TRUE(area.left <= first.left && area.top <= first.top && area.right >= second.right &&
                area.bottom >= second.bottom);
    emphasis.UpdateEmphasis(POINT{110, 195});
    EXPECT_EQ(emphasis.GetShape(), text);
    EXPECT_EQ(emphasis.GetParagraph(), 0);
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_TRUE(same(view.invalidated[0], grown(area)));
    // The second click shows the second paragraph. On to it: the first's
    // outline is wiped, the second's drawn.
    units->SetPartVisible(TextPart{1, 0, -1}, 1);
    emphasis.UpdateEmphasis(POINT{110, 240});
    EXPECT_EQ(emphasis.GetParagraph(), 1);
    ASSERT_EQ(view.invalidated.size(), 3u);
    EXPECT_TRUE(same(view.invalidated[1], grown(area)));
    EXPECT_TRUE(same(view.invalidated[2], grown(area)));

    // Drawn over the frame, the second paragraph's letters take the
    // outline's colour, the first's do not, and nothing is drawn round the
    // paragraph's rectangle: first where the show draws the text in pieces,
    // then where the text draws its own highlight (a text shown whole, not
    // laid out in pieces). Both draw the same letters.
    int secondRed[2] = {};
    for (int whole : {0, 1}) {
        SCOPED_TRACE(whole);
        if (whole) {
            sample.page->GetTextContainers().Clear();
            text->SetVisible(1);
        }
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 960, 720);
        cairo_t* cr = cairo_create(image);
        HDC dc = QelCreateDeviceContext(cr, 960, 720);
        sample.buffers.RenderPage(sample.page.get(), 0);
        sample.buffers.BlitFrame(dc, RECT{0, 0, 960, 720});
        emphasis.DrawEmphasis(dc);
        QelDeleteDeviceContext(dc);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        auto pixel = [&](LONG x, LONG y) {
            const unsigned char* row =
                cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
            return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
        };
        auto redIn = [&](const RECT& r) {
            int red = 0;
            for (LONG y = std::max(r.top, LONG(0)); y < std::min(r.bottom, LONG(720)); ++y)
                for (LONG x = std::max(r.left, LONG(0)); x < std::min(r.right, LONG(960)); ++x)
                    red += pixel(x, y) == 0xFF0000u;
            return red;
        };
        secondRed[whole] = redIn(second);
        EXPECT_GT(secondRed[whole], 50);
        EXPECT_EQ(redIn(first), 0);
        const LONG middle = (second.left + second.right) / 2;
        EXPECT_NE(pixel(middle, second.top - 5), 0xFF0000u);
        // Nor round the shape.
        const RECT& bounds = text->GetBounds();
        EXPECT_NE(pixel(bounds.left, (second.top + second.bottom) / 2), 0xFF0000u);
        cairo_surface_destroy(image);
    }
    EXPECT_NEAR(double(secondRed[0]), double(secondRed[1]), 0.25 * double(secondRed[1]));
}

// A connector's emphasis keeps its arrowheads: the line (slide 6 of the
// text sample, from (768, 288) to (1056, 288) with an oval at its start and
// a triangle at its end) is outlined with a pen 10 pixels wide, which alone
// reaches 5 pixels from the line; its ends reach further.
TEST(RuzuHitTest, TheEmphasisOfAConnectorDrawsItsArrowheads)
{
    SampleSlide sample("text.pptx", 5);
    ASSERT_TRUE(sample.opened);
    CZorRuzuShape* arrow = sample.Shape(6);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(Qel::Shape::ConnectionHolder(*arrow->GetForm()).Get(), nullptr);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    HDC dc = QelCreateDeviceContext(cr, 1280, 720);
    {
        std::unique_ptr<Qel::Gdiplus::Graphics> graphics(Qel::Gdiplus::Graphics::FromHDC(dc));
        ASSERT_NE(graphics, nullptr);
        RuzuOutline outline;
        outline.colour = 0x0000FF; // red
        outline.width = 10;
        DrawRuzuShapeOutline(*graphics, *sample.page, *arrow, 1.0f, 0.0f, 0.0f, outline);
    }
    QelDeleteDeviceContext(dc);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    auto redIn = [&](LONG left, LONG right, LONG inner, LONG outer) {
        int red = 0;
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (LONG y = 288 - outer; y <= 288 + outer; ++y) {
            if (std::labs(y - 288) < inner) continue;
            const auto* row =
                reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(image));
            for (LONG x = left; x < right; ++x)
                red += (row[x] & 0xFFFFFF) == 0xFF0000u;
        }
        return red;
    };
    // The line itself, and nothing beside it halfway along.
    EXPECT_GT(redIn(900, 920, 0, 4), 100);
    EXPECT_EQ(redIn(900, 920, 7, 40), 0);
    // The oval round the start and the triangle before the end.
    EXPECT_GT(redIn(758, 778, 7, 9), 10);
    EXPECT_GT(redIn(976, 1056, 7, 9), 20);
    cairo_surface_destroy(image);
}

} // namespace RuzuHitTestTest
