// The timing import end to end: slides of the fixture deck opened through the
// filter manager come in with click groups, triggers, begin times,
// durations, presets and the values of their behaviours; damaged effects are
// dropped alone.
#include "document/pages/animationmotionpath.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/timing/effectnode.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "shape/form/shape.h"
#include "tests/formats/ooxml/timing/timingdeck.h"
#include "tests/formats/testelements.h"
#include "text/model/textobject.h"

#include <climits>
#include <gtest/gtest.h>

using namespace FormatsTest;

namespace {

// Drives hand-built slide markup through the timing import and compares the timeline that comes
// out with a short text description of it. Most tests put a timing tree into the fixture deck,
// open it as a whole presentation, then read the page and timeline from the returned OpenedSlide.
// The last test skips the deck: it calls the import and export functions directly on a page it has
// built, so that it can also see the return values and the load status. The timing helpers nest,
// with behaviours inside effects, effects inside steps, steps inside click groups, and groups
// inside a main or interactive sequence.
class TimingImport : public ::testing::Test
{
protected:
    // A test may call this repeatedly, and every call uses the same temporary directory. What it
    // returns is held in locals of the test body, which are destroyed before the fixture's
    // members.
    OpenedSlide Open(const std::string& slide) { return OpenAnimatedSlide(slide, dir.Path()); }

    // googletest builds a new fixture for each TEST_F, so these three are set up again for every
    // test and stay alive until its body has finished.
    TimingReaders readers;
    TestEngine engine;
    TempDir dir;
};

// One row of a table-driven test: a complete slide and the description its timeline should give.
struct TimelineCase
{
    // Printed with a failed check, since the checks in a loop all share one source line.
    const char* name;
    std::string slide;
    std::string expected;
};

} // namespace

// In the expected text each click group takes a line, headed by what starts it: click, auto, or a
// shape with its id. Effects within a line are separated by semicolons and give shape id,
// animation number, trigger, begin and duration in milliseconds. The trigger is 0 for clickEffect,
// 1 for afterEffect and 2 for withEffect. A slide without a timeline reads "none".
TEST_F(TimingImport, GroupsTriggersAndBeginTimes)
{
    // Not handed to anything below, so it has to exist before the first slide is opened and stay
    // in scope until the last one is checked.
    FakeTimingServices services;
    // 900 is the animation number under which the media calls in the table come in.
    services.categories[900] = 3;
    const std::string clickFade = Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 500));
    // Begin times count from the start of the click group. In the delays case the first effect
    // begins at 500 and ends at 2500. The next one, after the previous, begins at 2500 + 250 =
    // 2750. The last one, with the previous, begins at 2600: its 100 is added to the 2500 its
    // neighbour started counting from, not to the 2750 where the neighbour really begins. In the
    // case before it, the third effect begins at 5000 and not at 2000, because the second effect
    // runs longer than the first.
    const TimelineCase cases[] = {
        {"an empty main sequence gives no timeline", AnimatedSlide(Timing(MainSequence(""))), "none"},
        {"a click group without effects leaves no trace",
         AnimatedSlide(Timing(MainSequence(ClickGroup(Step(0, "")) + ClickGroup(Step(0, clickFade))))),
         "click: s3 a11 t0 b0 d500"},
        {"onBegin starts a group by itself, delay indefinite waits for a click",
         AnimatedSlide(Timing(MainSequence(
             ClickGroup(Step(0, Effect("entr", 10, 0, "afterEffect", 0, Fade(3, 500))),
                        "<p:cond delay=\"indefinite\"/><p:cond evt=\"onBegin\" delay=\"0\"><p:tn val=\"2\"/>"
                        "</p:cond>") +
             ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(4, 700))))))),
         "auto: s3 a11 t1 b0 d500\nclick: s4 a11 t0 b0 d700"},
        {"a group whose conditions wait for nothing starts by itself",
         AnimatedSlide(Timing(
             MainSequence(ClickGroup(Step(0, Effect("entr", 10, 0, "withEffect", 0, Fade(3, 500))),
                                     "<p:cond delay=\"0\"/>") +
                          ClickGroup(Step(0, Effect("entr", 10, 0, "afterEffect", 0, Fade(4, 700))))))),
         "auto: s3 a11 t2 b0 d500\nclick: s4 a11 t1 b0 d700"},
        {"a medium played on the click and begun with the node before the group waits for the click",
         AnimatedSlide(Timing(MainSequence(
             "<p:par><p:cTn id=\"3\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/><p:cond "
             "evt=\"onBegin\" delay=\"0\"><p:tn val=\"2\"/></p:cond></p:stCondLst><p:childTnLst>" +
             Step(0, Effect("mediacall", 1, 0, "clickEffect", 0,
                            Behaviour("cmd", 4, "500", " type=\"call\" cmd=\"playFrom(0.0)\""))) +
             "</p:childTnLst></p:cTn></p:par>" +
             "<p:par><p:cTn id=\"9\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/><p:cond "
             "evt=\"onBegin\" delay=\"0\"><p:tn val=\"2\"/></p:cond></p:stCondLst><p:childTnLst>" +
             Step(0, Effect("mediacall", 1, 0, "clickEffect", 0,
                            Behaviour("cmd", 4, "500", " type=\"call\" cmd=\"stop\""))) +
             "</p:childTnLst></p:cTn></p:par>"))),
         "click: s4 a900 t0 b0 d1000\nauto: s4 a900 t0 b0 d1000"},
        {"after the previous waits for the latest end of the group",
         OneGroup(Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 2000)) +
                  Effect("entr", 10, 0, "withEffect", 0, Fade(4, 5000)) +
                  Effect("entr", 10, 0, "afterEffect", 0, Fade(5, 1000))),
         "click: s3 a11 t0 b0 d2000; s4 a11 t2 b0 d5000; s5 a11 t1 b5000 d1000"},
        {"delays: after from the end, with from the previous start",
         OneGroup(Effect("entr", 10, 0, "clickEffect", 500, Fade(3, 2000)) +
                  Effect("entr", 10, 0, "afterEffect", 250, Fade(4, 1000)) +
                  Effect("entr", 10, 0, "withEffect", 100, Fade(5, 1000))),
         "click: s3 a11 t0 b500 d2000; s4 a11 t1 b2750 d1000; s5 a11 t2 b2600 d1000"},
        {"the first effect after the previous begins at its delay",
         OneGroup(Effect("entr", 10, 0, "afterEffect", 300, Fade(3, 500))), "click: s3 a11 t1 b300 d500"},
        {"every group of an interactive sequence plays on its trigger shape",
         AnimatedSlide(
             Timing(MainSequence(ClickGroup(Step(0, clickFade))) +
                    InteractiveSequence(
                        4, ClickGroup(Step(
                               0, Effect("emph", 8, 0, "clickEffect", 0, Behaviour("animRot", 5, "2000")))) +
                               ClickGroup(Step(0, Effect("exit", 10, 0, "clickEffect", 0, Fade(5, 500))))))),
         "click: s3 a11 t0 b0 d500\nshape 4: s5 a40 t0 b0 d2000\nshape 4: s5 a11 t0 b0 d500"},
    };
    // The two media groups in the table have the same start conditions, and both hold a
    // clickEffect. The one that plays from the start is expected to wait for the click, while the
    // one that stops the medium still starts by itself, so the command decides between them.
    for (const TimelineCase& c : cases) {
        const OpenedSlide opened = Open(c.slide);
        // A missing page ends the whole test here, whereas a wrong timeline below is recorded and
        // the remaining cases still run.
        ASSERT_TRUE(opened.page) << c.name;
        EXPECT_EQ(DescribeTimeline(opened.timeline), c.expected) << c.name;
    }
}

// One click group holds seven effects of different kinds, so each begin time also depends on the
// durations worked out for the effects before it.
TEST_F(TimingImport, EffectsTakeTheirPresetsRepeatsAndDurations)
{
    // The three repeats of the first effect do not delay the second, which begins at 500. That one
    // lasts 1 + 1499 = 1500, longer than its 500 fade, and ends at 2000. The third takes 800 from
    // its own attribute instead of the fade's 500 and would end at 2800. The fourth starts with it
    // at 2000, and its indefinite length counts as 1000, so the group now ends at 3000. The last
    // three follow one another from there: 3000 + 400 = 3400, then 3400 + 2000 = 5400.
    const OpenedSlide opened = Open(OneGroup(
        // Fly in from the left (preset 12, subtype 8), twice over.
        Effect("entr", 12, 8, "clickEffect", 0, SetVisible(3) + Behaviour("anim", 3, "500"),
               " repeatCount=\"3000\"") +
        // The longest behaviour, counted from its own start.
        Effect("entr", 10, 0, "afterEffect", 0, SetVisible(4, 1, 1499) + Fade(4, 500)) +
        // The program's own duration and animation win.
        Effect("entr", 2, 4, "afterEffect", 0, Fade(5, 500),
               " zp:presetID=\"43\" zp:presetSubtype=\"1\" zp:duration=\"800\"") +
        // Until the next click.
        "<p:par><p:cTn presetID=\"8\" presetClass=\"emph\" presetSubtype=\"0\" nodeType=\"withEffect\">"
        "<p:endCondLst><p:cond evt=\"onNext\"/></p:endCondLst><p:childTnLst>" +
        Behaviour("animRot", 3, "indefinite") + "</p:childTnLst></p:cTn></p:par>" +
        // A preset without an animation, a path and a media call.
        Effect("emph", 12, 0, "afterEffect", 0, Fade(3, 400)) +
        Effect("path", 1, 0, "afterEffect", 0,
               Behaviour("animMotion", 4, "2000", " path=\"M 0 0 L 0.25 0 E\" pathEditMode=\"relative\"")) +
        Effect("mediacall", 1, 0, "afterEffect", 0,
               Behaviour("cmd", 5, "500", " type=\"call\" cmd=\"togglePause\""))));
    // The events are dereferenced further down, so the test must stop here when there is no
    // timeline.
    ASSERT_TRUE(opened.timeline);
    EXPECT_EQ(DescribeTimeline(opened.timeline),
              "click: s3 a16 t0 b0 d500; s4 a11 t1 b500 d1500; s5 a43 t1 b2000 d800; s3 a40 t2 b2000 d1000; "
              "s3 a0 t1 b3000 d400; s4 a100 t1 b3400 d2000; s5 a900 t1 b5400 d1000");
    // EventAt takes the group and then the effect within it, both counted from zero.
    const Stsa::AnimationEvent& fly = *EventAt(opened.timeline, 0, 0);
    // Shared by all the getters below. Their return value tells whether the property is set, and
    // it is checked first because value may still hold the result of an earlier call.
    int value = 0;
    // The markup counts repeats in thousandths, so 3000 means three.
    EXPECT_EQ(fly.repeatCount, 3);
    // Subtype 8, from the left, arrives as direction 1.
    EXPECT_EQ(fly.property.GetDirection(&value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(fly.property.GetEffectClass(&value), 1);
    EXPECT_EQ(value, 1);
    const Stsa::AnimationEvent& own = *EventAt(opened.timeline, 0, 2);
    // The direction comes from the program's own subtype 1, not from the standard subtype 4 beside
    // it, just as animation 43 replaces the one preset 2 would give.
    EXPECT_EQ(own.property.GetDirection(&value), 1);
    EXPECT_EQ(value, 1);
    const Stsa::AnimationEvent& spin = *EventAt(opened.timeline, 0, 3);
    // Ending on the next click and an indefinite duration are kept as modes on the event. The 1000
    // in the description is what the timeline counts for it when placing later effects.
    EXPECT_EQ(spin.repeatMode, 1);
    EXPECT_TRUE(spin.property.IsDurationMode1());
    EXPECT_EQ(spin.property.GetEffectClass(&value), 1);
    EXPECT_EQ(value, 4);
    // The effect the program cannot play keeps its markup for saving.
    const Stsa::AnimationEvent& unknown = *EventAt(opened.timeline, 0, 4);
    // This effect has animation number 0 in the description, yet it keeps its place and its 400
    // milliseconds, so the effects after it are not shifted.
    EXPECT_NE(unknown.keptMarkup, nullptr);
    // A copied event has to carry the markup too, or an effect that cannot be played would lose it
    // as soon as the event is copied.
    EXPECT_NE(Stsa::AnimationEvent(unknown).keptMarkup, nullptr);
    const Stsa::AnimationEvent& path = *EventAt(opened.timeline, 0, 5);
    // A motion path has no effect class, so only the return value is looked at. At this point
    // value still holds the 4 read from the spin.
    EXPECT_EQ(path.property.GetEffectClass(&value), 0);
    const Stsa::AnimationEvent& media = *EventAt(opened.timeline, 0, 6);
    EXPECT_EQ(media.property.GetEffectClass(&value), 1);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(media.property.GetMediaCommand(&value), 1);
    // togglePause comes in as media command 2.
    EXPECT_EQ(value, 2);
}

// Each case puts one damaged effect between the same two good ones, so every case must give the
// same timeline.
TEST_F(TimingImport, ADamagedEffectIsDroppedAloneAndTheRestStays)
{
    const std::string good = Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 500));
    // Its begin time shows whether the damaged effect left a gap. It follows the good effect
    // directly at 500; had the damaged one been kept with its own 500, it would begin at 1000.
    const std::string next = Effect("entr", 10, 0, "afterEffect", 0, Fade(4, 600));
    std::string notANumber = Effect("entr", 10, 0, "afterEffect", 0, Fade(4, 500));
    // The 8 is the length of the attribute spid="4" with its quotes. The first occurrence is
    // replaced, and if there were none, replace would throw std::out_of_range instead of letting
    // the case run on undamaged markup.
    notANumber.replace(notANumber.find("spid=\"4\""), 8, "spid=\"4x\"");
    // The expected field stays empty in every row because the loop compares with one shared text.
    // The character range ends at 4294967295, the largest 32-bit value, where a length computed as
    // end + 1 would wrap to zero. In the last case the fade itself is sound, but the whole effect
    // goes when its stored sound cannot be found.
    const TimelineCase cases[] = {
        {"a shape that is not on the slide",
         OneGroup(good + Effect("entr", 10, 0, "afterEffect", 0, Fade(99, 500)) + next), ""},
        {"a negative shape id",
         OneGroup(good + Effect("entr", 10, 0, "afterEffect", 0, Fade(-4, 500)) + next), ""},
        {"a shape id that is no number", OneGroup(good + notANumber + next), ""},
        {"a character range past the text",
         OneGroup(good +
                  Effect("entr", 10, 0, "afterEffect", 0,
                         Fade(2, 500, "<p:txEl><p:charRg st=\"0\" end=\"4294967295\"/></p:txEl>")) +
                  next),
         ""},
        {"a paragraph range without its end",
         OneGroup(
             good +
             Effect("entr", 10, 0, "afterEffect", 0, Fade(2, 500, "<p:txEl><p:pRg st=\"1\"/></p:txEl>")) +
             next),
         ""},
        {"a paragraph range running backwards",
         OneGroup(good +
                  Effect("entr", 10, 0, "afterEffect", 0,
                         Fade(2, 500, "<p:txEl><p:pRg st=\"2\" end=\"1\"/></p:txEl>")) +
                  next),
         ""},
        {"a colour without a colour",
         OneGroup(good +
                  Effect("emph", 19, 0, "afterEffect", 0, Behaviour("animClr", 4, "500", "", "<p:to/>")) +
                  next),
         ""},
        {"a stored sound whose part is missing",
         OneGroup(good +
                  Effect("entr", 10, 0, "afterEffect", 0,
                         Fade(4, 500) + "<p:audio><p:cMediaNode><p:cTn/><p:tgtEl><p:sndTgt r:embed=\"rId99\" "
                                        "name=\"Drum\"/></p:tgtEl></p:cMediaNode></p:audio>") +
                  next),
         ""},
    };
    for (const TimelineCase& c : cases) {
        const OpenedSlide opened = Open(c.slide);
        ASSERT_TRUE(opened.page) << c.name;
        EXPECT_EQ(DescribeTimeline(opened.timeline), "click: s3 a11 t0 b0 d500; s4 a11 t1 b500 d600")
            << c.name;
    }

    // A trigger shape that is not on the slide drops its group only.
    const OpenedSlide trigger = Open(AnimatedSlide(
        Timing(MainSequence(ClickGroup(Step(0, good))) +
               InteractiveSequence(
                   99, ClickGroup(Step(0, Effect("exit", 10, 0, "clickEffect", 0, Fade(5, 500))))))));
    // The main sequence is untouched, and no line headed by shape 99 appears.
    EXPECT_EQ(DescribeTimeline(trigger.timeline), "click: s3 a11 t0 b0 d500");
}

// The slide itself has no timing here. Timings are written into the first layout and the first
// master instead, with different shapes and durations so that the two cannot be mistaken for each
// other.
TEST_F(TimingImport, LayoutsAndMastersComeInWithTheirTimelines)
{
    const auto fadeIn = [](int spid, int duration) {
        return Timing(
            MainSequence(ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(spid, duration))))));
    };
    // ASSERT_NE returns from the lambda alone, which must therefore return void. If the marker is
    // missing, the part stays unchanged, the failure is recorded and the test goes on.
    const auto insert = [](std::string& xml, const std::string& before, const std::string& timing) {
        const size_t at = xml.find(before);
        ASSERT_NE(at, std::string::npos) << before;
        xml.insert(at, timing);
    };
    const OpenedSlide opened =
        OpenAnimatedSlide(AnimatedSlide(""), dir.Path(), [&](std::vector<Entry>& deck) {
            // The callback edits the package parts in place. Each timing goes where the schema's
            // element order allows it: last in the layout, but ahead of the text styles in the
            // master.
            for (Entry& entry : deck) {
                if (entry.name == "ppt/slideLayouts/slideLayout1.xml")
                    insert(entry.data, "</p:sldLayout>", fadeIn(2, 500));
                if (entry.name == "ppt/slideMasters/slideMaster1.xml")
                    insert(entry.data, "<p:txStyles>", fadeIn(3, 700));
            }
        });
    ASSERT_TRUE(opened.document);
    const auto master = opened.document->GetMasterAt(0);
    ASSERT_TRUE(master.Get());
    // Master and layout are loaded explicitly before their timelines are read, the master first
    // because the layout is reached through it.
    master->EnsureLoaded();
    const auto layout = CZorDocument::GetLayoutOf(master, 0);
    ASSERT_TRUE(layout.Get());
    layout->EnsureLoaded();
    // The cast gives null for a missing timeline, and that is described as "none".
    const auto timelineOf = [](CZorActiveSlide& page) {
        return DescribeTimeline(dynamic_cast<const Stsa::AnimationTimeline*>(page.GetTimeline()));
    };
    EXPECT_EQ(timelineOf(*layout), "click: s2 a11 t0 b0 d500");
    EXPECT_EQ(timelineOf(*master), "click: s3 a11 t0 b0 d700");
    // The second layout was given no timing, so what was written into its neighbour and its master
    // must not show up on it.
    EXPECT_EQ(timelineOf(*CZorDocument::GetLayoutOf(master, 1)), "none");
}

// Looks up shapes that are not at the top level of the slide, first through the import and then
// through the lookup functions themselves.
TEST_F(TimingImport, ShapesInGroupsAndTablesAreFoundByTheirIds)
{
    // A group (10) holding a text box (11), and a table (12) whose first cell
    // has text, beside the test slide's own shapes; the fade targets the
    // grouped box.
    const std::string group =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"10\" name=\"Group 10\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr><a:xfrm><a:off x=\"100000\" y=\"200000\"/><a:ext cx=\"1000000\" cy=\"1000000\"/>"
        "<a:chOff x=\"100000\" y=\"200000\"/><a:chExt cx=\"1000000\" cy=\"1000000\"/></a:xfrm></p:grpSpPr>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"11\" name=\"Inner\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"100000\" y=\"200000\"/><a:ext cx=\"1000000\" cy=\"1000000\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>"
        "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Inside</a:t></a:r></a:p></p:txBody></p:sp></p:grpSp>";
    const std::string table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"12\" name=\"Table 12\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"5000000\"/><a:ext cx=\"2000000\" "
        "cy=\"500000\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblGrid><a:gridCol "
        "w=\"2000000\"/></a:tblGrid><a:tr h=\"500000\"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>"
        "<a:rPr lang=\"en-US\"/><a:t>Cell text</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl>"
        "</a:graphicData></a:graphic></p:graphicFrame>";
    std::string slide = AnimatedSlide(
        Timing(MainSequence(ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(11, 500)))))));
    // Inserting before the closing tag puts the group and the table after the slide's own shapes,
    // still inside the shape tree.
    const size_t end = slide.find("</p:spTree>");
    ASSERT_NE(end, std::string::npos);
    slide.insert(end, group + table);
    const OpenedSlide opened = Open(slide);
    ASSERT_TRUE(opened.page);
    // The grouped shape's effect is kept.
    EXPECT_EQ(DescribeTimeline(opened.timeline), "click: s11 a11 t0 b0 d500");

    CZorBaseSlide* page = opened.page;
    // The group, its child and the table are each found by id. An id that is not there, the id 0
    // and a null page all give false instead of failing.
    EXPECT_TRUE(PageHasShape(page, 10));
    EXPECT_TRUE(PageHasShape(page, 11));
    EXPECT_TRUE(PageHasShape(page, 12));
    EXPECT_FALSE(PageHasShape(page, 99));
    EXPECT_FALSE(PageHasShape(page, 0));
    EXPECT_FALSE(PageHasShape(nullptr, 11));

    // The group's child offset and extent equal its own, so child coordinates map one to one and
    // the box keeps the numbers from its markup. The tolerance of 1 allows for float rounding.
    const Qel::Shape::OptRectF inner = FindShapeTransform(page, 11).frame;
    EXPECT_TRUE(inner.valid);
    EXPECT_NEAR(inner.x, 100000.0f, 1.0f);
    EXPECT_NEAR(inner.width, 1000000.0f, 1.0f);
    // An unknown id and a null page both give a frame marked as not valid, so callers have to
    // check the flag before using the numbers.
    EXPECT_FALSE(FindShapeTransform(page, 99).frame.valid);
    EXPECT_FALSE(FindShapeTransform(nullptr, 11).frame.valid);

    // Turns a missing text object into the word "none", so that the checks below can compare
    // strings without touching a null pointer.
    const auto text = [&](uint32_t id) {
        const CZorTextObject* object = FindShapeTextObject(page, id);
        if (!object) return std::string("none");
        // Kept in a named local because the string view on the next line points into its buffer.
        const CQelStringW plain = object->GetPlainText();
        return QelUtf16ToUtf8(std::u16string_view(plain.GetString(), size_t(plain.GetLength())));
    };
    EXPECT_EQ(text(11), "Inside");
    // Asking for the table's id gives the text of its cell, although the cell has no shape id of
    // its own.
    EXPECT_EQ(text(12), "Cell text");
    EXPECT_EQ(text(99), "none");
    EXPECT_EQ(FindShapeTextObject(nullptr, 11), nullptr);
}

// Uses neither the fixture nor a file: page and shapes are made by hand, so a shape that the
// markup names can be added between two exports.
TEST(TimingImportStatus, ALostEffectIsReportedAndTheTimelineKept)
{
    CZorDocumentPtr document = CreateDocument();
    CSlidePart part;
    part.CreatePage(document.get());
    auto* page = dynamic_cast<CZorSlidePage*>(part.GetPage());
    ASSERT_TRUE(page);
    // Adopt takes over the raw pointer from CreateInFrame, so the shape must not be deleted
    // separately.
    auto form = Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(
        Qel::Shape::Shape::CreateInFrame(Qel::Shape::OptRectF{1, 0, 0, 914400, 914400}, 0));
    // The id is set before appending, and the Keep policy holds on to it. The effects find their
    // shapes by this number, so a renumbered shape would leave both of them without a target.
    form->SetId(3);
    page->GetContent().GetForms().Append(Qel::Shape::IdPolicy::Keep, form);
    const std::string xml =
        Timing(MainSequence(ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 500)) +
                                                   Effect("entr", 10, 0, "withEffect", 0, Fade(99, 500))))));
    ElementPtr timing = Parse(OOXML::El::p_timing, xml);
    ASSERT_TRUE(timing);
    // Losing an effect does not make the import fail: it still returns 1, and the loss is reported
    // through the part's load status.
    EXPECT_EQ(ImportSlideTiming(timing.get(), part, *page), 1);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadTimingFailed);
    EXPECT_EQ(DescribeTimeline(dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline())),
              "click: s3 a11 t0 b0 d500");
    // The markup names a shape that is missing: the timeline is written in
    // its place, without the lost effect.
    ElementPtr root = Make(OOXML::El::p_sld);
    EXPECT_EQ(ExportSlideTiming(root.get(), part, *page), 1);
    // The export adds exactly one child. The test stops if it is missing, because the next line
    // serializes it.
    ASSERT_EQ(ChildNames(root.get()), "timing");
    const std::string written = OOXML::SerializeElementTree(root->GetFirstChild(OOXML::El::p_timing));
    // Shape 99 does not exist yet, so the written timing comes from the timeline, which holds just
    // the effect on shape 3.
    EXPECT_NE(written.find("spid=\"3\""), std::string::npos);
    EXPECT_EQ(written.find("spid=\"99\""), std::string::npos);
    // Once the shape is there, the markup is written back as read.
    auto other = Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(
        Qel::Shape::Shape::CreateInFrame(Qel::Shape::OptRectF{1, 0, 0, 914400, 914400}, 0));
    // Supplies the target that was missing, under the same id the markup uses.
    other->SetId(99);
    page->GetContent().GetForms().Append(Qel::Shape::IdPolicy::Keep, other);
    ElementPtr again = Make(OOXML::El::p_sld);
    // Whether the original markup can be used is decided anew at each export, so the first export
    // must not discard it. The timeline still lacks the effect on shape 99, and that effect can
    // return only from the kept markup.
    EXPECT_EQ(ExportSlideTiming(again.get(), part, *page), 1);
    // Comparing the serialized trees shows that everything read is written again, not merely the
    // effects the timeline understood.
    EXPECT_EQ(OOXML::SerializeElementTree(again->GetFirstChild(OOXML::El::p_timing)),
              OOXML::SerializeElementTree(timing.get()));
}
