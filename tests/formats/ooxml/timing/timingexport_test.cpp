// The timing export: every animated slide of the samples and of the timing
// fixtures saves and opens again with the same timeline, whether the slide's
// effects are written as read or from their events' values, and the saved
// p:timing holds only elements and attributes of the schema, in its order.
// Then the frame the export writes itself (node ids, click groups, steps,
// triggers), the values the events put into a template, media commands,
// sounds and the motion path text.
#include "document/pages/animationmotionpath.h"
#include "document/pages/slidepage.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "formats/ooxml/timing/timingexport.h"
#include "ooxml/saxreader.h"
#include "platform/base/convert.h"
#include "shape/core/units.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/ooxml/presentationml/fulldeck.h"
#include "tests/formats/ooxml/timing/timingdeck.h"
#include "tests/formats/testelements.h"
#include "tests/formats/testmarker.h"
#include "tests/support/fixturedecks.h"
#include "tests/support/textpatterns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace FormatsTest;
namespace El = OOXML::El;

namespace {

// Everything the import gives an event, one line per group.
std::string ExportDescribeFully(const Stsa::AnimationTimeline* timeline)
{
    // The round trip check recognises a slide without a timeline by this word and skips it.
    if (!timeline) return "none";
    std::ostringstream out;
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        const Stsa::AnimationGroup& group = *timeline->GroupAt(g);
        out << "group " << group.triggerKind << "/" << group.triggerShape << ":\n";
        for (int e = 0; e < group.EventCount(); ++e) {
            const Stsa::AnimationEvent& v = *group.EventAt(e);
            const Stsa::AnimationEventProperty& p = v.property;
            // Optional values are printed as has/value, so a value that was not set differs from
            // one set to 0. Add a new event field here too, or the round trip will not notice when
            // it is lost.
            out << "  s" << v.shapeId << " a" << v.animationId << " t" << v.startType << " b" << v.begin
                << " d" << v.duration << " delay" << v.delay << " rc" << v.repeatCount << " rm"
                << v.repeatMode << " snd" << v.soundKind << "/" << QelUtf16ToUtf8(v.soundName.GetString())
                << " media" << p.mediaKind << " dm" << p.durationMode << " dir" << p.direction.has << "/"
                << p.direction.value << " path" << p.motionPathId.has << "/" << p.motionPathId.value
                << " class" << p.effectClass.has << "/" << p.effectClass.value << " colour" << p.color.has
                << "/" << p.color.value << " cmd" << p.mediaCommand.has << "/" << p.mediaCommand.value
                << " unit" << p.textUnit.has << "/" << p.textUnit.value << " udelay" << p.unitDelay.has << "/"
                << p.unitDelay.value << " udur" << p.unitDuration << " para" << p.paragraphIndex << " range"
                << p.rangeStart << "-" << p.rangeEnd << " build" << p.buildIndex << " font"
                << QelUtf16ToUtf8(p.fontName.GetString()) << "/" << p.fontStyle << " size" << p.sizePercent
                << " second" << p.secondColor;
            // Points are rounded to whole units because the saved path holds fractions of the
            // slide with five decimals. On a slide 960 pixels wide, one step of the last decimal
            // is about 0.01 pixel, which must not count as a difference.
            Stsa::IPolyPolygon* path = nullptr;
            if (p.GetMotionPath(&path) && path) {
                const auto* motion = dynamic_cast<const Stsa::CAnimationMotionPath*>(path);
                out << " motion" << path->IsRelative();
                if (motion)
                    for (const auto& figure : motion->Figures())
                        for (const auto& point : figure)
                            out << " " << std::lround(point.x) << "," << std::lround(point.y);
            }
            out << "\n";
        }
    }
    // Build entries belong to the timeline and not to a group, so they are listed after the
    // groups, in their stored order.
    for (int i = 0; i < timeline->BuildEntryCount(); ++i) {
        const Stsa::ShapeBuildEntry& b = *timeline->BuildEntryAt(i);
        out << "build s" << b.shapeId << " g" << b.buildIndex << " " << b.build << "/" << b.bldLvl << "/"
            << b.animBg << "/" << b.rev << "/" << b.uiExpand << "/" << b.autoUpdateAnimBg << "\n";
    }
    return out.str();
}

// How a save writes the animated slides.
enum class ExportSaveMode
{
    AsRead,      // the timing markup as read (nothing edited)
    ReadEffects, // the frame written anew, every effect's tree as read
    EventValues, // every effect from its event's values over its read tree
};

// Turns a freshly opened document into one of the three save cases without changing what a
// timeline says. It works by replacing kept markup with a clone of its tree alone, so the export
// no longer finds what it would need to treat the timing, or an effect, as untouched.
void ExportPrepareSlides(CZorDocument& document, ExportSaveMode mode)
{
    if (mode == ExportSaveMode::AsRead) return;
    for (UINT i = 0; i < document.GetSlideCount(); ++i) {
        CZorSlidePage* page = document.GetSlideAt(i).Get();
        // Pages have to be loaded first, or their timelines and kept markup would not be there to
        // prepare.
        page->EnsureLoaded();
        auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(page->GetTimeline());
        // A slide without a timeline keeps its markup as read in all modes; there are no events
        // from which it could be written anew.
        if (!timeline) continue;
        // A kept timing without the timeline as read: the timeline counts as
        // edited.
        if (const auto* kept = dynamic_cast<const CKeptTimingMarkup*>(page->GetKeptTiming()))
            page->SetKeptTiming(std::make_unique<CKeptTimingMarkup>(kept->Get()->Clone()));
        // ReadEffects ends here: the slide's timing counts as edited, while each event still holds
        // its own markup as read.
        if (mode != ExportSaveMode::EventValues) continue;
        for (int g = 0; g < timeline->GroupCount(); ++g)
            for (int e = 0; e < timeline->GroupAt(g)->EventCount(); ++e) {
                Stsa::AnimationEvent* event = timeline->GroupAt(g)->EventAt(e);
                // The clone is finished before the assignment destroys the old markup that read
                // points to, so the two must stay in one expression or keep this order. Events
                // without kept markup are left alone.
                if (const auto* read = dynamic_cast<const CKeptEffectMarkup*>(event->keptMarkup.get()))
                    event->keptMarkup = std::make_unique<CKeptEffectMarkup>(read->Get()->Clone());
            }
    }
}

// Only a return value of exactly 1 counts as saved.
bool ExportSaveDocument(CZorDocument* document, const std::string& path)
{
    CZorFilterManager manager;
    TestMarker marker(document);
    return manager.Export(&marker, QelUtf8ToUtf16(path).c_str(), u"PPTX", nullptr) == 1;
}

// The p:timing of a saved slide, read by the element layer (null when none).
struct ExportReadSlide
{
    // Owns the tree that timing points into, so keep the whole struct for as long as timing is
    // used.
    ElementPtr root;
    const OOXML::CSDObject* timing = nullptr;
    // The text of the whole slide, not only of its timing. The attribute searches run over this
    // text, while the schema check uses the tree.
    std::string xml;
};

// The slide number counts from 1, as the part names do: slide 3 here is GetSlideAt(2) in a
// document. An unreadable package, a missing part and a failed parse all leave timing null, so
// callers assert on timing before they go on.
ExportReadSlide ExportReadSavedSlide(const std::string& path, int slide)
{
    ExportReadSlide read;
    std::vector<Entry> entries;
    if (!OOXMLTest::ReadZip(path, entries)) return read;
    read.xml = EntryData(entries, "ppt/slides/slide" + std::to_string(slide) + ".xml");
    // The parser fills an element that already exists, so the root has to be made as a p:sld
    // first.
    read.root = Make(El::p_sld);
    OOXML::COOXMLSaxReader reader;
    if (read.xml.empty() || !reader.ParseMemory(read.xml.data(), read.xml.size(), read.root.get()))
        return read;
    read.timing = read.root->GetFirstChild(El::p_timing);
    return read;
}

// The attribute values of every element of a kind in the text, in order.
std::vector<std::string> ExportAttributeValues(const std::string& xml, const std::string& element,
                                               const std::string& attribute)
{
    std::vector<std::string> values;
    // After the name, only a space, a slash or the closing bracket may follow. This keeps a search
    // for p:tav from finding p:tavLst. End tags do not match because of their slash.
    for (const QelTest::PatternMatch& tag : QelTest::FindAllMatches(xml, "<" + element + "( [^>]*)?/?>")) {
        // The space before the name is part of the pattern; without it a search for id would also
        // hit spid.
        const QelTest::PatternMatch match =
            QelTest::FindFirstMatch(tag[0], " " + attribute + "=\"([^\"]*)\"");
        // Elements without the attribute add nothing, so a position in the result is not the
        // position of the element. Several tests rely on this and count only the nodes that carry
        // a value.
        if (!match.empty()) values.push_back(match[1]);
    }
    return values;
}

// One string lets a single comparison check the values, their number and their order, and a
// failure shows the whole list.
std::string ExportJoined(const std::vector<std::string>& values)
{
    std::string out;
    for (const std::string& v : values)
        out += (out.empty() ? "" : " ") + v;
    return out;
}

// Builds an effect of class path that lasts 2000 ms. The path text goes into the markup unchanged,
// with the edit mode beside it.
std::string ExportMotionEffect(int spid, const std::string& path, const std::string& mode,
                               const std::string& type)
{
    return Effect("path", 0, 0, type, 0,
                  Behaviour("animMotion", spid, "2000",
                            " origin=\"layout\" path=\"" + path + "\" pathEditMode=\"" + mode + "\""),
                  " fill=\"hold\"");
}

// Timing trees of the kinds the import reads, for the round trip.
std::map<std::string, std::string> RoundTripSlides()
{
    // A media command on shape 4. The preset stays 1 for the three commands, so in this markup
    // only the cmd text tells them apart.
    const auto command = [](const std::string& text) {
        return Effect("mediacall", 1, 0, "clickEffect", 0,
                      Behaviour("cmd", 4, "500", " type=\"call\" cmd=\"" + text + "\""));
    };
    // Paragraphs count from 0 and both ends are included, so range(1, 2) covers the second and the
    // third.
    const auto range = [](int st, int end) {
        return "<p:txEl><p:pRg st=\"" + std::to_string(st) + "\" end=\"" + std::to_string(end) +
               "\"/></p:txEl>";
    };
    // The value is the complete child of p:to, a p:strVal or a p:clrVal, so one helper serves
    // styles, fonts and colours.
    const auto setTo = [](int spid, const std::string& attribute, const std::string& value) {
        return "<p:set><p:cBhvr><p:cTn dur=\"500\"/>" + Target(spid) + "<p:attrNameLst><p:attrName>" +
               attribute + "</p:attrName></p:attrNameLst></p:cBhvr><p:to>" + value + "</p:to></p:set>";
    };
    // The keys name the saved files and appear in failure messages, so they have to be usable as
    // file names.
    std::map<std::string, std::string> slides;
    // Steps: with, after (with a delay), with, after; fly in and out with
    // their sides; a wipe.
    slides["steps"] = OneGroup(Effect("entr", 2, 8, "clickEffect", 0, SetVisible(3) + Fade(3, 500)) +
                               Effect("entr", 10, 0, "afterEffect", 250, SetVisible(4) + Fade(4, 1000)) +
                               Effect("exit", 2, 4, "withEffect", 0, Fade(5, 700) + SetVisible(5, 1, 699)) +
                               Effect("exit", 22, 1, "afterEffect", 0, Fade(3, 500)) +
                               Effect("exit", 2, 2, "withEffect", 100, Fade(4, 300)));
    // Click groups: an automatic first group, a click, a trigger shape.
    slides["groups"] = AnimatedSlide(Timing(
        MainSequence(ClickGroup(Step(0, Effect("entr", 10, 0, "afterEffect", 0, Fade(3, 500))),
                                "<p:cond delay=\"indefinite\"/><p:cond evt=\"onBegin\" delay=\"0\"><p:tn "
                                "val=\"2\"/></p:cond>") +
                     ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(4, 500)) +
                                            Effect("emph", 6, 0, "withEffect", 0,
                                                   Behaviour("animScale", 4, "500", "",
                                                             "<p:by x=\"150000\" y=\"150000\"/>"))))) +
        InteractiveSequence(5, ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 500)) +
                                                      Effect("exit", 10, 0, "withEffect", 0, Fade(4, 400))),
                                          "<p:cond delay=\"0\"/>"))));
    // A text built paragraph by paragraph and by words and letters.
    slides["text"] = AnimatedSlide(Timing(
        MainSequence(
            ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0,
                                      SetVisible(2, 1, 0, range(0, 0)) + Fade(2, 500, range(0, 0)),
                                      " grpId=\"0\""))) +
            ClickGroup(
                Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(2, 500, range(1, 2)), " grpId=\"0\""))) +
            ClickGroup(Step(0, Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 1000), "",
                                      "<p:iterate type=\"wd\"><p:tmPct val=\"12000\"/></p:iterate>") +
                                   Effect("entr", 10, 0, "withEffect", 0, Fade(4, 1000), "",
                                          "<p:iterate type=\"lt\"><p:tmAbs val=\"300\"/></p:iterate>")))),
        "<p:bldLst><p:bldP spid=\"2\" grpId=\"0\" build=\"p\"/></p:bldLst>"));
    // Values of behaviours: font styles and names, colours, sizes, commands.
    slides["values"] = OneGroup(
        Effect("emph", 5, 0, "clickEffect", 0,
               setTo(2, "style.fontWeight", "<p:strVal val=\"bold\"/>") +
                   setTo(2, "style.fontStyle", "<p:strVal val=\"italic\"/>")) +
        Effect("emph", 2, 0, "afterEffect", 0, setTo(2, "style.fontFamily", "<p:strVal val=\"Caladea\"/>")) +
        Effect("emph", 20, 0, "afterEffect", 0,
               setTo(2, "style.color", "<p:clrVal><a:srgbClr val=\"FF0000\"/></p:clrVal>")) +
        Effect(
            "emph", 19, 0, "afterEffect", 0,
            Behaviour("animClr", 3, "500", " clrSpc=\"rgb\"", "<p:to><a:srgbClr val=\"00FF00\"/></p:to>")) +
        Effect("entr", 27, 0, "afterEffect", 0,
               Behaviour(
                   "anim", 2, "500", "",
                   "<p:tavLst><p:tav tm=\"0\"><p:val><p:clrVal><a:srgbClr val=\"112233\"/></p:clrVal></p:val>"
                   "</p:tav><p:tav tm=\"100000\"><p:val><p:clrVal><a:srgbClr val=\"445566\"/></p:clrVal>"
                   "</p:val></p:tav></p:tavLst>")) +
        Effect("emph", 6, 0, "afterEffect", 0,
               Behaviour("animScale", 3, "500", "", "<p:by x=\"25000\" y=\"25000\"/>")) +
        Effect("emph", 6, 0, "afterEffect", 0,
               Behaviour("animScale", 3, "500", "", "<p:by x=\"400000\" y=\"400000\"/>")));
    // Three commands, each in its own click group, and a p:video beside the main sequence. Its
    // repeatCount of 3000 stands for three plays, since the attribute counts in thousandths.
    slides["media"] = AnimatedSlide(Timing(
        MainSequence(ClickGroup(Step(0, command("playFrom(0.0)"))) +
                     ClickGroup(Step(0, command("togglePause"))) + ClickGroup(Step(0, command("stop")))) +
        "<p:video><p:cMediaNode vol=\"80000\"><p:cTn repeatCount=\"3000\" fill=\"hold\" "
        "display=\"0\"><p:stCondLst>"
        "<p:cond delay=\"indefinite\"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl>"
        "</p:cMediaNode></p:video>"));
    // Repeats, until the next click, until the slide ends; motion paths.
    slides["repeats"] = OneGroup(
        Effect("entr", 10, 0, "clickEffect", 0, Fade(3, 500), " repeatCount=\"3000\"") +
        Effect("emph", 8, 0, "afterEffect", 0, Behaviour("animRot", 4, "indefinite", " by=\"21600000\"")) +
        "<p:par><p:cTn presetID=\"8\" presetClass=\"emph\" presetSubtype=\"0\" fill=\"hold\" "
        "nodeType=\"afterEffect\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:endCondLst><p:cond "
        "evt=\"onNext\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:endCondLst><p:childTnLst>" +
        Behaviour("animRot", 5, "indefinite", " by=\"21600000\"") + "</p:childTnLst></p:cTn></p:par>" +
        ExportMotionEffect(3, "M 0 0 L 0.25 0.125 E", "relative", "afterEffect") +
        ExportMotionEffect(5, "M 0 0 L -0.1 0.2 L 0 0 Z", "fixed", "withEffect"));
    return slides;
}

class TimingExport : public ::testing::Test
{
protected:
    // Members are built from top to bottom and destroyed in reverse. The reader tables are
    // therefore set up before the engine exists and restored after it is gone, and documents local
    // to a test are released before any of the three.
    TimingReaders readers;
    TestEngine engine;
    TempDir dir;
};

// Opens the file for each way of saving, saves it, checks the saved timing
// against the schema, opens the saved file and compares every animated
// slide's timeline with the original's. Adds the number of slides with a
// timeline to `animated`; a file without one has nothing to compare and is
// not saved.
void ExportCheckRoundTrip(const std::string& name, const std::string& path, const std::string& folder,
                          int* animated = nullptr)
{
    // One description per slide, taken before the first save and used for all three modes. A
    // change that shows in only one mode is therefore still measured against the file as first
    // read.
    std::vector<std::string> before;
    for (ExportSaveMode mode :
         {ExportSaveMode::AsRead, ExportSaveMode::ReadEffects, ExportSaveMode::EventValues}) {
        // The number in the trace is the value of the enum: 0 for AsRead, 1 for ReadEffects, 2 for
        // EventValues.
        SCOPED_TRACE(name + " mode " + std::to_string(int(mode)));
        // Opened again for each mode, because ExportPrepareSlides changes the document. A failed
        // ASSERT in this function leaves only this function, and the calling test goes on with its
        // next deck.
        CZorDocumentPtr document = OpenPresentation(path);
        ASSERT_TRUE(document);
        if (before.empty()) {
            int timelines = 0;
            for (UINT i = 0; i < document->GetSlideCount(); ++i) {
                CZorSlidePage* page = document->GetSlideAt(i).Get();
                page->EnsureLoaded();
                if (page->GetTimeline()) ++timelines;
                // Slides without a timeline are added as "none", so that the index stays the
                // slide's index in the loop over the reopened deck.
                before.push_back(
                    ExportDescribeFully(dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline())));
            }
            if (animated) *animated += timelines;
            // Returning here skips the other modes as well, and the deck passes without being
            // saved. That is why the callers check separately that timelines were found.
            if (std::all_of(before.begin(), before.end(), [](const std::string& b) { return b == "none"; }))
                return;
        }
        // Must come after the descriptions above have been taken and before the save.
        ExportPrepareSlides(*document, mode);
        // The mode is part of the name, for example steps0.pptx to steps2.pptx, so the results of
        // one mode do not replace those of another.
        const std::string saved = folder + "/" + name + std::to_string(int(mode)) + ".pptx";
        ASSERT_TRUE(ExportSaveDocument(document.get(), saved));
        CZorDocumentPtr reopened = OpenPresentation(saved);
        ASSERT_TRUE(reopened);
        // The count has to agree before before[i] may be read for each reopened slide.
        ASSERT_EQ(reopened->GetSlideCount(), before.size());
        for (UINT i = 0; i < reopened->GetSlideCount(); ++i) {
            if (before[i] == "none") continue;
            // The loop counts from 0 and the part names from 1.
            const ExportReadSlide read = ExportReadSavedSlide(saved, int(i) + 1);
            ASSERT_TRUE(read.timing) << "slide " << i + 1;
            EXPECT_TRUE(TimingInSchema(read.timing, "slide " + std::to_string(i + 1)));
            CZorSlidePage* page = reopened->GetSlideAt(i).Get();
            page->EnsureLoaded();
            EXPECT_EQ(ExportDescribeFully(dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline())),
                      before[i])
                << "slide " << i + 1 << "\n"
                << read.xml.substr(read.xml.find("<p:timing"));
        }
    }
}

// A generated effect for the frame tests: a p:set and a p:animEffect whose
// durations the event replaces, a hide at the end of an exit, a p:tn.
OOXML::CSDObjectPtr FrameTestBuilder(int subtype, int effectId, CPartBase*)
{
    // The class follows from the range of the id: up to 200 is an entrance, up to 500 an exit,
    // above that a media command. The preset is what remains after the offset, so 11 gives
    // entrance 11, 211 gives exit 11 and 502 gives media command 2.
    const std::string presetClass = effectId > 500 ? "mediacall" : effectId > 200 ? "exit" : "entr";
    // 506 has to be tested first; the subtraction below would turn it into preset 6 instead of 3.
    const int presetId = effectId == 506  ? 3
                         : effectId > 500 ? effectId - 500
                         : effectId > 200 ? effectId - 200
                                          : effectId;
    // The path effect lies inside the range of exits, so it returns before the general tree is
    // built with a class and preset that do not suit it.
    if (effectId == 301)
        return Parse(El::p_par,
                     "<p:par><p:cTn id=\"5\" presetID=\"0\" presetClass=\"path\" presetSubtype=\"0\" "
                     "fill=\"hold\" nodeType=\"clickEffect\"><p:stCondLst><p:cond delay=\"0\"/>"
                     "</p:stCondLst><p:childTnLst><p:animMotion origin=\"layout\" path=\"M 0 0 E\" "
                     "pathEditMode=\"relative\"><p:cBhvr><p:cTn id=\"6\" dur=\"2000\" fill=\"hold\"/>"
                     "<p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl><p:attrNameLst><p:attrName>ppt_x"
                     "</p:attrName></p:attrNameLst></p:cBhvr></p:animMotion></p:childTnLst></p:cTn></p:par>");
    // The command is the same for each media id. When a saved file holds togglePause or stop, the
    // export has put it there.
    const std::string command =
        effectId > 500 ? "<p:cmd type=\"call\" cmd=\"playFrom(0.0)\"><p:cBhvr><p:cTn id=\"6\" dur=\"1\"/>"
                         "<p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl></p:cBhvr></p:cmd>"
                       : "";
    // Node ids 5 to 7, shape 4 and the durations are only starting values, which the tests expect
    // the export to replace. The p:tn in the fade names node 5, the effect itself, so it has to
    // follow when the effect is renumbered.
    ElementPtr tree = Parse(
        El::p_par,
        "<p:par><p:cTn id=\"5\" presetID=\"" + std::to_string(presetId) + "\" presetClass=\"" + presetClass +
            "\" presetSubtype=\"" + std::to_string(subtype) +
            "\" fill=\"hold\" grpId=\"0\" nodeType=\"clickEffect\"><p:stCondLst><p:cond delay=\"0\"/>"
            "</p:stCondLst><p:childTnLst>" +
            (command.empty()
                 ? "<p:set><p:cBhvr><p:cTn id=\"6\" dur=\"1\" fill=\"hold\"><p:stCondLst><p:cond "
                   "delay=\"4294967295\"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl>"
                   "<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr><p:to>"
                   "<p:strVal val=\"visible\"/></p:to></p:set><p:animEffect transition=\"in\" "
                   "filter=\"fade\">"
                   "<p:cBhvr><p:cTn id=\"7\" dur=\"500\"><p:stCondLst><p:cond evt=\"begin\" "
                   "delay=\"0\"><p:tn "
                   "val=\"5\"/></p:cond></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl>"
                   "</p:cBhvr></p:animEffect>"
                 : command) +
            "</p:childTnLst></p:cTn></p:par>");
    return tree;
}

// Installs FrameTestBuilder for a block and puts the earlier builder back at its end, also when an
// ASSERT leaves the test early. Copying is ruled out because a second object would restore the
// builder twice.
class FrameBuilderScope
{
public:
    // The initializer reads the current builder before the body replaces it; in the other order
    // the scope would restore its own builder.
    FrameBuilderScope() : m_previous(GetPresetTimingBuilder()) { SetPresetTimingBuilder(&FrameTestBuilder); }
    ~FrameBuilderScope() { SetPresetTimingBuilder(m_previous); }
    FrameBuilderScope(const FrameBuilderScope&) = delete;
    FrameBuilderScope& operator=(const FrameBuilderScope&) = delete;

private:
    PresetTimingBuilder m_previous;
};

// The test slide with a timeline of the program's own (no markup read).
struct OwnTimeline
{
    OpenedSlide opened;
    // Owned by the page, not by this struct. It is valid while the document is open and until the
    // page is given another timeline.
    Stsa::AnimationTimeline* timeline = nullptr;
};

OwnTimeline OpenWithOwnTimeline(const std::string& folder,
                                const std::function<void(std::vector<Entry>&)>& edit = {})
{
    OwnTimeline own;
    // An empty timing leaves no markup as read, so the save has to write the whole p:timing from
    // the timeline.
    own.opened = OpenAnimatedSlide(AnimatedSlide(""), folder, edit);
    if (!own.opened.page) return own;
    auto timeline = std::make_unique<Stsa::AnimationTimeline>();
    // The pointer is taken before the move, since the unique_ptr is empty afterwards. If the deck
    // did not open, it stays null and the tests stop at their ASSERT.
    own.timeline = timeline.get();
    own.opened.page->SetTimeline(std::move(timeline));
    return own;
}

// Start types are 0 for on click, 1 for after the previous and 2 for with the previous. The begin
// time is not set here; tests that need it call Recompute or RecomputeAll after adding their
// events.
Stsa::AnimationEvent* ExportAddEvent(Stsa::AnimationGroup* group, int shape, int animation, int startType,
                                     int duration, int delay = 0)
{
    Stsa::AnimationEvent* event = group->AddEvent(shape, animation, 0, duration);
    event->startType = startType;
    event->delay = delay;
    // Both pairs are has and value. The defaults mark an entrance with direction 0, and tests of
    // exits, media and paths replace them on the returned event.
    event->property.effectClass = {1, 1};
    event->property.direction = {1, 0};
    return event;
}

// The start conditions of each click group of a saved slide, as
// "id: delay delay/evt@node ...".
std::vector<std::string> ExportGroupStarts(const ExportReadSlide& read)
{
    std::vector<std::string> starts;
    // Goes down through the first p:seq only, so the groups of interactive sequences are not
    // listed. The steps on the way are not checked, so read.timing must hold a tree with a
    // sequence.
    const OOXML::CSDObject* groups = read.timing->GetFirstChild(El::p_tnLst)
                                         ->GetFirstChild(El::p_par)
                                         ->GetFirstChild(El::p_cTn)
                                         ->GetFirstChild(El::p_childTnLst)
                                         ->GetFirstChild(El::p_seq)
                                         ->GetFirstChild(El::p_cTn)
                                         ->GetFirstChild(El::p_childTnLst);
    for (const OOXML::CSDObject* par : groups->GetChildList()) {
        const OOXML::CSDObject* node = par->GetFirstChild(El::p_cTn);
        // For a group at node 3, "3: 0 0/onBegin@2" means one condition with delay 0 and a second
        // with delay 0 that waits for the beginning of node 2.
        std::string start = Attr(node, OOXML::At::id) + ":";
        for (const OOXML::CSDObject* cond : node->GetFirstChild(El::p_stCondLst)->GetChildList()) {
            start += " " + Attr(cond, OOXML::At::delay);
            // The event is printed only for a condition that names a node; others show their delay
            // alone.
            if (const OOXML::CSDObject* tn = cond->GetFirstChild(El::p_tn))
                start += "/" + Attr(cond, OOXML::At::evt) + "@" + Attr(tn, OOXML::At::val);
        }
        starts.push_back(start);
    }
    return starts;
}

} // namespace

TEST_F(TimingExport, EveryAnimatedSlideSavesAndOpensWithTheSameTimeline)
{
    // Set up before any deck is opened, since both the import and the export of this test are to
    // run with these categories. The fake answers -1 for an id that is not listed.
    FakeTimingServices services;
    // Catalog categories: path 100, media 900, emphasis for the emphasis
    // animations of the fixtures; entrance and exit for the others.
    for (int id : {40, 41, 46, 47, 48, 49, 50, 52, 54, 98, 99, 102, 105, 108, 501})
        services.categories[id] = 1;
    for (int id : {1, 2, 3, 10, 11, 27, 113})
        services.categories[id] = 0;
    services.categories[100] = 2;
    services.categories[900] = 3;
    int animated = 0;
    // Files of other kinds in the folder are skipped, so a new sample deck joins the check simply
    // by being put there.
    for (const auto& entry : std::filesystem::directory_iterator(QEL_SAMPLES_DIR)) {
        if (entry.path().extension() != ".pptx") continue;
        ExportCheckRoundTrip(entry.path().stem().string(), entry.path().string(), dir.Path(), &animated);
    }
    // Without this the loop would pass on an empty folder or on decks that no longer yield a
    // timeline, because the check returns early for those. The decks tested further down are not
    // counted.
    EXPECT_GE(animated, 3);
    ASSERT_TRUE(OOXMLTest::WriteZip(dir.File("fixture.pptx"), FullDeck()));
    ExportCheckRoundTrip("fixture", dir.File("fixture.pptx"), dir.Path());
    for (const auto& [name, slide] : RoundTripSlides()) {
        // Writes the slide to animated.pptx, which the check below opens again from disk. Each
        // pass of the loop replaces the file of the one before.
        const OpenedSlide opened = OpenAnimatedSlide(slide, dir.Path());
        // A slide that failed to give a timeline would be skipped in silence by the round trip, so
        // it is caught here.
        ASSERT_TRUE(opened.timeline) << name;
        ExportCheckRoundTrip(name, dir.File("animated.pptx"), dir.Path());
    }
}

// Checks numbers and delays that can be worked out by hand. The first event runs from 0 to 500,
// the second from 500 to 1500 and the third from 500 to 1200, so the last step starts at 1500.
TEST_F(TimingExport, TheFrameNumbersNodesInWritingOrderAndStartsEachStepWhereTheImportPlacesIt)
{
    FakeTimingServices services;
    services.categories[11] = 0;
    FrameBuilderScope builder;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // On click 500 ms; after it 1000 ms; with that one 700 ms; after them:
    // the last step begins when the longest earlier event ends (1500 ms),
    // not after the one event before it.
    Stsa::AnimationGroup* group = own.timeline->AddGroup();
    ExportAddEvent(group, 3, 11, 0, 500);
    ExportAddEvent(group, 4, 11, 1, 1000);
    ExportAddEvent(group, 5, 11, 2, 700);
    ExportAddEvent(group, 3, 11, 1, 500, 200);
    // Works out the begin times from the start types, durations and delays. The description has to
    // be taken after this, as it prints them.
    group->Recompute();
    const std::string expected = DescribeTimeline(own.timeline);
    const std::string saved = dir.File("frame.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    // Root 1, main sequence 2, click group 3, first step 4, its effect 5 with
    // its behaviours 6 and 7, then each step before its effects.
    std::vector<std::string> ids = ExportAttributeValues(read.xml, "p:cTn", "id");
    // Root, sequence and group take 1 to 3. The first step takes 4 and its effect 5 to 7, the
    // second step 8 with effects at 9 and 12, and the third step 15 with its effect at 16 to 18.
    ASSERT_EQ(ids.size(), 18u);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], std::to_string(i + 1));
    // Each fade refers to the node of its own effect. The template says 5 in all four, so 9, 12
    // and 16 show that the reference was renumbered together with the nodes.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:tn", "val")), "5 9 12 16");
    // The steps' start delays, the effects' own delays.
    const OOXML::CSDObject* group3 = read.timing->GetFirstChild(El::p_tnLst)
                                         ->GetFirstChild(El::p_par)
                                         ->GetFirstChild(El::p_cTn)
                                         ->GetFirstChild(El::p_childTnLst)
                                         ->GetFirstChild(El::p_seq)
                                         ->GetFirstChild(El::p_cTn)
                                         ->GetFirstChild(El::p_childTnLst)
                                         ->GetFirstChild(El::p_par)
                                         ->GetFirstChild(El::p_cTn);
    std::vector<std::string> delays;
    for (const OOXML::CSDObject* step : group3->GetFirstChild(El::p_childTnLst)->GetChildList())
        delays.push_back(
            Attr(step->GetFirstChild(El::p_cTn)->GetFirstChild(El::p_stCondLst)->GetFirstChild(El::p_cond),
                 OOXML::At::delay));
    // The third event shares the second step, so four events give three steps. The 200 ms of the
    // last event are not added to 1500; they stay with the effect.
    EXPECT_EQ(ExportJoined(delays), "0 500 1500");
    EXPECT_EQ(Attr(group3->GetFirstChild(El::p_stCondLst)->GetFirstChild(El::p_cond), OOXML::At::delay),
              "indefinite");
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cTn", "nodeType")),
              "tmRoot mainSeq clickEffect afterEffect withEffect afterEffect");
    // The numbers above pin the written form. This part checks that the import reads the same
    // begin times back from it.
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(2)->EnsureLoaded();
    EXPECT_EQ(DescribeTimeline(
                  dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline())),
              expected);
}

TEST_F(TimingExport, GroupsStartAsTheirTriggersSay)
{
    FakeTimingServices services;
    services.categories[11] = 0;
    FrameBuilderScope builder;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // An automatic group, a click group whose first event follows the one
    // before, a group on shape 5 and a group on a shape that is gone.
    Stsa::AnimationGroup* automatic = own.timeline->AddGroup();
    automatic->triggerKind = Stsa::AnimationGroup::kAutomatic;
    ExportAddEvent(automatic, 3, 11, 2, 500);
    // A new group waits for a click, but its only event has start type 1, so it is written as an
    // afterEffect inside a click group.
    ExportAddEvent(own.timeline->AddGroup(), 4, 11, 1, 500);
    Stsa::AnimationGroup* triggered = own.timeline->AddGroup();
    triggered->SetShapeTrigger(5);
    ExportAddEvent(triggered, 3, 11, 0, 500);
    ExportAddEvent(triggered, 4, 11, 2, 500);
    Stsa::AnimationGroup* lost = own.timeline->AddGroup();
    // No shape on the slide has id 77. The group is expected to be missing from the file and from
    // the reopened timeline, while the three others stay.
    lost->SetShapeTrigger(77);
    ExportAddEvent(lost, 3, 11, 0, 500);
    const std::string saved = dir.File("groups.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    // Had the lost group been written, a second interactiveSeq would follow.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cTn", "nodeType")),
              "tmRoot mainSeq withEffect afterEffect interactiveSeq clickEffect withEffect");
    // In order: the fades of the two main groups, the previous and next conditions of the main
    // sequence, the click on shape 5, its two fades and the next condition of that sequence.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cond", "evt")),
              "begin begin onPrev onNext onClick begin begin onNext");
    // Each effect names its shape twice, once in the set and once in the fade. Shape 5 stands
    // around the second sequence because it is named in both the start and the next condition.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:spTgt", "spid")), "3 3 4 4 5 3 3 4 4 5");
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(2)->EnsureLoaded();
    EXPECT_EQ(
        DescribeTimeline(
            dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline())),
        "auto: s3 a11 t2 b0 d500\nclick: s4 a11 t1 b0 d500\nshape 5: s3 a11 t0 b0 d500; s4 a11 t2 b0 d500");
}

// The first click group starts as its first event does: on a click it waits
// for the click, with the previous event it starts at once, after it it
// begins with the main sequence. A group whose start disagrees with its
// first event is written as it plays. Reopened, every deck plays the same.
TEST_F(TimingExport, TheFirstGroupStartsAsItsFirstEventAndPlaysTheSameWhenReopened)
{
    FakeTimingServices services;
    services.categories[11] = 0;
    FrameBuilderScope builder;
    using Group = Stsa::AnimationGroup;
    // Each case gives the trigger of the group, the start type of its first event and the start
    // conditions expected in the file. In the last two cases trigger and start type disagree, and
    // the expected start follows the trigger.
    const struct
    {
        const char* name;
        int triggerKind;
        int startType;
        // Written as ExportGroupStarts prints it. The first group is node 3 and the main sequence
        // node 2.
        const char* start;
    } cases[] = {
        {"on click", Group::kOnClick, 0, "3: indefinite"},
        {"with the previous", Group::kAutomatic, 2, "3: 0"},
        {"after the previous", Group::kAutomatic, 1, "3: 0 0/onBegin@2"},
        {"started by itself, opening on a click", Group::kAutomatic, 0, "3: 0 0/onBegin@2"},
        {"waiting for a click, opening after the previous", Group::kOnClick, 1, "3: indefinite"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new deck for each case, because only the first group of a timeline is under test.
        OwnTimeline own = OpenWithOwnTimeline(dir.Path());
        ASSERT_TRUE(own.timeline);
        Group* first = own.timeline->AddGroup();
        first->triggerKind = c.triggerKind;
        ExportAddEvent(first, 3, 11, c.startType, 500);
        ExportAddEvent(first, 4, 11, 2, 700);
        // A plain click group behind the first one shows that the special start is not carried
        // over to later groups.
        ExportAddEvent(own.timeline->AddGroup(), 5, 11, 0, 400);
        const std::string expected = DescribeTimeline(own.timeline);
        // The case names hold spaces and commas, so the files are numbered instead, from
        // first0.pptx to first4.pptx.
        const std::string saved = dir.File("first" + std::to_string(n++) + ".pptx");
        ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
        const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
        ASSERT_TRUE(read.timing);
        EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
        const std::vector<std::string> starts = ExportGroupStarts(read);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[0], c.start);
        // Compares from the colon on, since the node number of the second group depends on how
        // many nodes the first one took.
        EXPECT_EQ(starts[1].substr(starts[1].find(':')), ": indefinite");
        CZorDocumentPtr reopened = OpenPresentation(saved);
        ASSERT_TRUE(reopened);
        reopened->GetSlideAt(2)->EnsureLoaded();
        EXPECT_EQ(DescribeTimeline(
                      dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline())),
                  expected);
    }
}

// Each of the four groups takes five nodes: the group, its step, the effect, the set and the fade.
// The effects are therefore nodes 5, 10, 15 and 20.
TEST_F(TimingExport, AnEventsValuesReplaceTheTemplates)
{
    FakeTimingServices services;
    services.categories[11] = 0;
    FrameBuilderScope builder;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // 800 ms three times; an exit of 500 ms that hides its shape at its end;
    // one until the slide ends; one after the previous with a delay.
    Stsa::AnimationEvent* repeated = ExportAddEvent(own.timeline->AddGroup(), 3, 11, 0, 800);
    // Written in thousandths, so 3 becomes repeatCount 3000.
    repeated->repeatCount = 3;
    Stsa::AnimationEvent* exit = ExportAddEvent(own.timeline->AddGroup(), 4, 11, 0, 500);
    // The value 2 makes the event an exit, and the saved presetClass has to say so although the
    // animation id is the same 11 as in the other groups.
    exit->property.effectClass = {1, 2};
    Stsa::AnimationEvent* endless = ExportAddEvent(own.timeline->AddGroup(), 5, 11, 0, 1000);
    endless->repeatMode = 2;
    // The duration itself is indefinite here, so the fade is written with dur indefinite and
    // without a repeatCount. The looping event below has only the repeat mode and keeps its 400
    // ms.
    endless->property.durationMode = 2;
    Stsa::AnimationEvent* looping = ExportAddEvent(own.timeline->AddGroup(), 3, 11, 0, 400, 250);
    looping->repeatMode = 2;
    // The delays expected below come in fives, one each for the group, step, effect, set and fade,
    // and the sequence's previous and next conditions close the list. For the exit of 500 ms the
    // set moves to 500 - 1 = 499; for the entrances it keeps the template's value.
    own.timeline->RecomputeAll();
    const std::string saved = dir.File("values.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    // The instant p:set keeps its 1 ms; the fade takes the event's duration.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cTn", "dur")),
              "indefinite indefinite 1 800 1 500 1 indefinite 1 400");
    // Two values for four effects: the repeated one and the looping one.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cTn", "repeatCount")), "3000 indefinite");
    // The event's duration is also stored on the effect node in an attribute of the zp namespace.
    // The 1 ms of the set does not show up here.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cTn", "zp:duration")),
              "800 500 indefinite 400");
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cTn", "presetClass")), "entr exit entr entr");
    // Condition delays of each effect: its own start (the event's delay),
    // the set (the end mark of the exit: 1 ms before its end), the fade.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cond", "delay")),
              "indefinite 0 0 4294967295 0 indefinite 0 0 499 0 indefinite 0 0 4294967295 0 indefinite 0 250 "
              "4294967295 0 0 0");
    // Every p:tn names its own effect's node.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:tn", "val")), "5 10 15 20");
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(2)->EnsureLoaded();
    const auto* back = dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline());
    ASSERT_TRUE(back);
    // Compares everything the events hold, so repeat modes, duration modes and the delay of 250
    // have to survive as well as the times.
    EXPECT_EQ(ExportDescribeFully(back), ExportDescribeFully(own.timeline));
}

// A text target comes from the shape's build entry: a text built part by
// part names the paragraph of the event's range start; a text built whole
// names none, unless the event is on one paragraph of it. Its build entry
// decides whether a template's paragraph range is kept (the background built
// too) or names the event's paragraph.
TEST_F(TimingExport, TextTargetsFollowTheShapesBuild)
{
    FakeTimingServices services;
    services.categories[11] = 0;
    FrameBuilderScope builder;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // Shape 2: paragraphs at 0, 21 and 30.
    Stsa::ShapeBuildEntry* parts = own.timeline->NewBuildEntry(2, 1);
    // This entry builds the text part by part, and the second entry below builds the same shape as
    // a whole. Events choose between them through buildIndex, so the entries of one shape can
    // differ.
    parts->build = 1;
    parts->flag1 = 1;
    Stsa::ShapeBuildEntry* whole = own.timeline->NewBuildEntry(2, 1);
    whole->build = 3;
    Stsa::AnimationEvent* second = ExportAddEvent(own.timeline->AddGroup(), 2, 11, 0, 500);
    second->property.buildIndex = parts->buildIndex;
    // Offset 23 lies in the second paragraph, which begins at 21, so the target is paragraph 1
    // counted from 0. The range need not begin where the paragraph does.
    second->property.rangeStart = 23;
    second->property.rangeEnd = 30;
    Stsa::AnimationEvent* asOne = ExportAddEvent(own.timeline->AddGroup(), 2, 11, 0, 500);
    // Built as a whole and without a paragraph of its own, so this effect must not write a p:txEl.
    asOne->property.buildIndex = whole->buildIndex;
    Stsa::AnimationEvent* third = ExportAddEvent(own.timeline->AddGroup(), 2, 11, 0, 500);
    third->property.buildIndex = whole->buildIndex;
    // The paragraph index overrides the whole build of the entry, and the effect is written with
    // the range 2 to 2.
    third->property.paragraphIndex = 2;
    third->property.rangeStart = 30;
    third->property.rangeEnd = 39;
    own.timeline->RecomputeAll();
    const std::string saved = dir.File("targets.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    // The fade writes two behaviours per effect: a p:txEl on each of the
    // first and the third effect's.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:pRg", "st")), "1 1 2 2");
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:pRg", "end")), "1 1 2 2");

    // A read effect's own text target, written anew from its event: with
    // the background built too its character range becomes the whole text.
    const auto readWith = [&](const std::string& build, const std::string& name) {
        // The effect animates characters 0 to 4 of the text box, and build fills in the attributes
        // of the p:bldP for the same shape and group.
        const std::string slide = AnimatedSlide(Timing(
            MainSequence(ClickGroup(Step(
                0, Effect("entr", 10, 0, "clickEffect", 0,
                          Fade(2, 500, "<p:txEl><p:charRg st=\"0\" end=\"4\"/></p:txEl>"), " grpId=\"0\"")))),
            "<p:bldLst><p:bldP spid=\"2\" grpId=\"0\" " + build + "/></p:bldLst>"));
        // OpenAnimatedSlide uses one fixed file name, so each variant gets a folder of its own.
        const std::string folder = dir.Path() + "/" + name;
        std::filesystem::create_directories(folder);
        OpenedSlide opened = OpenAnimatedSlide(slide, folder);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a lambda that returns
        // a value. The empty string returned below then fails the comparison of the caller.
        EXPECT_TRUE(opened.timeline);
        if (!opened.document) return std::string();
        // Without this step the effect would be written as read and its range would come back
        // unchanged for both builds.
        ExportPrepareSlides(*opened.document, ExportSaveMode::EventValues);
        const std::string path = dir.File(name + ".pptx");
        EXPECT_TRUE(ExportSaveDocument(opened.document.get(), path));
        const ExportReadSlide back = ExportReadSavedSlide(path, 3);
        // The start and the end of the range as one text, for example "0 / 4".
        return ExportJoined(ExportAttributeValues(back.xml, "p:charRg", "st")) + " / " +
               ExportJoined(ExportAttributeValues(back.xml, "p:charRg", "end"));
    };
    EXPECT_EQ(readWith("animBg=\"1\"", "background"), "4294967295 / 4294967295");
    EXPECT_EQ(readWith("build=\"p\"", "alone"), "0 / 4");
}

// No FrameBuilderScope here, unlike the tests around it: the effect has to come from the builder
// already installed, since FrameTestBuilder has no p:anim that could carry a size.
TEST_F(TimingExport, AFontSizeEmphasisOfAnySizeReopensAtThatSize)
{
    FakeTimingServices services;
    services.categories[102] = 1;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // The four sizes of the gallery and sizes typed by the user.
    const double sizes[] = {25, 50, 150, 400, 120, 100, 33.5, 7, 1000};
    // One click group for each size, so the group number in the reopened timeline is also the
    // index into sizes.
    for (double size : sizes) {
        Stsa::AnimationEvent* event = ExportAddEvent(own.timeline->AddGroup(), 3, 102, 0, 2000);
        event->property.effectClass = {1, 4};
        event->property.sizePercent = size;
    }
    own.timeline->RecomputeAll();
    const std::string saved = dir.File("sizes.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    // The attribute is the size divided by 100 without trailing zeros: 33.5 becomes 0.335 and 1000
    // becomes 10.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:anim", "to")),
              "0.25 0.5 1.5 4 1.2 1 0.335 0.07 10");
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(2)->EnsureLoaded();
    const auto* back = dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GroupCount(), int(std::size(sizes)));
    for (int g = 0; g < back->GroupCount(); ++g) {
        ASSERT_EQ(back->GroupAt(g)->EventCount(), 1);
        // Compared without a tolerance, so 33.5 has to come back as exactly 33.5 after the
        // division, the text and the way back.
        EXPECT_EQ(back->GroupAt(g)->EventAt(0)->property.sizePercent, sizes[g]) << g;
    }
}

TEST_F(TimingExport, MediaCommandsFollowTheEventNotTheTrigger)
{
    FakeTimingServices services;
    services.categories[900] = 3;
    FrameBuilderScope builder;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // Builds a media event on shape 4. The direction set by ExportAddEvent is cleared again,
    // because the full comparison at the end would otherwise show it.
    const auto media = [](Stsa::AnimationGroup* group, int command) {
        Stsa::AnimationEvent* event = ExportAddEvent(group, 4, 900, 0, 1000);
        event->property.effectClass = {1, 8};
        event->property.direction = {0, 0};
        event->property.mediaCommand = {1, command};
    };
    media(own.timeline->AddGroup(), 1);
    media(own.timeline->AddGroup(), 2);
    media(own.timeline->AddGroup(), 3);
    Stsa::AnimationGroup* triggered = own.timeline->AddGroup();
    triggered->SetShapeTrigger(5);
    // The same command as in the first group, now behind a shape trigger. It has to be written as
    // playFrom again and not as a toggle.
    media(triggered, 1);
    const std::string saved = dir.File("media.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    // Commands 1, 2 and 3 keep their numbers as presets, and the triggered group at the end
    // repeats 1.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cTn", "presetID")), "1 2 3 1");
    // The template holds playFrom(0.0) for each id, so the second and the third text show that the
    // export replaced it.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:cmd", "cmd")),
              "playFrom(0.0) togglePause stop playFrom(0.0)");
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(2)->EnsureLoaded();
    const auto* back = dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline());
    ASSERT_TRUE(back);
    EXPECT_EQ(ExportDescribeFully(back), ExportDescribeFully(own.timeline));
}

// A click group that opens with a media command on a medium also begins
// with the node written just before its own.
TEST_F(TimingExport, AGroupOpeningWithAMediumBeginsWithTheNodeBeforeIt)
{
    FakeTimingServices services;
    services.categories[900] = 3;
    services.categories[11] = 0;
    FrameBuilderScope builder;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // As in the test before, but the command is fixed and the kind of medium varies, since that is
    // what decides about the extra start condition.
    const auto media = [](Stsa::AnimationGroup* group, int mediaKind) {
        Stsa::AnimationEvent* event = ExportAddEvent(group, 4, 900, 0, 1000);
        event->property.effectClass = {1, 8};
        event->property.direction = {0, 0};
        event->property.mediaCommand = {1, 1};
        event->property.mediaKind = mediaKind;
    };
    // Four groups: a medium at the start, an ordinary effect, a medium in the middle, and a media
    // command whose mediaKind is 0.
    media(own.timeline->AddGroup(), 2);
    ExportAddEvent(own.timeline->AddGroup(), 3, 11, 0, 500);
    media(own.timeline->AddGroup(), 2);
    media(own.timeline->AddGroup(), 0);
    const std::string saved = dir.File("medium.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    // The click groups' nodes and their start conditions.
    const std::vector<std::string> starts = ExportGroupStarts(read);
    ASSERT_EQ(starts.size(), 4u);
    // For the first group the node before it is the main sequence, node 2.
    EXPECT_EQ(starts[0], "3: indefinite 0/onBegin@2");
    EXPECT_EQ(starts[1].substr(starts[1].find(':')), ": indefinite");
    // Takes the group's number from the result rather than fixing it, as it depends on the nodes
    // of the two groups before. If the group is node 12, its second condition has to name node 11.
    const std::string third = starts[2].substr(0, starts[2].find(':'));
    EXPECT_EQ(starts[2], third + ": indefinite 0/onBegin@" + std::to_string(std::stoi(third) - 1));
    // Without a kind of medium the media command alone does not add the condition.
    EXPECT_EQ(starts[3].substr(starts[3].find(':')), ": indefinite");
    // Read back, every group still waits for its click, the ones that open
    // with a medium too: the deck plays as it did before the save.
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(2)->EnsureLoaded();
    const auto* back = dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GroupCount(), 4);
    // The extra condition looks like the one that starts an automatic group, apart from the
    // indefinite delay before it. Reading it as automatic would make the medium play without a
    // click.
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(back->GroupAt(g)->triggerKind, Stsa::AnimationGroup::kOnClick) << g;
    EXPECT_EQ(DescribeTimeline(back), DescribeTimeline(own.timeline));
}

TEST_F(TimingExport, MotionPathsAreWrittenInFractionsOfTheSlide)
{
    FakeTimingServices services;
    services.categories[100] = 2;
    FrameBuilderScope builder;
    OwnTimeline own = OpenWithOwnTimeline(dir.Path());
    ASSERT_TRUE(own.timeline);
    // The slide is 960 x 720 pixels.
    const Qel::Shape::OptRectF frame = FindShapeTransform(own.opened.page, 4).frame;
    // Without a valid frame the centre would mean nothing, and the last case is built from it.
    ASSERT_TRUE(frame.valid);
    // Path points are in pixels, so the centre of the shape is converted to them too.
    const Qel::Shape::PointF centre = Qel::Shape::UnitsToPixels(Qel::Shape::OptRectF::Center(frame));
    // The points of one figure, whether they are relative, and the path text and edit mode
    // expected for them.
    struct Case
    {
        std::vector<Stsa::MotionPathPoint> points;
        int relative;
        const char* path;
        const char* mode;
    };
    // 96 of 960 and 72 of 720 both give 0.10000, and 48 and -36 give 0.05000 and -0.05000. A
    // figure that ends on its first point is closed with Z, a single point included. Absolute
    // points are measured from the centre of the shape, so the last case also starts at 0 0. The
    // space at the end belongs to the text.
    const Case cases[] = {
        {{{0, 0}, {96, 72}, {0, 0}}, 1, "M 0 0 L 0.10000 0.10000 L 0 0 Z ", "relative"},
        {{{0, 0}, {48, -36}}, 1, "M 0 0 L 0.05000 -0.05000 ", "relative"},
        {{{96, 72}}, 1, "M 0.10000 0.10000 Z ", "relative"},
        {{{centre.x, centre.y}, {centre.x + 96, centre.y + 72}}, 0, "M 0 0 L 0.10000 0.10000 ", "fixed"},
    };
    for (const Case& c : cases) {
        Stsa::AnimationEvent* event = ExportAddEvent(own.timeline->AddGroup(), 4, 100, 0, 2000);
        // The class is marked as not set here, unlike in the other tests.
        event->property.effectClass = {0, 1};
        // The event takes over the path, which holds a single figure with the points of the case.
        event->property.SetMotionPath(std::make_unique<Stsa::CAnimationMotionPath>(
            std::vector<Stsa::CAnimationMotionPath::Figure>{c.points}, c.relative));
    }
    const std::string saved = dir.File("paths.pptx");
    ASSERT_TRUE(ExportSaveDocument(own.opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    const std::vector<std::string> paths = ExportAttributeValues(read.xml, "p:animMotion", "path");
    const std::vector<std::string> modes = ExportAttributeValues(read.xml, "p:animMotion", "pathEditMode");
    // Both lists are checked for length before they are indexed; an effect without the attribute
    // would shorten them.
    ASSERT_EQ(paths.size(), std::size(cases));
    ASSERT_EQ(modes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(paths[i], cases[i].path) << i;
        EXPECT_EQ(modes[i], cases[i].mode) << i;
    }
}

// The cases fix the rules: the dot must come after the last slash or backslash, the case of the
// letters is kept, and an extension that is empty, too long or holds a space gives wav.
TEST(TimingExportSounds, AStoredSoundKeepsAShortExtensionOfItsName)
{
    const struct
    {
        const char16_t* name;
        const char16_t* extension;
    } cases[] = {
        {u"/ppt/media/sound3.mp3", u"mp3"},
        {u"C:\\sounds\\ding.WAV", u"WAV"},
        {u"/ppt/media/audio", u"wav"},
        {u"/ppt/media.d/audio", u"wav"},
        {u"..\\..\\x.m4a", u"m4a"},
        {u"/a/b.c/d", u"wav"},
        {u"clip.a/b", u"wav"},
        {u"x.toolongext", u"wav"},
        {u"x.m p3", u"wav"},
        {u"x.", u"wav"},
        {u"", u"wav"},
    };
    // Both sides are turned into u16string so that the text is compared and not the pointers.
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(SoundFileExtension(CQelStringW(c.name)).GetString()),
                  std::u16string(c.extension))
            << QelUtf16ToUtf8(c.name);
}

TEST_F(TimingExport, SoundsGoIntoThePackageOnceWithTheirOwnTypeAndName)
{
    FakeTimingServices services;
    services.categories[11] = 0;
    // Set up before the deck is opened, as the import already has to place the sounds somewhere.
    FakeMediaServices media(dir.Path());
    // A fade with a p:audio beside it. The attributes go into the p:sndTgt and decide whether the
    // sound is an embedded one or a built-in one.
    const auto sound = [](int spid, const std::string& attributes) {
        return Effect("entr", 10, 0, "afterEffect", 0,
                      Fade(spid, 500) + "<p:audio><p:cMediaNode><p:cTn/><p:tgtEl><p:sndTgt " + attributes +
                          "/></p:tgtEl></p:cMediaNode></p:audio>");
    };
    OpenedSlide opened = OpenAnimatedSlide(
        OneGroup(sound(3, "r:embed=\"rId7\" name=\"Drum\"") +
                 sound(4, "r:embed=\"rId8\" name=\"Applause\" builtIn=\"1\"")),
        dir.Path(), [](std::vector<Entry>& deck) {
            // Only the first sound gets a part and a relationship. The second is marked as
            // built-in, and no relationship is added for its rId8.
            AddPart(deck, "ppt/media/drum.mp3", "audio/mpeg", "ID3 drum");
            AddRelationship(deck, "ppt/slides/slide3.xml", "rId7",
                            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio",
                            "../media/drum.mp3");
        });
    ASSERT_TRUE(opened.timeline);
    ASSERT_EQ(opened.timeline->GroupAt(0)->EventCount(), 2);
    // The slide's timing is edited: it is written from the timeline.
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(opened.page->GetTimeline());
    // The duration is changed directly on the event. That is enough for the save to see that the
    // timeline differs from what was read.
    timeline->GroupAt(0)->EventAt(0)->duration = 600;
    const std::string saved = dir.File("sounds.pptx");
    ASSERT_TRUE(ExportSaveDocument(opened.document.get(), saved));
    const ExportReadSlide read = ExportReadSavedSlide(saved, 3);
    ASSERT_TRUE(read.timing);
    EXPECT_TRUE(TimingInSchema(read.timing, "slide 3"));
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:sndTgt", "name")), "Drum Applause");
    // One value for two sounds: only Applause carries the mark.
    EXPECT_EQ(ExportJoined(ExportAttributeValues(read.xml, "p:sndTgt", "builtIn")), "1");
    // One part per sound, each named by a relationship of the slide, with
    // the content type of its own kind.
    std::vector<Entry> entries;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, entries));
    std::vector<std::string> media_parts;
    for (const Entry& entry : entries)
        if (entry.name.rfind("ppt/media/media", 0) == 0) media_parts.push_back(entry.name);
    // Two sounds and two parts: neither is stored twice, and the built-in one gets a part as well.
    ASSERT_EQ(media_parts.size(), 2u) << ExportJoined(media_parts);
    const std::string types = EntryData(entries, "[Content_Types].xml");
    EXPECT_NE(types.find("audio/mpeg"), std::string::npos) << types;
    const std::string relationships = EntryData(entries, "ppt/slides/_rels/slide3.xml.rels");
    // The ids are taken from the saved slide, as the export may choose others than the rId7 and
    // rId8 that were read.
    for (const std::string& id : ExportAttributeValues(read.xml, "p:sndTgt", "r:embed"))
        EXPECT_NE(relationships.find("Id=\"" + id + "\""), std::string::npos) << id;
    // The relationships must name parts of the package and not the local folder the media services
    // were given.
    EXPECT_EQ(relationships.find(dir.Path()), std::string::npos);
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(2)->EnsureLoaded();
    const auto* back = dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(2)->GetTimeline());
    ASSERT_TRUE(back);
    // 3 is the embedded sound and 2 the built-in one, so the two kinds remain distinct after the
    // save.
    EXPECT_EQ(back->GroupAt(0)->EventAt(0)->soundKind, 3);
    EXPECT_EQ(back->GroupAt(0)->EventAt(0)->duration, 600);
    EXPECT_EQ(back->GroupAt(0)->EventAt(1)->soundKind, 2);
}

namespace {

// The effects' trees (the p:par of every node with a preset), without node ids.
std::vector<std::string> ExportEffectTrees(const OOXML::CSDObject* e)
{
    std::vector<std::string> trees;
    // A node with a preset ends the descent, so an effect is returned as one text and nothing
    // inside it is listed again. The parent is needed because the text begins at the p:par around
    // the node.
    if (e->GetType() == El::p_cTn && e->HasAttribute(OOXML::At::presetID) && e->GetParent()) {
        // Node ids change when the frame is written anew, so they are removed before two trees are
        // compared. The space in the pattern protects spid, which has to agree.
        trees.push_back(QelTest::ReplaceAllMatches(Xml(e->GetParent()), " id=\"[0-9]+\"", ""));
        return trees;
    }
    // Keeps the order of the document, so that trees with the same index in two lists belong to
    // the same effect.
    for (const OOXML::CSDObject* child : e->GetChildList())
        for (std::string& tree : ExportEffectTrees(child))
            trees.push_back(std::move(tree));
    return trees;
}

} // namespace

TEST_F(TimingExport, AnEditedTimelineKeepsItsUntouchedEffectsAsRead)
{
    FakeTimingServices services;
    services.categories[11] = 0;
    services.categories[1] = 0;
    const std::string original = std::string(QEL_SAMPLES_DIR) + "/animations.pptx";
    CZorDocumentPtr document = OpenPresentation(original);
    ASSERT_TRUE(document);
    CZorSlidePage* page = document->GetSlideAt(0).Get();
    page->EnsureLoaded();
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(page->GetTimeline());
    ASSERT_TRUE(timeline);
    // The test changes the second event and expects the first to stay, so the sample must have
    // exactly these two in its first group.
    ASSERT_EQ(timeline->GroupAt(0)->EventCount(), 2);
    // Only the duration of the last event changes, so nothing that begins after it in the group is
    // moved.
    timeline->GroupAt(0)->SetEventDuration(timeline->GroupAt(0)->EventAt(1), 900);
    const std::string saved = dir.File("edited.pptx");
    ASSERT_TRUE(ExportSaveDocument(document.get(), saved));

    // Read from the original file and not from the open document, so the comparison is between the
    // two packages.
    const ExportReadSlide before = ExportReadSavedSlide(original, 1);
    const ExportReadSlide after = ExportReadSavedSlide(saved, 1);
    ASSERT_TRUE(before.timing);
    ASSERT_TRUE(after.timing);
    EXPECT_TRUE(TimingInSchema(after.timing, "slide 1"));
    const std::vector<std::string> read = ExportEffectTrees(before.timing);
    const std::vector<std::string> written = ExportEffectTrees(after.timing);
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(written.size(), 2u);
    // The untouched effect has to be the same text apart from its ids, although the frame around
    // it was written anew.
    EXPECT_EQ(written[0], read[0]);
    EXPECT_NE(written[1], read[1]);
    // Shows that the second tree differs for the right reason, with the new duration in it.
    EXPECT_NE(written[1].find("dur=\"900\""), std::string::npos) << written[1];
    // The other slides were not edited: their timing is written as read.
    for (int slide : {2, 3}) {
        const ExportReadSlide a = ExportReadSavedSlide(original, slide);
        const ExportReadSlide b = ExportReadSavedSlide(saved, slide);
        ASSERT_TRUE(a.timing && b.timing);
        // Node ids are left in this comparison, because markup written as read keeps them too.
        EXPECT_EQ(Xml(b.timing), Xml(a.timing)) << slide;
    }
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    reopened->GetSlideAt(0)->EnsureLoaded();
    EXPECT_EQ(DescribeTimeline(
                  dynamic_cast<const Stsa::AnimationTimeline*>(reopened->GetSlideAt(0)->GetTimeline())),
              DescribeTimeline(timeline));
}
