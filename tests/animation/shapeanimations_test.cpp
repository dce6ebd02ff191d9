/*
 * Plays single frames of shape animations against a fake show and compares the target's rectangle,
 * visibility, opacity, clip and repaints with fixed numbers. A test sets values in the event's bag
 * and on the shape, calls Play with a progress from 0 to 1 and reads the outcome back from the
 * same fakes, so what one frame leaves behind is still there for the next unless the test resets
 * it. Two small subclasses drive the base and the clip base without a catalog. The last tests turn
 * to the catalog and its table: ids, order, option words and random picks.
 */
#include "animation/core/animationrandom.h"
#include "animation/core/clipgeometry.h"
#include "animation/engine/shapeanimationcatalog.h"
#include "animation/shapes/appearanceanimations.h"
#include "animation/shapes/shapeanimationtable.h"
#include "fakeshow.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using namespace Stsa;
using namespace AnimTest;

// The base with its target operations in reach.
class Probe final : public CShapeAnimationBase
{
public:
    using CShapeAnimationBase::GetEffectiveProgress;
    using CShapeAnimationBase::GetViewScale;
    using CShapeAnimationBase::InvalidateTarget;
    using CShapeAnimationBase::IsTextTarget;
    using CShapeAnimationBase::IsWholeTextTarget;
    using CShapeAnimationBase::OpenFrame;
    using CShapeAnimationBase::ScaleByProgress;

    // Adds no drawing of its own, so what Play does to the target in these tests is the work of
    // the base.
    int DrawFrame() override { return OpenFrame(nullptr); }
    int FillInfo(ShapeAnimationInfo* record) override
    {
        // Writes the id alone and leaves the other fields of the record as they came; the record
        // must not be null.
        record->id = 9;
        return 1;
    }
    // Sets the event without drawing.
    void Aim(IPlayAnimationEvent* event, double progress)
    {
        // The target queries read these two members, so Aim has to come before them when no Play
        // has run. The event is kept by address and must outlive the queries.
        m_event = event;
        m_progress = progress;
    }
};

// A wipe through the clip base.
class WipeProbe final : public CClipAnimationBase
{
protected:
    int BuildClipPath(IClipPolyPolygon* path, int* direction) override
    {
        // The rectangle is filled by the first call, and the && keeps the wipe from running on an
        // unfilled one. Taking the effective progress lets the same code serve exits, where 0.25
        // played counts as 0.75 shown.
        RECT rect{};
        return GetTargetCurrentBounds(&rect) &&
               ClipWipeGeometry(rect, GetEffectiveProgress(), *direction, path);
    }
    int FillInfo(ShapeAnimationInfo* record) override
    {
        record->id = 2;
        return 1;
    }
};

// The shape covers pixels 100 to 199 by 200 to 299, edges included: 100 pixels each way, although
// right minus left is 99. Several expected values below depend on that difference.
class ShapeAnimationTest : public ::testing::Test
{
protected:
    ShapeAnimationTest() : shape(show.AddShape(1, RECT{100, 200, 199, 299})), event(show, 1) {}

    // Replaces the whole list with one entry for shape 1, the id the fixture's event aims at. The
    // show gets only the address of the list, so the list has to stay alive while frames are
    // played.
    ShapeBuildList& BuildEntry(int animBg, int build)
    {
        auto entry = std::make_unique<ShapeBuildEntry>();
        entry->shapeId = 1;
        entry->animBg = animBg;
        entry->build = build;
        builds.clear();
        builds.push_back(std::move(entry));
        show.buildList = &builds;
        return builds;
    }

    // The order of these members matters: the shape is a reference into the show and the event is
    // built from the show, so the show must be constructed first.
    FakeShow show;
    FakeShape& shape;
    FakeEvent event;
    ShapeBuildList builds;
};

TEST_F(ShapeAnimationTest, ExitsEndHiddenAtTheirRestAndEntrancesStartHidden)
{
    Probe probe;
    event.bag.effectClass = {1, 2};
    // Moves the shape off its rest, so that the last frame's return to the original rectangle can
    // be told from a frame that moved nothing.
    shape.current = RECT{300, 300, 399, 399};
    EXPECT_EQ(probe.Play(&event, 0.999), 1);
    EXPECT_EQ(shape.visible, 1);
    EXPECT_TRUE(shape.current == (RECT{300, 300, 399, 399}));
    EXPECT_EQ(probe.Play(&event, 1.0), 1);
    EXPECT_EQ(shape.visible, 0);
    EXPECT_TRUE(shape.current == shape.original);
    // Hiding the shape must also ask for a repaint, or its old picture would stay on the page.
    ASSERT_FALSE(show.dirty.empty());

    // An exit at 0 shows the target whole; an entrance at 0 hides it.
    EXPECT_EQ(probe.Play(&event, 0.0), 1);
    EXPECT_EQ(shape.visible, 1);
    event.bag.effectClass = {1, 1};
    EXPECT_EQ(probe.Play(&event, 0.0), 1);
    EXPECT_EQ(shape.visible, 0);

    // A shape the page does not hold: nothing happens.
    FakeEvent stray(show, 99);
    // Drops the repaints of the earlier frames, so that the check below sees only what the stray
    // event causes.
    show.dirty.clear();
    EXPECT_EQ(probe.Play(&stray, 1.0), 0);
    EXPECT_TRUE(show.dirty.empty());
    EXPECT_EQ(probe.Play(nullptr, 0.5), 0);
}

TEST_F(ShapeAnimationTest, ProgressScalesAndRepaintsStayOnThePage)
{
    Probe probe;
    probe.Aim(&event, 0.5);
    EXPECT_EQ(probe.ScaleByProgress(200), 100);
    probe.Aim(&event, 0.999);
    // The scaled value is cut, not rounded: 200 * 0.999 = 199.8 gives 199.
    EXPECT_EQ(probe.ScaleByProgress(200), 199);
    event.bag.effectClass = {1, 2};
    probe.Aim(&event, 0.25);
    EXPECT_EQ(probe.ScaleByProgress(200), 150);

    // The repaint of a shape over the page's edge ends at the edge.
    shape.current = RECT{900, -30, 1000, 40};
    // The repaint reaches 10 pixels past the shape on each side before it is cut to the page: left
    // 900 - 10 = 890, bottom 40 + 10 = 50, while top -40 becomes 0 and right 1010 becomes 959.
    EXPECT_EQ(probe.InvalidateTarget(), 1);
    ASSERT_EQ(show.dirty.size(), 1u);
    EXPECT_TRUE(show.dirty[0] == (RECT{890, 0, 959, 50}));

    // The view scale, and a page without size: no scale, no repaint.
    double rx = 0, ry = 0;
    EXPECT_EQ(probe.GetViewScale(&rx, &ry), 1);
    EXPECT_DOUBLE_EQ(rx, 960.0 / 961.0);
    // Page edges are inclusive, so a right edge of -1 with a left edge of 0 means a width of 0,
    // and -2 means a width of -1. Both must be refused, and the scale must then read 1 rather than
    // keep the earlier 960/961.
    for (RECT page : {RECT{0, 0, -1, -1}, RECT{0, 0, -2, -2}}) {
        show.page = page;
        EXPECT_EQ(probe.GetViewScale(&rx, &ry), 0);
        EXPECT_EQ(rx, 1.0);
        EXPECT_EQ(probe.InvalidateTarget(), 0);
    }
    EXPECT_EQ(show.dirty.size(), 1u);
}

TEST_F(ShapeAnimationTest, TheBuildEntryDecidesWhetherTextOrTheShapeMoves)
{
    shape.hasText = 1;
    show.AddText(1).AddParagraph(RECT{110, 210, 190, 230}, 2, 8);
    const struct
    {
        // For build 3 with animBg set, the unit counts only when unitGiven is 1: rows two and four
        // differ in that flag alone and expect opposite answers. Both print 1310 on a failure,
        // since the message leaves the flag and the paragraph out.
        int animBg, build, unitGiven, unit, animateShape, paragraph;
        bool text, whole;
    } cases[] = {
        {0, 3, 1, 0, 0, 0, true, false},  // the background stays: text moves
        {1, 3, 1, 1, 0, 0, true, false},  // by words
        {1, 3, 1, 0, 0, 0, false, false}, // as one: the shape moves
        {1, 3, 0, 1, 0, 0, false, false}, // no unit given
        {1, 3, 1, 0, 1, 0, true, false},  // the shape, text as one unit
        {1, 3, 1, 1, 1, -1, false, true}, // everything, by words: like the shape
        {1, 1, 1, 0, 0, -1, true, true},  // other builds: whole text
        {1, 1, 1, 0, 1, 0, false, false},
    };
    Probe probe;
    // One Aim serves all rows, because the probe holds the event's address and reads the bag anew
    // at each query.
    probe.Aim(&event, 0.5);
    for (const auto& c : cases) {
        BuildEntry(c.animBg, c.build);
        event.bag.textUnit = {c.unitGiven, c.unit};
        event.bag.animateShape = c.animateShape;
        event.bag.paragraphIndex = c.paragraph;
        EXPECT_EQ(probe.IsTextTarget(), c.text) << c.animBg << c.build << c.unit << c.animateShape;
        EXPECT_EQ(probe.IsWholeTextTarget(), c.whole) << c.animBg << c.build << c.unit << c.animateShape;
    }
    // Without an entry, or without text, the shape moves.
    show.buildList = nullptr;
    EXPECT_FALSE(probe.IsTextTarget());
    BuildEntry(0, 3);
    shape.hasText = 0;
    EXPECT_FALSE(probe.IsTextTarget());
}

TEST_F(ShapeAnimationTest, ClipRevealsGoParagraphByParagraphOrWhole)
{
    shape.hasText = 1;
    FakeText& text = show.AddText(1);
    for (int i = 0; i < 3; ++i)
        text.AddParagraph(RECT{110, 210 + 20 * i, 190, 229 + 20 * i}, 2, 8);
    BuildEntry(0, 3);
    WipeProbe wipe;
    EXPECT_EQ(wipe.Play(&event, 0.5), 0); // no direction
    event.bag.SetDirection(1);
    EXPECT_EQ(wipe.Play(&event, 0.5), 1);
    // One clear for each paragraph also proves that the refused frame before it touched no clip;
    // otherwise the count would be 2.
    for (const auto& paragraph : text.paragraphs) {
        EXPECT_EQ(paragraph->clip.clears, 1);
        EXPECT_EQ(paragraph->clip.figures.size(), 1u);
    }
    EXPECT_EQ(text.wholeClip.clears, 0);
    EXPECT_TRUE(shape.clip.figures.empty());

    // By words: one clip path for the whole text.
    event.bag.textUnit = {1, 1};
    EXPECT_EQ(wipe.Play(&event, 0.5), 1);
    EXPECT_EQ(text.wholeClip.figures.size(), 1u);

    // An exit at its end drops the clip and hides the text at its place.
    event.bag.effectClass = {1, 2};
    EXPECT_EQ(wipe.Play(&event, 1.0), 1);
    EXPECT_TRUE(text.wholeClip.figures.empty());
    for (const auto& paragraph : text.paragraphs)
        EXPECT_EQ(paragraph->visible, 0);
    // Guards the call to back() below. The expected rectangle spans all three paragraphs: top 210
    // from the first, bottom 229 + 40 = 269 from the last.
    ASSERT_FALSE(text.placed.empty());
    EXPECT_TRUE(text.placed.back().second == (RECT{110, 210, 190, 269}));

    // A plain shape: its own clip path.
    shape.hasText = 0;
    event.bag.effectClass = {1, 1};
    EXPECT_EQ(wipe.Play(&event, 0.5), 1);
    ASSERT_EQ(shape.clip.figures.size(), 1u);
    // Half of the 100 pixel columns are revealed from the left, 100 + 50 = 150, at full height.
    EXPECT_TRUE(shape.clip.figures[0].rect == (RECT{100, 200, 150, 299}));
}

TEST_F(ShapeAnimationTest, FadingInFromAnEdgeStartsOffThePageAndEndsInPlace)
{
    auto appear = std::make_unique<COpacityAppearAnimation>();
    // Without a direction the target is left alone.
    shape.opacity = 0.7f;
    EXPECT_EQ(appear->Play(&event, 0.5), 0);
    EXPECT_EQ(shape.opacity, 0.7f);
    EXPECT_EQ(shape.visible, 0);

    const struct
    {
        // A start on the left or right puts half the shape's 100 pixels over the edge: 0 - 50 =
        // -50, or 959 - 50 = 909. The ends are exact to the pixel: directions starting on the
        // right (2, 32, 64) end at 99, one left of the rest, and 8, 32 and 128 end at 199, one
        // above it.
        int direction;
        POINT start, end;
    } cases[] = {{1, {-50, 200}, {100, 200}}, {2, {909, 200}, {99, 200}},    {4, {100, -50}, {100, 200}},
                 {8, {100, 539}, {100, 199}}, {16, {-50, -50}, {100, 200}},  {32, {909, 489}, {99, 199}},
                 {64, {909, 0}, {99, 200}},   {128, {-50, 539}, {100, 199}}, {0, {100, 200}, {100, 200}}};
    for (const auto& c : cases) {
        event.bag.SetDirection(c.direction);
        // The previous direction may have ended a pixel away from the rest, so each one begins at
        // the original rectangle again.
        shape.current = shape.original;
        EXPECT_EQ(appear->Play(&event, 0.0), 1);
        EXPECT_EQ(shape.current.left, c.start.x) << c.direction;
        EXPECT_EQ(shape.current.top, c.start.y) << c.direction;
        EXPECT_EQ(shape.opacity, 0.0f);
        EXPECT_EQ(shape.current.right - shape.current.left, 99);
        EXPECT_EQ(appear->Play(&event, 1.0), 1);
        EXPECT_EQ(shape.current.left, c.end.x) << c.direction;
        EXPECT_EQ(shape.current.top, c.end.y) << c.direction;
        EXPECT_EQ(shape.opacity, 1.0f);
        EXPECT_EQ(shape.visible, 1);
    }
    event.bag.SetDirection(1);
    appear->Play(&event, 0.55);
    // The fade lags behind the progress: 0.55 gives 0.5, which fits a ramp from 0.1 to 1, (0.55 -
    // 0.1) / 0.9.
    EXPECT_FLOAT_EQ(shape.opacity, 0.5f);
}

TEST_F(ShapeAnimationTest, AppearanceFramesByProgress)
{
    CShapeAnimationCatalog catalog;
    catalog.Build();
    const RECT base = shape.original;
    // Some rows look odd but are meant. 52 swells as it fades, its width of 99 going to 108 and
    // 118, which is 99 times 1.1 and 1.2 cut to whole pixels. 66 is played as an entrance, yet is
    // hidden at both 0 and 1. 1000 expects just the values the loop sets beforehand: Play succeeds
    // and the target stays as it was.
    const struct
    {
        int id;
        int effectClass;
        double p;
        int visible;
        float opacity;
        RECT rect;
    } cases[] = {
        {45, 4, 0.0, 1, 1.0f, base},
        {45, 4, 0.3, 1, 0.5f, base},
        {45, 4, 1.0, 1, 0.5f, base},
        {52, 4, 0.25, 1, 0.5f, {94, 194, 202, 302}},
        {52, 4, 0.5, 1, 0.0f, {89, 189, 207, 307}},
        {52, 4, 1.0, 1, 1.0f, {99, 199, 198, 298}},
        {53, 4, 0.25, 1, 0.5f, base},
        {53, 4, 0.5, 1, 0.0f, base},
        {53, 4, 1.0, 1, 1.0f, base},
        {66, 1, 0.0, 0, 1.0f, base},
        {66, 1, 0.5, 1, 1.0f, base},
        {66, 1, 0.95, 1, 1.0f, base},
        {66, 1, 1.0, 0, 1.0f, base},
        {75, 2, 0.5, 0, 1.0f, base},
        {75, 2, 0.6, 1, 1.0f, base},
        {75, 2, 0.9, 1, 1.0f, base},
        {75, 2, 0.95, 0, 1.0f, base},
        {79, 2, 0.5, 1, 0.5f, {50, 200, 149, 299}},
        {93, 4, 0.0, 1, 1.0f, base},
        {93, 4, 1.0, 1, 0.5f, base},
        {1000, 1, 0.5, 0, 1.0f, base},
    };
    for (const auto& c : cases) {
        // Each row starts from the rest, hidden and opaque, so no row depends on the one before
        // it, and a frame that should show the target has to turn it visible itself.
        shape.current = base;
        shape.visible = 0;
        shape.opacity = 1.0f;
        event.bag.effectClass = {1, c.effectClass};
        IShapeAnimation* animation = catalog.Find(c.id);
        ASSERT_NE(animation, nullptr) << c.id;
        EXPECT_EQ(animation->Play(&event, c.p), 1) << c.id << " at " << c.p;
        // The exit's last frame hides it at its rest whatever it drew.
        const bool exitEnd = c.effectClass == 2 && c.p == 1.0;
        EXPECT_EQ(shape.visible, exitEnd ? 0 : c.visible) << c.id << " at " << c.p;
        EXPECT_FLOAT_EQ(shape.opacity, c.opacity) << c.id << " at " << c.p;
        EXPECT_TRUE(shape.current == c.rect) << c.id << " at " << c.p;
    }
    // Every one needs its shape.
    FakeEvent stray(show, 99);
    // 1000 is not in this list, as it does not need a shape of its own to succeed.
    for (int id : {43, 45, 52, 53, 66, 75, 79, 93})
        EXPECT_EQ(catalog.Find(id)->Play(&stray, 0.5), 0) << id;
}

TEST(ShapeAnimationCatalog, AnimationsAreFoundByIdInTheirOrder)
{
    // This is the shared instance, so the test only reads it; clearing and removing are tried on a
    // local catalog further down.
    CShapeAnimationCatalog* catalog = CShapeAnimationCatalog::Instance();
    ASSERT_TRUE(catalog->IsBuilt());
    // Built in the table's order, each under the id it reports.
    std::vector<int> expected;
    for (int i = 0; i < ShapeAnimationRowCount(); ++i)
        if (ShapeAnimationRowAt(i).make) expected.push_back(ShapeAnimationRowAt(i).id);
    // Stops the test on a mismatch, because the loop below indexes the expected ids by the
    // catalog's count.
    ASSERT_EQ(catalog->Count(), int(expected.size()));
    for (int i = 0; i < catalog->Count(); ++i)
        EXPECT_EQ(catalog->IdAt(i), expected[size_t(i)]);
    ASSERT_EQ(catalog->Count(), 102);
    // An index one past the end is answered with 0 instead of an id.
    EXPECT_EQ(catalog->IdAt(catalog->Count()), 0);
    // The order is the table's and not numeric: 32 comes first and 900 last, although 1000 is in
    // the catalog too.
    EXPECT_EQ(catalog->IdAt(0), 32);
    EXPECT_EQ(catalog->IdAt(101), 900);
    // Every animation of the catalog has its name in the string table.
    ASSERT_TRUE(QelLoadProgramStringTable());
    for (int i = 0; i < catalog->Count(); ++i) {
        ShapeAnimationInfo record;
        ASSERT_TRUE(catalog->Find(catalog->IdAt(i))->GetInfo(&record));
        // The record carries the name as a string resource number, such as 17041 for 43. An absent
        // or empty string fails the check, so a new animation needs its string as well.
        CQelStringW name;
        EXPECT_GT(name.LoadString(QelGetProgramInstance(), UINT(record.name)), 0) << record.id;
    }

    ShapeAnimationInfo info;
    ASSERT_TRUE(catalog->Find(43)->GetInfo(&info));
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.name, 17041);
    EXPECT_EQ(info.options.words[0], 0xFF);
    EXPECT_EQ(info.options.words[3], 3);
    ASSERT_TRUE(catalog->Find(45)->GetInfo(&info));
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.options.words[3], 12);
    EXPECT_EQ(info.options.words[29], 1);

    EXPECT_EQ(catalog->Find(5), nullptr);
    // A result of 0 has two meanings: 5 is not in the catalog, while 43 is there without options.
    // Nonzero option words do not decide it, since 43 has some, as checked above.
    EXPECT_EQ(AnimationHasOptions(5), 0);
    EXPECT_EQ(AnimationHasOptions(45), 1);
    EXPECT_EQ(AnimationHasOptions(43), 0);
    EXPECT_EQ(IsFontAnimation(45), 0);
    EXPECT_EQ(catalog->GetRandomId(), 1000);
    EXPECT_EQ(catalog->GetMotionPathId(), 100);
    EXPECT_EQ(catalog->GetMediaControlId(), 900);
}

TEST(ShapeAnimationCatalog, TheTableHoldsEveryBuiltInAnimationOnce)
{
    // These totals are fixed on purpose of the check: a row added or removed changes 102, and one
    // of kind 0 changes 63 below too.
    ASSERT_EQ(ShapeAnimationRowCount(), 102);
    EXPECT_EQ(ShapeAnimationRowAt(0).id, 32);
    EXPECT_EQ(ShapeAnimationRowAt(101).id, 900);
    std::set<int> ids;
    int entranceExit = 0;
    for (int i = 0; i < ShapeAnimationRowCount(); ++i) {
        const ShapeAnimationRow& row = ShapeAnimationRowAt(i);
        // The second part of the insert's result is false when the id is already in the set, which
        // is how a duplicate is caught.
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        entranceExit += row.kind == 0;
    }
    EXPECT_EQ(entranceExit, 63);
    for (int unused : {5, 8, 23, 34, 35, 36, 37, 38, 44, 63, 67, 82, 83, 84, 85, 86, 87, 88})
        EXPECT_EQ(FindShapeAnimationRow(unused), nullptr) << unused;
    ShapeAnimationInfo info;
    ASSERT_EQ(FillShapeAnimationInfo(501, &info), 1);
    EXPECT_EQ(info.options.words[24], 1);
    EXPECT_EQ(info.options.words[2], 1);
    EXPECT_EQ(FillShapeAnimationInfo(5, &info), 0);
}

TEST(ShapeAnimationCatalog, RandomPicksAreFairAndNeverThemselves)
{
    CShapeAnimationCatalog catalog;
    catalog.Build();
    CAnimationRandom random(3);
    std::set<int> entranceExit, entrances;
    for (int i = 0; i < ShapeAnimationRowCount(); ++i) {
        const ShapeAnimationRow& row = ShapeAnimationRowAt(i);
        if (row.kind != 0 || row.id == 1000) continue;
        entranceExit.insert(row.id);
        // Bit 1 of the mask marks animations that serve entrances, the same value that PickRandom
        // gets as its class below.
        if (row.classMask & 1) entrances.insert(row.id);
    }
    const int draws = 40000;
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i)
        ++counts[catalog.PickRandom(random)];
    // Every entrance and exit animation but the random one, about as often.
    std::set<int> picked;
    // The map holds only ids drawn at least once, so this loop cannot notice one that never came
    // up; comparing the sets afterwards does. The limit is four fifths of an even share in whole
    // numbers: with 62 ids, 40000 / 62 = 645 and 645 * 8 / 10 = 516.
    for (const auto& [id, count] : counts) {
        picked.insert(id);
        EXPECT_GT(count, draws / int(entranceExit.size()) * 8 / 10) << id;
    }
    EXPECT_EQ(picked, entranceExit);
    // An entrance picks among the animations that serve entrances.
    for (int i = 0; i < 400; ++i) {
        // Only membership is checked here, since 400 draws are too few to judge how even the
        // shares are.
        const int id = catalog.PickRandom(random, 1);
        EXPECT_EQ(entrances.count(id), 1u) << id;
    }
    // Nothing to pick from.
    catalog.Clear();
    EXPECT_EQ(catalog.PickRandom(random), 0);
    EXPECT_EQ(catalog.Count(), 0);
    // Removing an id from an empty catalog still returns 1, so that result does not prove that
    // anything was removed.
    EXPECT_EQ(catalog.Remove(43), 1);
}

} // namespace
