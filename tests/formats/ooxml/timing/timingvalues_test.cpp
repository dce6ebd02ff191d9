// What behaviours give their effects: text ranges, font names and styles,
// colours, grow sizes, commands, sounds, the iteration over text units and
// the duration of a text build, motion paths; and crafted trees that name no
// group or effect.
#include "document/pages/animationmotionpath.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/timing/effectnode.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/ooxml/timing/timingdeck.h"
#include "text/model/textobject.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace FormatsTest;

namespace {

// Brings the model's UTF-16 names to UTF-8, so that font and sound names compare with plain
// literals.
std::string Utf8String(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

// Both ends are paragraph indexes and both are included: st 0 with end 1 covers the first two
// paragraphs. The result goes inside a behaviour's shape target, by way of Fade's third argument.
std::string Range(int st, int end)
{
    return "<p:txEl><p:pRg st=\"" + std::to_string(st) + "\" end=\"" + std::to_string(end) + "\"/></p:txEl>";
}

// The value is pasted in as markup, so callers pass a whole element such as p:strVal or the result
// of Colour, not bare text.
std::string SetTo(int spid, const std::string& attribute, const std::string& value)
{
    return "<p:set><p:cBhvr><p:cTn dur=\"500\"/>" + Target(spid) + "<p:attrNameLst><p:attrName>" + attribute +
           "</p:attrName></p:attrNameLst></p:cBhvr><p:to>" + value + "</p:to></p:set>";
}

// Takes red, green, blue hex digits in file order. The model returns the bytes the other way
// round, so "112233" here is expected as 0x332211 in the tests.
std::string Colour(const std::string& rgb)
{
    return "<p:clrVal><a:srgbClr val=\"" + rgb + "\"/></p:clrVal>";
}

class TimingValues : public ::testing::Test
{
protected:
    // The optional edit gets the deck's entries, which lets a test add parts and relationships
    // that the slide's markup refers to.
    OpenedSlide Open(const std::string& slide, const std::function<void(std::vector<Entry>&)>& edit = {})
    {
        return OpenAnimatedSlide(slide, dir.Path(), edit);
    }

    TimingReaders readers;
    TestEngine engine;
    TempDir dir;
};

} // namespace

TEST_F(TimingValues, ParagraphRangesOfTheShapesText)
{
    struct Case
    {
        // The paragraph indexes written to the file.
        int st, end;
        // What the event must hold: the first paragraph of the range, then character positions
        // from the start of the text, with stop one past the last. All three are -1 when the range
        // does not fit the text.
        int paragraph, start, stop;
    };
    // Paragraphs start at 0, 21 and 30 and hold 20, 8 and 8 characters.
    const Case cases[] = {
        {2, 2, 2, 30, 39}, {0, 0, 0, 0, 21}, {0, 1, 0, 0, 30}, {5, 5, -1, -1, -1}, {1, 7, -1, -1, -1}};
    // The stop includes the paragraph's closing break: paragraph 2 starts at 30 and holds 8
    // characters, so it stops at 30 + 8 + 1 = 39. The range 1 to 7 starts at a real paragraph but
    // ends beyond the last one; it is dropped whole and not cut back to the end.
    std::string effects;
    for (const Case& c : cases)
        effects += Effect("entr", 10, 0, "afterEffect", 0, Fade(2, 500, Range(c.st, c.end)));
    // All effects share one click group and yield one event each, even those with a range that
    // does not fit, so the index of a case is also the index of its event.
    const OpenedSlide opened = Open(OneGroup(effects));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Stsa::AnimationEvent* event = EventAt(opened.timeline, 0, i);
        ASSERT_TRUE(event) << i;
        EXPECT_EQ(event->property.GetParagraphIndex(), cases[i].paragraph) << i;
        EXPECT_EQ(event->property.GetRangeStart(), cases[i].start) << i;
        EXPECT_EQ(event->property.GetRangeEnd(), cases[i].stop) << i;
    }
}

// Every effect below lands in group 0, and the numbers in the comments are event indexes. An
// effect inserted in the middle shifts all later checks, so new ones belong at the end.
TEST_F(TimingValues, FontsColoursSizesAndCommandsGoToTheirEffects)
{
    const std::string bold = SetTo(2, "style.fontWeight", "<p:strVal val=\"bold\"/>");
    const std::string italic = SetTo(2, "style.fontStyle", "<p:strVal val=\"italic\"/>");
    // Differs from the accepted text only in its capital letter, which is enough for the font
    // style to stay 0.
    const std::string capitalBold = SetTo(2, "style.fontWeight", "<p:strVal val=\"Bold\"/>");
    // Scales x and y by the same amount. The four sizes 25000, 60000, 150000 and 400000 choose
    // animations 46 to 49, and a size of 0 leaves the animation id at 0.
    const auto grow = [](int x) {
        return Effect("emph", 6, 0, "afterEffect", 0,
                      Behaviour("animScale", 3, "500", "",
                                "<p:by x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(x) + "\"/>"));
    };
    // The text becomes the cmd attribute as it is, without escaping, so it must hold no quotes or
    // markup characters.
    const auto command = [](const std::string& text) {
        return Effect("mediacall", 1, 0, "afterEffect", 0,
                      Behaviour("cmd", 4, "500", " type=\"call\" cmd=\"" + text + "\""));
    };
    const OpenedSlide opened = Open(OneGroup(
        // 0-2: font styles (emphasis preset 5): only the exact texts count.
        Effect("emph", 5, 0, "clickEffect", 0, capitalBold) + Effect("emph", 5, 0, "afterEffect", 0, bold) +
        Effect("emph", 5, 0, "afterEffect", 0, bold + italic) +
        // 3: font name (emphasis preset 2).
        Effect("emph", 2, 0, "afterEffect", 0, SetTo(2, "style.fontFamily", "<p:strVal val=\"Caladea\"/>")) +
        // 4, 5: colour effects (emphasis preset 20) each with their own colour.
        Effect("emph", 20, 0, "afterEffect", 0, SetTo(2, "style.color", Colour("FF0000"))) +
        Effect("emph", 20, 0, "afterEffect", 0, SetTo(2, "style.color", Colour("0000FF"))) +
        // 6, 7: the two-colour effect (preset 27), entrance and exit.
        Effect("entr", 27, 0, "afterEffect", 0,
               Behaviour("anim", 2, "500", "",
                         "<p:tavLst><p:tav tm=\"0\"><p:val>" + Colour("112233") +
                             "</p:val></p:tav><p:tav tm=\"100000\"><p:val>" + Colour("445566") +
                             "</p:val></p:tav></p:tavLst>")) +
        Effect("exit", 27, 0, "afterEffect", 0,
               Behaviour("anim", 2, "500", "",
                         "<p:tavLst><p:tav tm=\"0\"><p:val>" + Colour("112233") +
                             "</p:val></p:tav><p:tav tm=\"100000\"><p:val>" + Colour("445566") +
                             "</p:val></p:tav></p:tavLst>")) +
        // 8: a colour behaviour's target colour (emphasis preset 19).
        Effect("emph", 19, 0, "afterEffect", 0,
               Behaviour("animClr", 3, "500", "", "<p:to><a:srgbClr val=\"00FF00\"/></p:to>")) +
        // 9-13: grow sizes.
        grow(25000) + grow(60000) + grow(150000) + grow(400000) + grow(0) +
        // 14-17: commands.
        command("togglePause") + command("playFrom(0.0)") + command("onstopaudio") + command("stop") +
        // 18: the second behaviour's target does not change the effect's shape.
        Effect("entr", 10, 0, "afterEffect", 0, Fade(3, 500) + Fade(4, 500))));
    ASSERT_TRUE(opened.timeline);
    const auto at = [&](int i) { return EventAt(opened.timeline, 0, i); };
    // Bold alone gives 1, while bold and italic in the same effect combine to 4: the second
    // behaviour adds to the first and does not replace it.
    EXPECT_EQ(at(0)->property.fontStyle, 0);
    EXPECT_EQ(at(1)->property.fontStyle, 1);
    EXPECT_EQ(at(2)->property.fontStyle, 4);
    EXPECT_EQ(Utf8String(at(3)->property.GetFontName()), "Caladea");
    // Reused for each colour below. The colour comes back with red in the lowest byte, so the
    // file's FF0000 reads as 0x0000FF and 0000FF as 0xFF0000.
    int colour = 0;
    EXPECT_EQ(at(4)->property.GetColor(&colour), 1);
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_EQ(at(5)->property.GetColor(&colour), 1);
    EXPECT_EQ(colour, 0xFF0000);
    // For the entrance the value at time 0 is the colour and the value at 100000 is the extra one.
    // The exit was written with the same two values in the same order, yet expects them swapped.
    EXPECT_EQ(at(6)->property.GetColor(&colour), 1);
    EXPECT_EQ(colour, 0x332211);
    EXPECT_EQ(at(6)->property.GetExtra(), 0x665544);
    EXPECT_EQ(at(7)->property.GetColor(&colour), 1);
    EXPECT_EQ(colour, 0x665544);
    EXPECT_EQ(at(7)->property.GetExtra(), 0x332211);
    // Green sits in the middle byte, so this value reads the same in either byte order; the checks
    // above are the ones that pin the order down.
    EXPECT_EQ(at(8)->property.GetColor(&colour), 1);
    EXPECT_EQ(colour, 0x00FF00);
    const int grown[] = {46, 47, 48, 49, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(9 + i)->animationId, grown[i]) << i;
    // The commands map to togglePause 2, playFrom 1 and stop 3. The variable keeps its last value
    // between calls, so each return value is checked along with it.
    int media = 0;
    EXPECT_EQ(at(14)->property.GetMediaCommand(&media), 1);
    EXPECT_EQ(media, 2);
    EXPECT_EQ(at(15)->property.GetMediaCommand(&media), 1);
    EXPECT_EQ(media, 1);
    // Stopping the audio is no media command: the getter reports 0 and the effect carries the
    // request as sound kind 1 instead.
    EXPECT_EQ(at(16)->property.GetMediaCommand(nullptr), 0);
    EXPECT_EQ(at(16)->soundKind, 1);
    EXPECT_EQ(at(17)->property.GetMediaCommand(&media), 1);
    EXPECT_EQ(media, 3);
    EXPECT_EQ(at(18)->shapeId, 3);
}

TEST_F(TimingValues, SoundsComeFromTheGalleryOrThePackage)
{
    FakeMediaServices media(dir.Path());
    // The sound node follows the fade inside the same effect. The attributes are passed as text so
    // that a case can leave out builtIn.
    const auto sound = [](const std::string& attributes) {
        return Effect("entr", 10, 0, "afterEffect", 0,
                      Fade(3, 500) + "<p:audio><p:cMediaNode><p:cTn/><p:tgtEl><p:sndTgt " + attributes +
                          "/></p:tgtEl></p:cMediaNode></p:audio>");
    };
    // The first two sounds embed the same rId7, so only builtIn tells them apart: Applause is
    // taken from the gallery (kind 2, index 0) though a package part is there too, and Drum is
    // taken from the package (kind 3) under its own name.
    const OpenedSlide opened =
        Open(OneGroup(sound("r:embed=\"rId7\" name=\"Applause\" builtIn=\"1\"") +
                      sound("r:embed=\"rId7\" name=\"Drum\"") +
                      sound("r:embed=\"rId8\" name=\"Gone\" builtIn=\"1\"") +
                      // A sound ahead of the behaviours is read after them:
                      // the first behaviour still names the effect's shape.
                      Effect("entr", 10, 0, "afterEffect", 0,
                             "<p:audio><p:cMediaNode><p:cTn/><p:tgtEl><p:sndTgt name=\"Applause\" "
                             "builtIn=\"1\"/></p:tgtEl></p:cMediaNode></p:audio>" +
                                 Fade(4, 500))),
             [](std::vector<Entry>& deck) {
                 // The target path is relative to the slide's folder, hence the step up to media.
                 // Only rId7 is added here; rId8, which the third effect names, gets no
                 // relationship.
                 AddPart(deck, "ppt/media/drum.wav", "audio/wav", "RIFF drum");
                 AddRelationship(deck, "ppt/slides/slide3.xml", "rId7",
                                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio",
                                 "../media/drum.wav");
             });
    ASSERT_TRUE(opened.timeline);
    EXPECT_EQ(EventAt(opened.timeline, 0, 0)->soundKind, 2);
    EXPECT_EQ(EventAt(opened.timeline, 0, 0)->soundIndex, 0);
    EXPECT_EQ(EventAt(opened.timeline, 0, 1)->soundKind, 3);
    EXPECT_EQ(Utf8String(EventAt(opened.timeline, 0, 1)->soundName), "Drum");
    // A built-in sound the gallery lacks and the package does not hold.
    EXPECT_EQ(opened.timeline->GroupAt(0)->EventCount(), 3);
    // Four effects were written but three events remain: the one whose sound cannot be found is
    // left out entirely. The fourth effect therefore moves up to index 2, which its shape 4
    // confirms.
    EXPECT_EQ(EventAt(opened.timeline, 0, 2)->shapeId, 4);
    EXPECT_EQ(EventAt(opened.timeline, 0, 2)->soundKind, 2);
}

// Calls the two calculations directly, without a slide. The text argument only supplies the unit
// counts, and the unit codes are 0 for no split, 1 for words and 2 for letters.
TEST(TimingTextBuild, UnitDelaysAndDurationsOfTextBuilds)
{
    FakeTimingServices services;
    const auto object = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, FaceTableKey());
    // A borrowed pointer: the object above owns the text and has to outlive the calls.
    CZorTextObject* text = object.get();
    // Marks animation 113 as instant, which makes its delays count as seconds. Animation 11 is not
    // in the set, so its delays are percentages.
    services.instant.insert(113);
    // A per-unit delay in percent of the base: 1000 + 1000 x 10 % x 4 words,
    // computed with the single-precision 0.01, is just below 1400.
    EXPECT_EQ(TextBuildDuration(-1, text, 1000, 11, 1, 10.0), 1399u);
    // Seconds per unit for instant animations: 20 letters, 0.05 s apart.
    EXPECT_EQ(TextBuildDuration(-1, text, 500, 113, 2, 0.05), 1450u);
    // Without a split there are no gaps, so the base of 500 stands. By letters, the 19 gaps
    // between twenty letters added 19 x 50 = 950.
    EXPECT_EQ(TextBuildDuration(-1, text, 500, 113, 0, 0.05), 500u);
    // Without a text the result is 0, not the base duration.
    EXPECT_EQ(TextBuildDuration(-1, nullptr, 500, 113, 2, 0.05), 0u);
    // Saturates instead of wrapping.
    EXPECT_EQ(TextBuildDuration(-1, text, 4000000000u, 11, 2, 1.0e6), unsigned(INT_MAX));
    // Milliseconds between units: seconds for instant animations, percent of
    // the unit's duration for the others.
    EXPECT_DOUBLE_EQ(UnitDelayOfInterval(300, 113, 1000), 0.3);
    // 300 ms out of a unit duration of 1000 ms is 30 percent.
    EXPECT_DOUBLE_EQ(UnitDelayOfInterval(300, 11, 1000), 30.0);
    // A unit duration of 0 has no percentage; the delay is 0 and no division by zero reaches the
    // result.
    EXPECT_DOUBLE_EQ(UnitDelayOfInterval(300, 11, 0), 0.0);
    // Four billion ms over a duration of 1 ms would be 4e11 percent, so the result stops at the
    // limit.
    EXPECT_DOUBLE_EQ(UnitDelayOfInterval(4000000000u, 11, 1), kMaxUnitDelay);
}

TEST_F(TimingValues, IterationGivesTheTextUnitAndItsInterval)
{
    FakeTimingServices services;
    services.instant.insert(113);
    // The interval element decides how the value is read: tmPct is a percentage in thousandths,
    // tmAbs is milliseconds. Preset 10 becomes an ordinary animation; the one case with preset 27
    // shows the instant kind, whose delay is kept in seconds.
    const auto by = [](const std::string& type, const std::string& interval, int preset = 10) {
        return Effect("entr", preset, 0, "afterEffect", 0, Fade(2, 1000), "",
                      "<p:iterate type=\"" + type + "\">" + interval + "</p:iterate>");
    };
    const OpenedSlide opened =
        Open(OneGroup(by("wd", "<p:tmPct val=\"12345\"/>") + by("lt", "<p:tmPct val=\"-5\"/>") +
                      by("wd", "<p:tmAbs val=\"300\"/>") + by("lt", "<p:tmAbs val=\"300\"/>", 27) +
                      Effect("entr", 10, 0, "afterEffect", 0, Fade(2, 1000),
                             " zp:textAnimationUnitDelay=\"2.5\" zp:textDuration=\"700\"",
                             "<p:iterate type=\"wd\"><p:tmPct val=\"10000\"/></p:iterate>")));
    ASSERT_TRUE(opened.timeline);
    struct Expected
    {
        // 1 for words, 2 for letters.
        int unit;
        // Percent of the base duration, or seconds for the instant animation.
        double delay;
        // Milliseconds for the whole build: the base plus one delay for each gap between units.
        int duration;
    };
    // Five words and twenty letters (the stand-in's counts) over a base of
    // a second; the extra time is truncated (1000 x 12 x 0.01 in single
    // precision x 4 is just below 480).
    const Expected expected[] = {
        {1, 12.0, 1479}, {2, 0.0, 1000}, {1, 30.0, 2199}, {2, 0.3, 6699}, {1, 2.5, 1000}};
    // By row: 12345 loses its fraction and becomes 12; -5 is raised to 0 and adds nothing; 300 ms
    // of 1000 is 30 percent, so four gaps add just under 1200; as an instant delay, 19 gaps of 0.3
    // s add just under 5700. In the last row the zp delay of 2.5 wins over the 10 percent of the
    // iterate element, and the duration stays at its base.
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const Stsa::AnimationEvent* event = EventAt(opened.timeline, 0, i);
        ASSERT_TRUE(event) << i;
        // Both start at -1, which no row expects, so a getter that reports success without writing
        // its value is caught.
        int unit = -1;
        double delay = -1;
        EXPECT_EQ(event->property.GetTextUnit(&unit), 1) << i;
        EXPECT_EQ(unit, expected[i].unit) << i;
        EXPECT_EQ(event->property.GetUnitDelay(&delay), 1) << i;
        EXPECT_NEAR(delay, expected[i].delay, 1e-9) << i;
        EXPECT_EQ(event->duration, expected[i].duration) << i;
    }
    // The zp:textDuration attribute is stored apart from the event's own duration, which stayed at
    // 1000.
    EXPECT_EQ(EventAt(opened.timeline, 0, 4)->property.unitDuration, 700);
}

TEST_F(TimingValues, MotionPathsAreMappedOntoTheSlide)
{
    // Path coordinates are fractions of the slide: 0.25 across is 240 of 960 pixels, 0.5 down is
    // 360 of 720. The held fill keeps the shape at the end of its path, which the later paths of
    // the same shape build on.
    const auto path = [](int spid, const std::string& text, const std::string& mode) {
        return Effect("path", 1, 0, "afterEffect", 0,
                      "<p:animMotion origin=\"layout\" path=\"" + text + "\" pathEditMode=\"" + mode +
                          "\"><p:cBhvr><p:cTn dur=\"2000\" fill=\"hold\"/>" + Target(spid) +
                          "</p:cBhvr></p:animMotion>");
    };
    // The order matters for shape 3: its first path has to come before the other two for them to
    // start from its end. The last effect has a motion behaviour without a path.
    const OpenedSlide opened =
        Open(OneGroup(path(3, "M 0 0 L 0.25 0 E", "relative") + path(4, "M 0 0 L 0.25 0 E", "fixed") +
                      path(5, "M 0 0 L 0.25 0 L 0.25 0.25 Z", "relative") +
                      // Shape 3's later paths start where its first held path ended.
                      path(3, "M 0 0 L 0 0.5 E", "relative") + path(3, "M 0 0 L 0.25 0 E", "fixed") +
                      Effect("path", 1, 0, "afterEffect", 0, Behaviour("animMotion", 3, "500"))));
    ASSERT_TRUE(opened.timeline);
    // Yields null when the effect has no path or holds another kind of polygon, so callers check
    // the pointer before reading points.
    const auto motion = [&](int i) {
        Stsa::IPolyPolygon* polygon = nullptr;
        EventAt(opened.timeline, 0, i)->property.GetMotionPath(&polygon);
        return dynamic_cast<Stsa::CAnimationMotionPath*>(polygon);
    };
    // Progress runs from 0 at the start of the path to 1 at its end.
    const auto at = [](const Stsa::CAnimationMotionPath* path, double progress) {
        Stsa::MotionPathPoint p;
        EXPECT_EQ(path->GetPointAtProgress(progress, &p.x, &p.y), 1);
        return p;
    };
    // Pixels of slide space (9525 EMU each): the slide is 960 x 720.
    const Stsa::CAnimationMotionPath* relative = motion(0);
    ASSERT_TRUE(relative);
    // A relative path holds offsets from the shape's own place, so it starts at 0, 0 wherever
    // shape 3 stands.
    EXPECT_EQ(relative->IsRelative(), 1);
    EXPECT_NEAR(at(relative, 0).x, 0.0, 0.01);
    EXPECT_NEAR(at(relative, 1).x, 240.0, 0.01);
    EXPECT_NEAR(at(relative, 1).y, 0.0, 0.01);
    // Fixed: from the centre of shape 4 (2500000, 3500000 EMU).
    const Stsa::CAnimationMotionPath* fixed = motion(1);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->IsRelative(), 0);
    // Shape centre in pixels: 2500000 / 9525 is about 262.5 and 3500000 / 9525 about 367.5.
    EXPECT_NEAR(at(fixed, 0).x, 2500000 / 9525.0, 0.01);
    EXPECT_NEAR(at(fixed, 0).y, 3500000 / 9525.0, 0.01);
    // A closed path comes back to its start, an open one does not.
    const Stsa::CAnimationMotionPath* closed = motion(2);
    ASSERT_TRUE(closed);
    // The last point drawn lies 240 right and 180 down; the closing Z adds the way back, so full
    // progress is at the origin again.
    EXPECT_NEAR(at(closed, 1).x, 0.0, 0.01);
    EXPECT_NEAR(at(closed, 1).y, 0.0, 0.01);
    // Shape 3's first path (relative) ended 240 pixels right of its rest
    // place: both later paths start there, placed on the slide.
    for (int i : {3, 4}) {
        const Stsa::CAnimationMotionPath* chained = motion(i);
        ASSERT_TRUE(chained) << i;
        // Index 3 was written as relative but is not kept so: once a path continues from an
        // earlier one, it is stored in slide positions whichever mode it asked for.
        EXPECT_EQ(chained->IsRelative(), 0) << i;
        // Centre of shape 3 plus the earlier move: about 105 + 240 = 345 pixels.
        EXPECT_NEAR(at(chained, 0).x, 1000000 / 9525.0 + 240.0, 0.01) << i;
        EXPECT_NEAR(at(chained, 0).y, 3500000 / 9525.0, 0.01) << i;
    }
    EXPECT_NEAR(at(motion(3), 1).y, 3500000 / 9525.0 + 360.0, 0.01);
    // No path attribute: no motion path.
    EXPECT_EQ(EventAt(opened.timeline, 0, 5)->property.GetMotionPath(nullptr), 0);
}

TEST_F(TimingValues, CraftedTreesTouchNoEffectTheyDoNotBelongTo)
{
    // The one well-formed effect, on shape 3. Each case surrounds it with stray markup and must
    // still describe a single click event for that shape with animation 11.
    const std::string good = Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 500));
    struct Case
    {
        const char* name;
        std::string timing;
        const char* expected;
    };
    // The stray parts carry colours, a repeat count and further effects, each of which would show
    // up in the event or add another one if it were attached to the wrong place.
    const Case cases[] = {
        {"value elements and an effect ahead of any click group",
         Timing(SetTo(3, "style.color", Colour("FF0000")) + Effect("emph", 20, 0, "clickEffect", 0, "") +
                MainSequence(ClickGroup(Step(0, good)))),
         "click: s3 a11 t0 b0 d500"},
        {"a media node of the root list after the effects, and build templates",
         Timing(MainSequence(ClickGroup(Step(0, good))) +
                    "<p:video><p:cMediaNode><p:cTn repeatCount=\"indefinite\"/>" + Target(4) +
                    "</p:cMediaNode></p:video>",
                "<p:bldLst><p:bldP spid=\"2\" grpId=\"0\"><p:tmplLst><p:tmpl><p:tnLst>" +
                    Effect("emph", 20, 0, "clickEffect", 0, SetTo(2, "style.color", Colour("00FF00"))) +
                    "</p:tnLst></p:tmpl></p:tmplLst></p:bldP><p:bldP spid=\"x\" grpId=\"0\"/></p:bldLst>"),
         "click: s3 a11 t0 b0 d500"},
        // Their sequence's indefinite time node makes the effect last.
        {"groups and sequences inside an effect",
         Timing(MainSequence(ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0,
                                                       Fade(3, 500) + ClickGroup(Step(0, good)) +
                                                           MainSequence(ClickGroup(Step(0, good)))))))),
         "click: s3 a11 t0 b0 d1000"},
    };
    for (const Case& c : cases) {
        const OpenedSlide opened = Open(AnimatedSlide(c.timing));
        // The odd tree must not keep the slide itself from loading.
        ASSERT_TRUE(opened.page) << c.name;
        EXPECT_EQ(DescribeTimeline(opened.timeline), c.expected) << c.name;
        const Stsa::AnimationEvent* event = EventAt(opened.timeline, 0, 0);
        ASSERT_TRUE(event) << c.name;
        // The strays set FF0000 or 00FF00 with no event of their own to take it; a colour found
        // here would have leaked into the good effect.
        EXPECT_EQ(event->property.GetColor(nullptr), 0) << c.name;
    }
    // The root's video node gives its repeats to shape 4, which has no event.
    const OpenedSlide media = Open(AnimatedSlide(cases[1].timing));
    EXPECT_EQ(EventAt(media.timeline, 0, 0)->repeatMode, 0);
}
