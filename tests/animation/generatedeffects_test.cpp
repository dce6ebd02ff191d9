// A deck whose effects were all added in the program, so that every one of
// them is written from its generated timing tree: one effect for each
// entrance, emphasis and exit preset and subtype the program has an
// animation for, a motion path and the media commands. It saves, opens again
// with the same effects and plays them as before.
#include "animation/engine/animationservices.h"
#include "animation/engine/shapeanimationcatalog.h"
#include "animation/engine/shapeanimationengine.h"
#include "app/startup/engines.h"
#include "document/pages/animationmotionpath.h"
#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "fakeshow.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/timing/effecttemplates.h"
#include "formats/ooxml/timing/presetmapping.h"
#include "platform/base/convert.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kGeneratedShape = 2;
// The motion path plays on a shape of its own: a shape's later paths start
// where its first held path ended.
constexpr int kPathShape = 3;

class GeneratedEffectsDeck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartDeckEngines();
        Stsa::RegisterAnimationServices();
        ASSERT_FALSE(folder.empty());
    }

    CZorDocumentPtr Open(const std::string& path)
    {
        CZorDocumentPtr document = CreateDocument();
        CZorFilterManager manager;
        WCHAR format[32] = {};
        const std::u16string wide = QelUtf8ToUtf16(path);
        FormatsTest::TestMarker marker(document.get());
        if (!manager.DetectFormat(wide.c_str(), format) ||
            !manager.ImportEx(&marker, wide.c_str(), format, nullptr, 0))
            return CZorDocumentPtr(nullptr, nullptr);
        return document;
    }

    bool Save(CZorDocument* document, const std::string& path)
    {
        CZorFilterManager manager;
        FormatsTest::TestMarker marker(document);
        return manager.Export(&marker, QelUtf8ToUtf16(path).c_str(), u"PPTX", nullptr) == 1;
    }

    FormatsTest::TestEngine engine;
    QelTest::TempFolder temp{"generatedeffects"};
    std::string folder = temp.Path();
};

Stsa::AnimationEvent* AddGeneratedEvent(Stsa::AnimationTimeline& timeline, int animationId, int effectClass,
                                        int direction, int shape = kGeneratedShape)
{
    Stsa::AnimationEvent* event = timeline.AddGroup()->AddEvent(shape, animationId, 0, 1000);
    event->property.effectClass = {1, effectClass};
    event->property.direction = {1, direction};
    return event;
}

// Whether the effect turns the shape or its text to a colour of its own (the
// colour the event gives).
bool TakesGeneratedColour(const EffectTemplates::Template& t)
{
    using namespace EffectTemplates;
    for (const Case& c : Cases().subspan(size_t(t.firstCase), size_t(t.caseCount)))
        for (const Behaviour& b : Behaviours().subspan(size_t(c.first), size_t(c.count)))
            if ((b.kind == Kind::Clr && !(b.flags & kColourBy)) || (b.flags & kSetColour) || b.valueType == 2)
                return true;
    return false;
}

// One effect per preset and subtype of the templates that names an
// animation of the program; a motion path; play, pause and stop.
void AddEveryGeneratedEffect(Stsa::AnimationTimeline& timeline)
{
    using namespace EffectTemplates;
    for (const Template& t : Templates()) {
        const int presetClass = t.effectClass == Class::Entrance   ? PresetClassEntrance
                                : t.effectClass == Class::Emphasis ? PresetClassEmphasis
                                : t.effectClass == Class::Exit     ? PresetClassExit
                                                                   : -1;
        if (presetClass < 0) continue;
        const int animationId = AnimationIdOfPreset(t.presetId, presetClass);
        if (animationId == 0) continue;
        std::vector<int> subtypes;
        for (const Case& c : Cases().subspan(size_t(t.firstCase), size_t(t.caseCount)))
            if (c.subtype > 0) subtypes.push_back(c.subtype);
        if (subtypes.empty()) subtypes.push_back(0);
        for (int subtype : subtypes) {
            Stsa::AnimationEvent* event =
                AddGeneratedEvent(timeline, animationId, EffectClassOfPreset(presetClass),
                                  DirectionOfPresetSubtype(t.presetId, presetClass, subtype));
            if (TakesGeneratedColour(t)) {
                event->property.color = {1, 0x3366CC};
                event->property.secondColor = 0x00CC66;
            }
        }
    }
    Stsa::AnimationEvent* path =
        AddGeneratedEvent(timeline, Stsa::CShapeAnimationCatalog::kMotionPathId, 1, 0, kPathShape);
    path->property.effectClass = {0, 1};
    path->property.direction = {0, 0};
    path->property.SetMotionPath(std::make_unique<Stsa::CAnimationMotionPath>(
        std::vector<Stsa::CAnimationMotionPath::Figure>{{{0, 0}, {96, 72}}}, 1));
    for (int command : {1, 2, 3}) {
        Stsa::AnimationEvent* media =
            AddGeneratedEvent(timeline, Stsa::CShapeAnimationCatalog::kMediaControlId, 8, 0);
        media->property.direction = {0, 0};
        media->property.mediaCommand = {1, command};
    }
}

// What an event is made of, one line each.
std::string DescribeGeneratedTimeline(const Stsa::AnimationTimeline* timeline)
{
    if (!timeline) return "none";
    std::ostringstream out;
    for (int g = 0; g < timeline->GroupCount(); ++g)
        for (int e = 0; e < timeline->GroupAt(g)->EventCount(); ++e) {
            const Stsa::AnimationEvent& v = *timeline->GroupAt(g)->EventAt(e);
            const Stsa::AnimationEventProperty& p = v.property;
            out << "s" << v.shapeId << " a" << v.animationId << " t" << v.startType << " d" << v.duration
                << " delay" << v.delay << " rc" << v.repeatCount << " rm" << v.repeatMode << " class"
                << p.effectClass.has << "/" << p.effectClass.value << " dir" << p.direction.has << "/"
                << p.direction.value << " cmd" << p.mediaCommand.has << "/" << p.mediaCommand.value
                << " colour" << p.color.has << "/" << p.color.value << " unit" << p.textUnit.has << "/"
                << p.textUnit.value;
            // The paths that effects other than a motion path move along
            // come back with them; they play as before.
            Stsa::IPolyPolygon* path = nullptr;
            if (v.animationId == Stsa::CShapeAnimationCatalog::kMotionPathId && p.GetMotionPath(&path) &&
                path) {
                double x = 0, y = 0;
                path->GetPointAtProgress(1.0, &x, &y);
                out << " path" << path->IsRelative() << " " << std::lround(x) << "," << std::lround(y);
            }
            out << "\n";
        }
    return out.str();
}

// Plays every group of the timeline in turn on a show of the one shape and
// writes down what the show was told and where the shape ended each time.
std::string PlayGeneratedTimeline(Stsa::AnimationTimeline* timeline)
{
    using namespace AnimTest;
    Stsa::CShapeAnimationEngine player;
    FakeShow show;
    FakeClock clock;
    player.SetCatalog(Stsa::CShapeAnimationCatalog::Instance());
    player.SetNotifySite(&show);
    player.GetScheduler().GetCounter().SetSource(&FakeClock::Read, &clock);
    player.GetRandom().Seed(7);
    FakeShape& shape = show.AddShape(kGeneratedShape, RECT{100, 100, 300, 200});
    FakeShape& pathShape = show.AddShape(kPathShape, RECT{400, 300, 500, 350});
    std::ostringstream out;
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        show.log.clear();
        player.StopAll();
        clock.now = 1000;
        if (player.AddAndStart(timeline->GroupAt(g)) != 1 || player.Start(&show) != 1) return "no start";
        for (int tick = 0; tick < 6000 && player.IsRunning(); ++tick) {
            clock.now += 10;
            player.OnTimer(Stsa::CShapeAnimationEngine::kTimerId);
        }
        out << g << ": " << show.log;
        for (FakeShape* played : {&shape, &pathShape}) {
            const RECT& r = played->current;
            out << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " v"
                << played->visible << " o" << std::lround(played->opacity * 100);
            played->current = played->original;
            played->visible = 1;
            played->opacity = 1.0f;
        }
        out << "\n";
    }
    return out.str();
}

} // namespace

TEST_F(GeneratedEffectsDeck, EveryGeneratedEffectSavesOpensAndPlaysAsItWasAdded)
{
    ASSERT_FALSE(folder.empty());
    CZorDocumentPtr document = Open(std::string(QEL_SAMPLES_DIR) + "/welcome.pptx");
    ASSERT_TRUE(document);
    CZorSlidePage* page = document->GetSlideAt(0).Get();
    ASSERT_TRUE(page);
    page->EnsureLoaded();
    auto owned = std::make_unique<Stsa::AnimationTimeline>();
    Stsa::AnimationTimeline* timeline = owned.get();
    page->SetTimeline(std::move(owned));
    AddEveryGeneratedEffect(*timeline);
    ASSERT_GT(timeline->GroupCount(), 100);

    const std::string saved = folder + "/generated.pptx";
    ASSERT_TRUE(Save(document.get(), saved));
    CZorDocumentPtr reopened = Open(saved);
    ASSERT_TRUE(reopened);
    CZorSlidePage* back = reopened->GetSlideAt(0).Get();
    ASSERT_TRUE(back);
    back->EnsureLoaded();
    auto* backTimeline = dynamic_cast<Stsa::AnimationTimeline*>(back->GetTimeline());
    ASSERT_TRUE(backTimeline);
    EXPECT_EQ(DescribeGeneratedTimeline(backTimeline), DescribeGeneratedTimeline(timeline));
    EXPECT_EQ(PlayGeneratedTimeline(backTimeline), PlayGeneratedTimeline(timeline));
}
