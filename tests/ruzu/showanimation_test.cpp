// The show's animations on a fake clock: the start animation steps through a
// slide's click groups, the shape animation manager plays them on the
// animation engine and hears them end, a trigger shape starts its own
// sequence, and the timeline preparation repairs what a damaged timing left.
#include "animation/core/ruzupath.h"
#include "animation/engine/animationservices.h"
#include "animation/engine/shapeanimationcatalog.h"
#include "animation/engine/shapeanimationengine.h"
#include "app/startup/engines.h"
#include "document/pages/animationrecords.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "platform/win/syscolor.h"
#include "ruzu/animation/ruzustartanimation.h"
#include "ruzu/animation/ruzutimeline.h"
#include "ruzu/animation/shapeanimationmanager.h"
#include "ruzu/modes/shapeaction.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/core/colormap.h"
#include "shape/form/form.h"
#include "shape/form/formtree.h"
#include "shape/form/group.h"
#include "shape/style/brush.h"
#include "shape/style/colorscheme.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/print/codedeck.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace RuzuShowAnimationTest {

using namespace Stsa;

constexpr int kFade = 11;   // an entrance that fades in
constexpr int kAppear = 43; // appears

// A view stand-in that records what the manager asks of it.
class FakeSite final : public IZorRuzuAnimationManagerSite
{
public:
    void OnAllGroupsDone() override
    {
        ++allDone;
        state = 1;
    }
    void RedrawPageRect(const RECT&) override { ++redraws; }
    void RedrawOtherViews(const RECT&) override { ++otherRedraws; }
    void RefreshFrameUI() override { ++frameRefreshes; }
    float GetViewZoom() const override { return 1.0f; }
    RECT GetViewPageRect() const override { return RECT{0, 0, 960, 720}; }
    SIZE GetViewClientSize() const override { return client; }
    void InvalidateDeviceRect(const RECT& rect) override { invalidated.push_back(rect); }
    int GetRuzuState() const override { return state; }
    void SetRuzuState(int s) override { state = s; }
    int StartViewTimer(UINT, UINT) override { return timer = 1; }
    int StopViewTimer(UINT) override
    {
        timer = 0;
        return 1;
    }

    int allDone = 0;
    int redraws = 0;
    int otherRedraws = 0;
    int frameRefreshes = 0;
    int state = 1;
    int timer = 0;
    SIZE client{1024, 768};
    std::vector<RECT> invalidated;
};

DWORD FakeNow(void* context)
{
    return *static_cast<DWORD*>(context);
}

AnimationEvent* AddEvent(AnimationGroup& group, int shape, int animation, int startType, int duration = 500)
{
    AnimationEvent* event = group.AddEvent(shape, animation, 0, duration);
    event->startType = startType;
    event->property.effectClass = {1, 1};
    group.Recompute();
    return event;
}

// One slide of the code deck shown as a page, its timeline, and a manager
// on an engine of its own whose clock the test moves.
struct Show
{
    Show()
    {
        auto owned = std::make_unique<AnimationTimeline>();
        timeline = owned.get();
        deck.Slide(0)->SetTimeline(std::move(owned));
        engine.GetScheduler().GetCounter().SetSource(&FakeNow, &now);
        // The slide's own rectangle.
        for (const auto& form : deck.Slide(0)->GetContent().GetForms())
            if (form.Get()) kRect = int(form->GetId());
    }
    ~Show()
    {
        manager.reset();
        engine.SetNotifySite(nullptr);
    }
    // The page's shapes and frame, then the page's groups.
    int Start()
    {
        page.SetRuzuShapes(BuildRuzuPageShapes(&page));
        buffers.SetZoom(1.0f);
        buffers.CreateFrameBitmaps(960, 720);
        buffers.RenderPage(&page, 0);
        manager = std::make_unique<CZorShapeAnimationManager>(buffers, &site, &engine);
        return manager->StartPageAnimations();
    }
    // Moves the clock in 10 ms ticks.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            now += 10;
            if (site.timer) manager->OnEngineTimer(CShapeAnimationEngine::kTimerId);
        }
    }
    int kRect = 0;
    IAnimationShape* Rect() { return page.GetRuzuShapes()->FindShape(kRect, 0); }
    int Next() { return manager->GetStartAnimation()->Next(); }

    PrintTest::DocDeck deck{1};
    AnimationTimeline* timeline = nullptr;
    CZorRuzuPage page{deck.Slide(0), 9144000.0f, 6858000.0f};
    RuzuFrameBuffers buffers;
    CShapeAnimationEngine engine;
    DWORD now = 1000;
    FakeSite site;
    std::unique_ptr<CZorShapeAnimationManager> manager;
};

TEST(RuzuShowAnimation, ClickThenAutomaticGroupsPlayInOrder)
{
    Show show;
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0);
    AnimationGroup* second = show.timeline->AddGroup();
    second->triggerKind = AnimationGroup::kAutomatic;
    AddEvent(*second, show.kRect, kAppear, 1);
    ASSERT_EQ(show.Start(), 1);

    // The entrance keeps the shape hidden; the first group waits for a click.
    EXPECT_EQ(show.site.state, 3);
    EXPECT_EQ(show.Rect()->IsVisible(), 0);
    show.Run(2000);
    EXPECT_EQ(show.Rect()->IsVisible(), 0);
    EXPECT_EQ(show.site.allDone, 0);

    // The click plays the fade; the automatic group follows by itself and
    // then the page is done.
    EXPECT_EQ(show.Next(), 1);
    show.Run(300);
    EXPECT_EQ(show.Rect()->IsVisible(), 1);
    EXPECT_LT(show.Rect()->GetOpacity(), 1.0f);
    EXPECT_EQ(show.manager->GetStartAnimation()->CurrentGroup(), show.timeline->GroupAt(0));
    // While its effect plays the show's hit test passes over the shape.
    auto* rect = static_cast<CZorRuzuShape*>(show.Rect());
    const std::unique_ptr<Qel::Shape::Surface> surface = MakeRuzuHitSurface(&show.page);
    ASSERT_NE(surface, nullptr);
    const POINT centre{240, 288};
    EXPECT_EQ(rect->IsHitTestSuppressed(), 1);
    EXPECT_EQ(FindRuzuShapeAt(*surface, 1.0f, show.page, centre), nullptr);
    show.Run(600);
    EXPECT_EQ(show.manager->GetStartAnimation()->CurrentGroup(), second);
    show.Run(1000);
    EXPECT_EQ(show.site.allDone, 1);
    EXPECT_EQ(show.site.state, 1);
    EXPECT_EQ(show.Rect()->GetOpacity(), 1.0f);
    EXPECT_EQ(rect->IsHitTestSuppressed(), 0);
    EXPECT_EQ(FindRuzuShapeAt(*surface, 1.0f, show.page, centre), rect);
    EXPECT_GT(show.site.redraws, 0);
    // Each effect's end has the show's other views draw what it left.
    EXPECT_GE(show.site.otherRedraws, 2);
    EXPECT_EQ(show.site.frameRefreshes, 0);
    // Nothing is left: the next step moves the show to the next page.
    EXPECT_EQ(show.Next(), 0);
}

// A group that ends once the page played holds no timeline (the show moved
// on to the end page) has the main frame refresh its user interface, and
// the page counts as done.
TEST(RuzuShowAnimation, AGroupEndingOnAPageWithoutTimelineRefreshesTheFrame)
{
    Show show;
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0);
    ASSERT_EQ(show.Start(), 1);
    EXPECT_EQ(show.Next(), 1);
    show.Run(100);
    CZorRuzuPage end(Qel::Memory::SharePtr<CZorSlidePage>(), 9144000.0f, 6858000.0f);
    show.buffers.RenderPage(&end, 0);
    show.Run(1000);
    EXPECT_EQ(show.site.frameRefreshes, 1);
    EXPECT_EQ(show.site.allDone, 1);
    show.buffers.RenderPage(&show.page, 0);
}

TEST(RuzuShowAnimation, TheEngineIsHandedTheShowsShapeDrawer)
{
    Show show;
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0);
    ASSERT_EQ(show.Start(), 1);
    // Once a group plays the engine reaches the show through the manager,
    // and the manager's drawer with its own empty path through that.
    EXPECT_EQ(show.Next(), 1);
    show.Run(50);
    IShapeAnimationViewSite* site = show.engine.GetViewSite();
    ASSERT_EQ(site, static_cast<IShapeAnimationViewSite*>(show.manager.get()));
    IShapeDrawer* drawer = site->GetShapeDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer, show.manager->GetShapeDrawer());
    EXPECT_EQ(drawer->Prepare(nullptr), 1);
    auto* path = dynamic_cast<CZorRuzuPathImpl*>(drawer->GetPath());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->IsEmpty());
    EXPECT_EQ(path->GetMode(), 1);
    // The path stays the drawer's: what the engine adds is there next time.
    drawer->GetPath()->AddRect(10, 20, 110, 70);
    EXPECT_EQ(path->GetPointCount(), 4);
    EXPECT_EQ(site->GetShapeDrawer()->GetPath(), path);
}

TEST(RuzuShowAnimation, ClickWhileAGroupRunsEndsItAndTheNextWaits)
{
    Show show;
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0, 5000);
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0);
    ASSERT_EQ(show.Start(), 1);
    ASSERT_EQ(show.Next(), 1);
    show.Run(500);
    EXPECT_LT(show.Rect()->GetOpacity(), 1.0f);
    // The second click ends the long fade at once; the second group is a
    // click group and waits.
    ASSERT_EQ(show.Next(), 1);
    EXPECT_EQ(show.Rect()->GetOpacity(), 1.0f);
    EXPECT_EQ(show.manager->GetStartAnimation()->CurrentGroup(), show.timeline->GroupAt(1));
    EXPECT_FALSE(show.engine.IsScheduled(show.timeline->GroupAt(1)));
    EXPECT_EQ(show.site.allDone, 0);
    ASSERT_EQ(show.Next(), 1);
    show.Run(1000);
    EXPECT_EQ(show.site.allDone, 1);
}

TEST(RuzuShowAnimation, FirstGroupThatFollowsThePreviousStartsByItself)
{
    Show show;
    // A file whose first effect says "after previous" under a click group.
    AnimationGroup* group = show.timeline->AddGroup();
    AddEvent(*group, show.kRect, kFade, 1);
    group->triggerKind = AnimationGroup::kOnClick;
    ASSERT_EQ(PrepareSlideTimeline(*show.deck.Slide(0), *show.timeline), 1);
    EXPECT_EQ(show.timeline->GroupAt(0)->triggerKind, AnimationGroup::kAutomatic);
    ASSERT_EQ(show.Start(), 1);
    show.Run(1000);
    EXPECT_EQ(show.Rect()->IsVisible(), 1);
    EXPECT_EQ(show.site.allDone, 1);
}

TEST(RuzuShowAnimation, TriggerShapeStartsItsSequenceAgainAndAgain)
{
    Show show;
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0);
    AnimationGroup* trigger = show.timeline->AddGroup();
    trigger->SetShapeTrigger(show.kRect);
    AddEvent(*trigger, show.kRect, kAppear, 0)->property.effectClass = {1, 4};
    ASSERT_EQ(show.Start(), 1);
    // Clicking through the click groups never reaches the trigger's group.
    ASSERT_EQ(show.Next(), 1);
    show.Run(1000);
    EXPECT_EQ(show.site.allDone, 1);
    EXPECT_EQ(show.Next(), 0);
    EXPECT_FALSE(show.engine.IsScheduled(trigger));

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(show.manager->TriggerShapeAnimation(show.kRect), 1) << round;
        EXPECT_TRUE(show.engine.IsScheduled(trigger)) << round;
        show.Run(1000);
        EXPECT_FALSE(show.engine.IsScheduled(trigger)) << round;
    }
    // A shape that triggers nothing.
    EXPECT_EQ(show.manager->TriggerShapeAnimation(99), 0);
}

TEST(RuzuShowAnimation, TickInsideATickAndSmallWindows)
{
    Show show;
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0);
    show.site.client = SIZE{300, 300};
    ASSERT_EQ(show.Start(), 1);
    ASSERT_EQ(show.Next(), 1);
    show.Run(200);
    // A small window repaints whole on every flush.
    ASSERT_FALSE(show.site.invalidated.empty());
    const RECT last = show.site.invalidated.back();
    EXPECT_EQ(last.left, 0);
    EXPECT_EQ(last.right, 300);
    EXPECT_EQ(last.bottom, 300);
}

TEST(RuzuShowAnimation, PageWithoutTimelineHasNothingToPlay)
{
    Show show;
    show.deck.Slide(0)->SetTimeline(nullptr);
    EXPECT_EQ(show.Start(), 0);
    EXPECT_EQ(show.Next(), 0);
    EXPECT_EQ(show.Rect()->IsVisible(), 1);
}

constexpr int kColorMix = 91; // the fill (and text) toward the effect's colour

TEST(RuzuShowAnimation, FillColourEffectStartsFromTheShapesOwnColour)
{
    Show show;
    AnimationEvent* event = AddEvent(*show.timeline->AddGroup(), show.kRect, kColorMix, 0, 1000);
    event->property.effectClass = {1, 4};
    event->property.color = {1, int(RGB(0, 0, 0xFF))};
    ASSERT_EQ(show.Start(), 1);
    auto* rect = static_cast<CZorRuzuShape*>(show.Rect());
    // The slide's rectangle is green and has no line.
    EXPECT_EQ(rect->GetBaseFillColor(0), RGB(0x20, 0xA0, 0x40));
    EXPECT_EQ(rect->HasNoFill(), 0);
    EXPECT_EQ(rect->HasNoLine(), 1);

    ASSERT_EQ(show.Next(), 1);
    // The first frame lies close to green, not to black, on the way to blue.
    for (int t = 0; t < 500 && !rect->IsFillColorSet(); t += 10)
        show.Run(10);
    ASSERT_TRUE(rect->IsFillColorSet());
    const COLORREF first = rect->GetAnimatedFillColor();
    EXPECT_GT(GetGValue(first), 0x80);
    EXPECT_LT(GetBValue(first), 0x80);
    show.Run(1000);
    EXPECT_EQ(rect->GetAnimatedFillColor(), RGB(0, 0, 0xFF));
    // The base stays what the form has: the next colour effect starts there.
    EXPECT_EQ(rect->GetBaseFillColor(0), RGB(0x20, 0xA0, 0x40));
    // The shape is drawn blue; the document's rectangle stays green.
    Qel::Gdiplus::Bitmap* picture = rect->GetCachedPicture(1.0f, nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    Qel::Gdiplus::ARGB centre = 0;
    ASSERT_EQ(picture->GetPixel(INT(picture->GetWidth() / 2), INT(picture->GetHeight() / 2), &centre),
              Qel::Gdiplus::Status::Ok);
    EXPECT_EQ(centre, 0xFF0000FFu);
    Qel::Shape::OptionalColor own;
    Qel::Shape::GetFormFillColor(*rect->GetForm(), own, nullptr);
    ASSERT_TRUE(own.set);
    EXPECT_EQ(own.color, Qel::Shape::Color::FromRgb(0x20, 0xA0, 0x40));
}

// The preview kind steps through the timeline's preview groups, and
// reading its current group drops the spare group; without preview groups
// the spare group is the one it plays.
TEST(RuzuShowAnimation, APreviewStepsThroughThePreviewGroupsAndDropsTheSpare)
{
    AnimationTimeline timeline;
    AnimationGroup spare;
    spare.AddEvent(9, 1, 0, 100);
    CShapeAnimationEngine engine;
    std::unique_ptr<IZorRuzuStartAnimation> preview = CZorRuzuStartAnimationFactory::Create(
        CZorRuzuStartAnimationFactory::kPreview, engine, nullptr, &timeline);
    ASSERT_TRUE(preview);
    timeline.SetPreviewGroup(&spare);
    ASSERT_NE(preview->CurrentGroup(), nullptr);
    EXPECT_EQ(preview->CurrentGroup(), timeline.GetPreviewGroup());
    AnimationGroup* first = timeline.AddPreviewGroup();
    first->AddEvent(8, 1, 0, 100);
    AnimationGroup* second = timeline.AddPreviewGroup();
    second->AddEvent(7, 1, 0, 100);
    EXPECT_NE(timeline.GetPreviewGroup(), nullptr);
    EXPECT_EQ(preview->CurrentGroup(), first);
    EXPECT_EQ(timeline.GetPreviewGroup(), nullptr);
    timeline.SetPreviewGroup(&spare);
    EXPECT_EQ(preview->Advance(), second);
    EXPECT_EQ(timeline.GetPreviewGroup(), nullptr);
    EXPECT_EQ(preview->Advance(), nullptr);
    EXPECT_EQ(preview->Reset(), first);
}

TEST(RuzuShowShapes, ColoursResolveThroughThemeAndColourMap)
{
    using namespace Qel::Shape;
    using DocTest::kInch;
    using Qel::Memory::SharePtr;
    using Qel::Memory::UniquePtr;
    auto theme = Theme::CreateDefault(true);
    auto scheme = std::make_unique<ColorScheme>();
    scheme->Set(Color::kDk1, Color::FromRgb(1, 2, 3));
    scheme->Set(Color::kLt1, Color::FromRgb(10, 20, 30));
    scheme->Set(Color::kAccent1, Color::FromCmyk(0, 0xFF, 0xFF, 0));
    theme->SetColorScheme(std::move(scheme));
    ColorMap defaultMap;
    ColorMap darkBackground;
    darkBackground.Set(Color::kBg1, Color::kDk1);

    auto schemeFill = [](int index) {
        return UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromScheme(index)));
    };
    auto pen = [](const Color& color) {
        return UniquePtr<Pen>::Adopt(Pen::Create(color, 9525.0f, Render::CompoundSingle, Render::DashSolid,
                                                 Render::CapFlat, Render::JoinMiter, Render::ArrowNone,
                                                 Render::ArrowSizeMediumMedium, Render::ArrowNone,
                                                 Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
    };
    struct Case
    {
        const char* name;
        SharePtr<Form> form;
        const ColorMap* map;
        COLORREF fill, line;
        int noFill, noLine;
    };
    const OptRectF frame{1, 0, 0, kInch, kInch};
    SharePtr<Form> background = DocTest::LibraryRect(frame, schemeFill(Color::kBg1));
    static_cast<Qel::Shape::Shape&>(*background).SetLine(pen(Color::FromScheme(Color::kAccent1)));
    SharePtr<Form> bare = DocTest::LibraryRect(frame, UniquePtr<Brush>());
    const Case cases[] = {
        // Background 1 reaches light 1 through the default map; the CMYK
        // accent of the line becomes RGB.
        {"default map", background, &defaultMap, RGB(10, 20, 30), RGB(0xFF, 0, 0), 0, 0},
        {"mapped to dark", background, &darkBackground, RGB(1, 2, 3), RGB(0xFF, 0, 0), 0, 0},
        {"neither", bare, &defaultMap, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        CZorRuzuShape shape(c.form);
        shape.InitColors(theme.get(), c.map);
        EXPECT_EQ(shape.GetBaseFillColor(0), c.fill) << c.name;
        EXPECT_EQ(shape.GetAnimatedFillColor(), c.fill) << c.name;
        EXPECT_EQ(shape.GetBaseLineColor(), c.line) << c.name;
        EXPECT_EQ(shape.GetAnimatedLineColor(), c.line) << c.name;
        EXPECT_EQ(shape.HasNoFill(), c.noFill) << c.name;
        EXPECT_EQ(shape.HasNoLine(), c.noLine) << c.name;
        // A fill effect on a shape without a fill starts from system colour
        // 1; asked for the form's own colour, such a shape answers 0.
        EXPECT_EQ(shape.GetBaseFillColor(1), c.noFill ? GetSysColor(1) : c.fill) << c.name;
    }
}

// The show shape's own words: its size, its bounds through a turn (each
// side truncated), its scale from the start, and a group's members, which
// the engine finds by their ids through the group.
TEST(RuzuShowShapes, SizeTurnScaleAndGroupMembers)
{
    using namespace Qel::Shape;
    using DocTest::kInch;
    using Qel::Memory::SharePtr;
    CZorRuzuShape shape(DocTest::LibraryRect(OptRectF{1, 0, 0, kInch, kInch}, DocTest::Solid(1, 2, 3)));
    shape.SetStartBounds(RECT{0, 0, 100, 100});
    double sx = 0, sy = 0;
    EXPECT_FALSE(GetRuzuShapeScale(shape, &sx, &sy));
    EXPECT_EQ(sx, 1.0);
    shape.MoveTo(10, 20);
    EXPECT_EQ(shape.GetBounds().right, 110);
    shape.SetSize(0, 0);
    EXPECT_EQ(shape.GetBounds().right, 10);
    EXPECT_EQ(shape.GetBounds().bottom, 20);
    EXPECT_TRUE(GetRuzuShapeScale(shape, &sx, &sy));
    EXPECT_DOUBLE_EQ(sx, 1.0 / 101.0);
    EXPECT_EQ(shape.GetBaseOpacity(), 1.0f);
    // No player is attached: no media window follows the shape.
    EXPECT_EQ(shape.IsMediaShape(), 0);
    EXPECT_EQ(shape.IsStaticShape(), 0);
    RECT world{};
    ASSERT_TRUE(shape.GetWorldBounds(&world));
    EXPECT_EQ(world.right, 96);

    shape.SetStartBounds(RECT{0, 0, 100, 100});
    shape.GetRuzuTransform().RotateAt(45.0f, 50, 50);
    RECT drawn{};
    ASSERT_TRUE(shape.GetDrawnBounds(&drawn));
    EXPECT_EQ(drawn.left, -20);
    EXPECT_EQ(drawn.top, -20);
    EXPECT_EQ(drawn.right, 120);
    EXPECT_EQ(drawn.bottom, 120);

    auto group = Group::CreateGroup();
    group->GetRecord().transformation = Transformation(0, OptRectF{1, 0, 0, kInch, kInch}, 0);
    group->GetRecord().childFrame = OptRectF{1, 0, 0, kInch, kInch};
    SharePtr<Form> first = DocTest::LibraryRect(OptRectF{1, 0, 0, kInch, kInch}, DocTest::Solid(1, 2, 3));
    SharePtr<Form> second = DocTest::LibraryRect(OptRectF{1, 0, 0, kInch, kInch}, DocTest::Solid(4, 5, 6));
    first->SetId(71);
    second->SetId(72);
    group->InsertChild(0, first);
    group->InsertChild(1, second);
    SharePtr<Form> groupForm = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(group)));
    groupForm->SetId(70);
    CZorRuzuShapeContainer container;
    auto top = std::make_unique<CZorRuzuShape>(groupForm);
    top->BuildChildren();
    ASSERT_EQ(top->GetChildCount(), 2);
    CZorRuzuShape* added = container.AddShape(std::move(top));
    EXPECT_EQ(container.FindShape(70, 0), added);
    EXPECT_EQ(container.FindShape(72, 0), added->GetChild(1));
    // Only what the slide's timeline animates, when asked so.
    EXPECT_EQ(container.FindShape(71, 1), nullptr);
    added->SetAnimated(1);
    EXPECT_EQ(container.FindShape(71, 1), added->GetChild(0));
    // Never a layout or master shape.
    added->SetMasterShape(1);
    EXPECT_EQ(container.FindShape(71, 0), nullptr);
}

TEST(RuzuShowTimeline, IteratedTextLengthsAndTheirClamp)
{
    struct Case
    {
        int mode;
        double interval;
        int base, letters, words;
        bool seconds;
        int expected;
    };
    const Case cases[] = {
        {1, 0.1, 500, 40, 12, true, 500 + 11 * 100},
        // Per cent of the base, with 0.01 as a single-precision value.
        {1, 10.0, 500, 40, 12, false, 1049},
        {2, 0.05, 500, 16, 3, true, 500 + 15 * 50},
        {0, 0.5, 700, 16, 3, true, 700},
        {5, 0.5, 700, 16, 3, true, -1},
        // A file's interval far beyond any length: clamped, never wrapped.
        {2, 1.0e12, 500, 16, 3, true, INT_MAX},
        {2, -1.0e12, 500, 16, 3, true, 0},
        {1, 1.0e300, 2000000000, 16, 3, false, INT_MAX},
        {0, 0.0, -5, 16, 3, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IteratedTextDuration(c.mode, c.interval, c.base, c.letters, c.words, c.seconds), c.expected)
            << c.mode << " " << c.interval << " " << c.base;
}

TEST(RuzuShowTimeline, DamagedTimingPlaysWhatItCanAndIsGivenBack)
{
    Show show;
    // An effect of an animation that does not exist, and an empty group.
    RegisterShapeAnimationIdQuery();
    AddEvent(*show.timeline->AddGroup(), show.kRect, 31999, 0);
    show.timeline->AddGroup();
    AddEvent(*show.timeline->AddGroup(), show.kRect, kFade, 0);
    ASSERT_EQ(PrepareSlideTimeline(*show.deck.Slide(0), *show.timeline), 1);
    ASSERT_EQ(show.timeline->GroupCount(), 1);
    EXPECT_EQ(show.timeline->GroupAt(0)->FirstEvent()->animationId, kFade);
    ASSERT_EQ(show.Start(), 1);
    ASSERT_EQ(show.Next(), 1);
    show.Run(1000);
    EXPECT_EQ(show.site.allDone, 1);
    // The timeline as read comes back when the show ends.
    EXPECT_EQ(show.timeline->RestoreBackup(), 1);
    EXPECT_EQ(show.timeline->GroupCount(), 3);
    UnregisterShapeAnimationIdQuery();
}

CZorDocumentPtr OpenSample(const std::string& name)
{
    CZorDocumentPtr document = CreateDocument();
    CZorFilterManager manager;
    WCHAR format[32] = {};
    const std::u16string path = QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR) + "/" + name);
    FormatsTest::TestMarker marker(document.get());
    if (!manager.DetectFormat(path.c_str(), format) ||
        !manager.ImportEx(&marker, path.c_str(), format, nullptr, 0))
        return CZorDocumentPtr(nullptr, nullptr);
    return document;
}

TEST(RuzuShowTimeline, TextBuildOnAParagraphTheTextNoLongerHasIsDropped)
{
    FormatsTest::TestEngine engine;
    StartShapeEngines();
    RegisterPresentationElementReaders();
    RegisterAnimationServices();
    // The services go again with the test, whatever its end.
    struct Services
    {
        ~Services() { UnregisterAnimationServices(); }
    } const services;
    CZorDocumentPtr document = OpenSample("animations.pptx");
    ASSERT_TRUE(document);
    // Slide 2 builds the three paragraphs of its text one click each.
    CZorSlidePage* slide = document->GetSlideAt(1).Get();
    ASSERT_TRUE(slide);
    slide->EnsureLoaded();
    auto* timeline = dynamic_cast<AnimationTimeline*>(slide->GetTimeline());
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->GroupCount(), 3);
    // A damaged file: the last click names paragraph 5 of three.
    timeline->GroupAt(2)->FirstEvent()->property.paragraphIndex = 5;
    ASSERT_EQ(PrepareSlideTimeline(*slide, *timeline), 1);
    ASSERT_EQ(timeline->GroupCount(), 2);
    // The others address their paragraphs' characters, one after the other,
    // and keep their build entry.
    const AnimationEventProperty& first = timeline->GroupAt(0)->FirstEvent()->property;
    const AnimationEventProperty& second = timeline->GroupAt(1)->FirstEvent()->property;
    EXPECT_EQ(first.rangeStart, 0);
    EXPECT_GT(first.rangeEnd, first.rangeStart);
    EXPECT_GE(second.rangeStart, first.rangeEnd - 1);
    EXPECT_GT(second.rangeEnd, second.rangeStart);
    EXPECT_NE(timeline->FindShapeEntry(3, first.buildIndex), nullptr);
    EXPECT_GT(first.unitDuration, 0);
    // Preparing again changes nothing more.
    EXPECT_EQ(PrepareSlideTimeline(*slide, *timeline), 0);
    EXPECT_EQ(timeline->GroupCount(), 2);
}

} // namespace RuzuShowAnimationTest
