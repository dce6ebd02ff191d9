/*
 * Writes a deck whose third slide carries a timing chosen by the test, opens it as the program
 * would and turns the timeline it gets into text for comparison. The timing is put together from
 * the inside out: behaviours go into effects, effects into steps, steps into click groups, groups
 * into a sequence and sequences into p:timing, which AnimatedSlide then places in the slide. The
 * builders join strings without escaping or checking them, so the caller answers for well-formed
 * pieces. A saved tree can be checked against the schema tables by a separate recursive walk.
 */
#include "tests/formats/ooxml/timing/timingdeck.h"

#include "app/startup/engines.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/elementaccess.h"
#include "ooxml/schema.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/presentationml/fulldeck.h"
#include "tests/formats/testmarker.h"

#include <sstream>

namespace FormatsTest {

// The initializers copy both tables before the body starts the engines. Copying them afterwards
// would save a state the engines may already have changed, and the destructor would put that back.
TimingReaders::TimingReaders() : m_readers(GetPartElementReaders()), m_writers(GetPartElementWriters())
{
    StartDeckEngines();
}

// Assigns the saved copies over the shared tables, so a later test finds them as they were before
// this object was made.
TimingReaders::~TimingReaders()
{
    GetPartElementReaders() = m_readers;
    GetPartElementWriters() = m_writers;
}

// Detects the format from the file itself and imports with what was detected. A failed detection,
// a failed import and an import that leaves no presentation all come back as an empty pointer, so
// callers need a single check.
CZorDocumentPtr OpenPresentation(const std::string& path)
{
    CZorDocumentPtr document = CreateDocument();
    CZorFilterManager manager;
    WCHAR format[32] = {};
    const std::u16string wide = QelUtf8ToUtf16(path);
    if (!manager.DetectFormat(wide.c_str(), format)) return CZorDocumentPtr(nullptr, nullptr);
    TestMarker marker(document.get());
    if (!manager.ImportEx(&marker, wide.c_str(), format, nullptr, 0) || !document->GetPresentation())
        return CZorDocumentPtr(nullptr, nullptr);
    return document;
}

namespace {

// A square of 1000000 EMU without text, at a fixed height below the text box. AnimatedSlide puts
// three of them at 500000, 2000000 and 3500000, which leaves 500000 between neighbours.
std::string Rectangle(int id, int x)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Box " + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + std::to_string(x) +
           "\" y=\"3000000\"/><a:ext cx=\"1000000\" cy=\"1000000\"/></a:xfrm><a:prstGeom prst=\"rect\">"
           "<a:avLst/></a:prstGeom></p:spPr></p:sp>";
}

// The text goes into the XML as it stands, so it must not hold markup characters such as an
// ampersand.
std::string TimingDeckParagraph(const std::string& text)
{
    return "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + text + "</a:t></a:r></a:p>";
}

} // namespace

// The timing follows p:clrMapOvr because the schema wants it there. An empty string gives a slide
// without p:timing. The zp prefix is declared on the root so that a timing may carry attributes of
// that namespace.
std::string AnimatedSlide(const std::string& timing)
{
    return std::string(kXmlDecl) + "<p:sld " + kPmlNamespaces +
           " xmlns:zp=\"urn:pellimore-viewer:ooxml:2010:main\"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr "
           "id=\"1\" "
           "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>"
           "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Text 1\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
           "<p:spPr><a:xfrm><a:off x=\"1000000\" y=\"1000000\"/><a:ext cx=\"2000000\" cy=\"1000000\"/>"
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/>"
           "<a:lstStyle/>" +
           TimingDeckParagraph("First paragraph text") + TimingDeckParagraph("Second p") +
           TimingDeckParagraph("Third pa") + "</p:txBody></p:sp>" + Rectangle(3, 500000) +
           Rectangle(4, 2000000) + Rectangle(5, 3500000) +
           "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>" + timing + "</p:sld>";
}

// Each failing step returns what has been filled in so far, so callers test page or timeline
// before using them. Both are plain pointers into the opened document and must not outlive it. The
// file name is fixed, so a second call with the same folder writes over the first deck.
OpenedSlide OpenAnimatedSlide(const std::string& slideXml, const std::string& folder,
                              const std::function<void(std::vector<Entry>&)>& edit)
{
    std::vector<Entry> deck = FullDeck();
    AddPart(deck, "ppt/slides/slide3.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.slide+xml", slideXml);
    // Runs after the slide part has been added, so an edit can also attach relationships to
    // slide3.xml.
    if (edit) edit(deck);
    const std::string path = folder + "/animated.pptx";
    OpenedSlide opened;
    if (!OOXMLTest::WriteZip(path, deck)) return opened;
    opened.document = OpenPresentation(path);
    if (!opened.document || opened.document->GetSlideCount() < 3) return opened;
    opened.page = opened.document->GetSlideAt(2).Get();
    // The page has to be loaded before its timeline is asked for. A slide without a timeline
    // leaves the timeline pointer null while page is set.
    opened.page->EnsureLoaded();
    opened.timeline = dynamic_cast<const Stsa::AnimationTimeline*>(opened.page->GetTimeline());
    return opened;
}

// A null timeline gives "none" and one without groups gives an empty string, so the two stay
// distinct. A group of one event reads "click: s4 a11 t1 b0 d500"; line breaks stand between
// groups, not after the last.
std::string DescribeTimeline(const Stsa::AnimationTimeline* timeline)
{
    if (!timeline) return "none";
    std::ostringstream out;
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        const Stsa::AnimationGroup& group = *timeline->GroupAt(g);
        if (g) out << "\n";
        if (group.triggerKind == Stsa::AnimationGroup::kShapeTrigger)
            out << "shape " << group.triggerShape << ":";
        else
            out << (group.triggerKind == Stsa::AnimationGroup::kAutomatic ? "auto:" : "click:");
        for (int e = 0; e < group.EventCount(); ++e) {
            const Stsa::AnimationEvent& event = *group.EventAt(e);
            out << (e ? "; " : " ") << "s" << event.shapeId << " a" << event.animationId << " t"
                << event.startType << " b" << event.begin << " d" << event.duration;
        }
    }
    return out.str();
}

// The attributes are placed directly behind the closing quote of nodeType, so a text that is not
// empty must begin with a space. iterate goes between the start conditions and the child list,
// where the schema expects it. The node gets no id.
std::string Effect(const std::string& presetClass, int presetId, int subtype, const std::string& nodeType,
                   int delay, const std::string& behaviours, const std::string& attributes,
                   const std::string& iterate)
{
    return "<p:par><p:cTn presetID=\"" + std::to_string(presetId) + "\" presetClass=\"" + presetClass +
           "\" presetSubtype=\"" + std::to_string(subtype) + "\" fill=\"hold\" nodeType=\"" + nodeType +
           "\"" + attributes + "><p:stCondLst><p:cond delay=\"" + std::to_string(delay) +
           "\"/></p:stCondLst>" + iterate + "<p:childTnLst>" + behaviours + "</p:childTnLst></p:cTn></p:par>";
}

std::string Step(int delay, const std::string& effects)
{
    return "<p:par><p:cTn fill=\"hold\"><p:stCondLst><p:cond delay=\"" + std::to_string(delay) +
           "\"/></p:stCondLst><p:childTnLst>" + effects + "</p:childTnLst></p:cTn></p:par>";
}

// The conditions are whole p:cond elements. The default waits with an indefinite delay, and a test
// passes its own to start a group by itself.
std::string ClickGroup(const std::string& steps, const std::string& conditions)
{
    return "<p:par><p:cTn fill=\"hold\"><p:stCondLst>" + conditions + "</p:stCondLst><p:childTnLst>" + steps +
           "</p:childTnLst></p:cTn></p:par>";
}

std::string MainSequence(const std::string& groups)
{
    return "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn dur=\"indefinite\" "
           "nodeType=\"mainSeq\"><p:childTnLst>" +
           groups +
           "</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt=\"onPrev\" delay=\"0\"><p:tgtEl><p:sldTgt/>"
           "</p:tgtEl></p:cond></p:prevCondLst><p:nextCondLst><p:cond evt=\"onNext\" delay=\"0\"><p:tgtEl>"
           "<p:sldTgt/></p:tgtEl></p:cond></p:nextCondLst></p:seq>";
}

// The trigger shape is named twice, in the start condition of the sequence and in its next
// condition, both on a click.
std::string InteractiveSequence(int triggerShape, const std::string& groups)
{
    const std::string target = "<p:tgtEl><p:spTgt spid=\"" + std::to_string(triggerShape) + "\"/></p:tgtEl>";
    return "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn restart=\"whenNotActive\" fill=\"hold\" "
           "evtFilter=\"cancelBubble\" nodeType=\"interactiveSeq\"><p:stCondLst><p:cond evt=\"onClick\" "
           "delay=\"0\">" +
           target +
           "</p:cond></p:stCondLst><p:endSync evt=\"end\" delay=\"0\"><p:rtn val=\"all\"/></p:endSync>"
           "<p:childTnLst>" +
           groups + "</p:childTnLst></p:cTn><p:nextCondLst><p:cond evt=\"onClick\" delay=\"0\">" + target +
           "</p:cond></p:nextCondLst></p:seq>";
}

// buildList is a complete p:bldLst or empty, and it has to come after p:tnLst.
std::string Timing(const std::string& sequences, const std::string& buildList)
{
    return "<p:timing><p:tnLst><p:par><p:cTn dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
           "<p:childTnLst>" +
           sequences + "</p:childTnLst></p:cTn></p:par></p:tnLst>" + buildList + "</p:timing>";
}

// Without inner the target is the whole shape; a p:txEl as inner narrows it to part of the text.
std::string Target(int spid, const std::string& inner)
{
    return "<p:tgtEl><p:spTgt spid=\"" + std::to_string(spid) + "\">" + inner + "</p:spTgt></p:tgtEl>";
}

// An entrance uses the default delay of 0. An exit that lasts 700 ms passes 699, so that the 1 ms
// set falls at its end.
std::string SetVisible(int spid, int duration, int delay, const std::string& textTarget)
{
    return "<p:set><p:cBhvr><p:cTn dur=\"" + std::to_string(duration) +
           "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"" + std::to_string(delay) +
           "\"/></p:stCondLst></p:cTn>" + Target(spid, textTarget) +
           "<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></"
           "p:cBhvr><p:to><p:strVal "
           "val=\"visible\"/></p:to></p:set>";
}

std::string Fade(int spid, int duration, const std::string& textTarget)
{
    return "<p:animEffect transition=\"in\" filter=\"fade\"><p:cBhvr><p:cTn dur=\"" +
           std::to_string(duration) + "\"/>" + Target(spid, textTarget) + "</p:cBhvr></p:animEffect>";
}

// The duration is text so that "indefinite" fits as well as a number. Attributes must bring their
// leading space, and children follow p:cBhvr.
std::string Behaviour(const std::string& element, int spid, const std::string& duration,
                      const std::string& attributes, const std::string& children)
{
    return "<p:" + element + attributes + "><p:cBhvr><p:cTn dur=\"" + duration + "\"/>" + Target(spid) +
           "</p:cBhvr>" + children + "</p:" + element + ">";
}

std::string OneGroup(const std::string& effects)
{
    return AnimatedSlide(Timing(MainSequence(ClickGroup(Step(0, effects)))));
}

// Checks the timeline and the upper bound of the group, and leaves the index to the group's own
// EventAt. The group number has to be zero or more.
const Stsa::AnimationEvent* EventAt(const Stsa::AnimationTimeline* timeline, int group, int index)
{
    if (!timeline || group >= timeline->GroupCount()) return nullptr;
    return timeline->GroupAt(group)->EventAt(index);
}

::testing::AssertionResult TimingInSchema(const OOXML::CSDObject* e, const std::string& where)
{
    // The walk goes depth first and returns the first failure with the path that leads to it. It
    // covers names, attributes, places and order, not how often a child occurs or whether a
    // required one is there.
    const std::string name = QelUtf16ToUtf8(e->GetName().GetString());
    if (e->GetType() == 0) return ::testing::AssertionFailure() << where << ": unknown element " << name;
    const auto* extra = OOXML::CElementAccess::GetExtra(e);
    if (extra && !extra->attributes.empty())
        return ::testing::AssertionFailure()
               << where << "/" << name << ": unknown attribute " << extra->attributes.front().name.local;
    const uint16_t type = OOXML::CElementAccess::TypeIndex(e);
    // Starts below the orders met so that the first child passes. Equal orders pass too, which
    // lets an element repeat: orders 0, 2, 2 are accepted, while 2 followed by 1 is out of order.
    int order = -1;
    for (const OOXML::CSDObject* child : e->GetChildList()) {
        const OOXML::Schema::Particle* particle = OOXML::Schema::FindParticle(type, child->GetType());
        const std::string childName = QelUtf16ToUtf8(child->GetName().GetString());
        if (!particle)
            return ::testing::AssertionFailure() << where << "/" << name << ": misplaced " << childName;
        if (particle->order < order)
            return ::testing::AssertionFailure()
                   << where << "/" << name << ": " << childName << " out of order";
        order = particle->order;
        const ::testing::AssertionResult inner = TimingInSchema(child, where + "/" + name);
        if (!inner) return inner;
    }
    return ::testing::AssertionSuccess();
}

} // namespace FormatsTest
