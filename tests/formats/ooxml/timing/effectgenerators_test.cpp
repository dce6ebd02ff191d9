// The generated timing trees of the effects: which ids have one, the preset
// attributes, default subtypes and subtype choices of every effect, the
// trees of one member of each family in full, the values that come from the
// event being written, and the dispatcher's ranges.
#include "document/pages/animationrecords.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/timing/effectgenerators.h"
#include "formats/ooxml/timing/presetdispatcher.h"
#include "formats/ooxml/timing/timingexport.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/timing/timingdeck.h"
#include "tests/formats/testelements.h"
#include "tests/support/textpatterns.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// Takes ownership of the raw tree the dispatcher returns, so each test frees what it builds; the
// result is null for an id without a tree. The subtype comes before the effect id, as in
// BuildPresetTiming, and both are ints, so swapped arguments still compile. The tests expect
// subtype 0 to stand for the effect's default: GenTree(0, 3) carries presetSubtype 10.
ElementPtr GenTree(int subtype, int effectId, CPartBase* part = nullptr)
{
    return ElementPtr(BuildPresetTiming(subtype, effectId, part));
}

// Gives "" when there is no tree, so a search for a text that must be present fails, while a
// search for a text that must be absent succeeds.
std::string GenXml(int subtype, int effectId, CPartBase* part = nullptr)
{
    ElementPtr tree = GenTree(subtype, effectId, part);
    if (!tree) return "";
    // The namespace declarations are cut so that the expected texts can be written with bare
    // prefixes. The pattern starts with the space before xmlns, so "<p:par xmlns:p=...>" becomes
    // "<p:par>" with no gap left in the tag.
    const std::string xml = QelTest::ReplaceAllMatches(Xml(tree.get()), " xmlns:[a-z0-9]+=\"[^\"]*\"", "");
    // Anything in front of the first tag goes too, which lets whole-tree comparisons start at
    // "<p:par>". Text without a tag is returned unchanged.
    const size_t start = xml.find('<');
    return start == std::string::npos ? xml : xml.substr(start);
}

// The tree's root is a p:par whose p:cTn carries the preset attributes. A null tree gives null, so
// calls can be chained without a check at every step.
const OOXML::CSDObject* GenEffectNode(const OOXML::CSDObject* tree)
{
    return tree ? tree->GetFirstChild(El::p_cTn) : nullptr;
}

// The children of the effect node's p:childTnLst in document order, or an empty list when the
// tree, the node or the list is missing. The pointers are borrowed from the tree: keep it in an
// ElementPtr while they are read. A call on a temporary tree may take the size within the same
// expression and nothing later.
std::vector<const OOXML::CSDObject*> GenBehaviours(const OOXML::CSDObject* tree)
{
    std::vector<const OOXML::CSDObject*> out;
    const OOXML::CSDObject* node = GenEffectNode(tree);
    const OOXML::CSDObject* list = node ? node->GetFirstChild(El::p_childTnLst) : nullptr;
    if (list)
        for (const OOXML::CSDObject* child : list->GetChildList())
            out.push_back(child);
    return out;
}

// "set name=value delay" for a p:set; the element name otherwise.
std::string GenDescribe(const OOXML::CSDObject* behaviour)
{
    const std::string name = QelUtf16ToUtf8(behaviour->GetLocalName().GetString());
    // Only a p:set is spelled out, because the show and the hide are both sets and the tests must
    // tell them from other behaviours. The behaviour itself must not be null.
    if (behaviour->GetType() != El::p_set) return name;
    // Three paths are followed: p:cBhvr to p:attrName, p:cBhvr through p:cTn to the first p:cond,
    // and p:to to p:strVal. Each step passes a null on, so an incomplete set still gives a text
    // that can be compared: a missing name or value is left empty and a missing start condition
    // becomes "-".
    const OOXML::CSDObject* data = behaviour->GetFirstChild(El::p_cBhvr);
    const OOXML::CSDObject* names = data ? data->GetFirstChild(El::p_attrNameLst) : nullptr;
    const OOXML::CSDObject* attr = names ? names->GetFirstChild(El::p_attrName) : nullptr;
    const OOXML::CSDObject* node = data ? data->GetFirstChild(El::p_cTn) : nullptr;
    const OOXML::CSDObject* starts = node ? node->GetFirstChild(El::p_stCondLst) : nullptr;
    const OOXML::CSDObject* start = starts ? starts->GetFirstChild(El::p_cond) : nullptr;
    const OOXML::CSDObject* to = behaviour->GetFirstChild(El::p_to);
    const OOXML::CSDObject* text = to ? to->GetFirstChild(El::p_strVal) : nullptr;
    return "set " + (attr ? QelUtf16ToUtf8(attr->GetText().GetString()) : std::string()) + "=" +
           (text ? Attr(text, At::val) : std::string()) + " " + (start ? Attr(start, At::delay) : "-");
}

// The exact text GenDescribe gives for a set that makes the shape visible at delay 0. Both
// constants depend on its format, so change them together.
constexpr const char* kGenVisible = "set style.visibility=visible 0";
// The hide differs from the show in its delay as well as its value. A hide that starts at 0, as
// effect 201 writes it, therefore does not match.
constexpr const char* kGenHide = "set style.visibility=hidden 4294967295";

// The placeholder frame of a behaviour: its p:cBhvr up to the target.
std::string GenFrame(int id, const std::string& dur, const std::string& attribute,
                     const std::string& behaviourAttributes = "", const std::string& delay = "0")
{
    // The order p:cTn, p:tgtEl, p:attrNameLst is that of the generated markup. behaviourAttributes
    // is pasted straight behind the tag name and must bring its own leading space, as "
    // override=..." does. An empty attribute drops the whole p:attrNameLst instead of writing an
    // empty one.
    return "<p:cBhvr" + behaviourAttributes + "><p:cTn id=\"" + std::to_string(id) + "\" dur=\"" + dur +
           "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"" + delay +
           "\"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl>" +
           (attribute.empty() ? ""
                              : "<p:attrNameLst><p:attrName>" + attribute + "</p:attrName></p:attrNameLst>") +
           "</p:cBhvr>";
}

// Two keys over a duration of 500: tm counts thousandths of a percent, so 0 is the start and
// 100000 the end of the run.
std::string GenTwoKeyAnim(int id, const std::string& attribute, const std::string& from,
                          const std::string& to)
{
    return "<p:anim calcmode=\"lin\" valueType=\"num\">" + GenFrame(id, "500", attribute) +
           "<p:tavLst><p:tav tm=\"0\"><p:val><p:strVal val=\"" + from +
           "\"/></p:val></p:tav><p:tav tm=\"100000\"><p:val><p:strVal val=\"" + to +
           "\"/></p:val></p:tav></p:tavLst></p:anim>";
}

// The effect node always has id 5, so the behaviours passed as children have to be numbered from 6
// in document order. preset is the attribute text without outer spaces; fill, grpId and nodeType
// follow it.
std::string GenEffectXml(const std::string& preset, const std::string& children)
{
    return "<p:par><p:cTn id=\"5\" " + preset +
           " fill=\"hold\" grpId=\"0\" nodeType=\"clickEffect\"><p:stCondLst><p:cond delay=\"0\"/>"
           "</p:stCondLst><p:childTnLst>" +
           children + "</p:childTnLst></p:cTn></p:par>";
}

// The ids without a tree in each family's range.
const std::set<int> kGenWithoutTree = {32,  33,  36,  44,  46,  57,  111, 112, 113,
                                       117, 129, 137, 232, 233, 236, 244, 246, 257};

// The subtypes with behaviours of their own, and the default subtype first.
const std::map<int, std::vector<int>> kGenSubtypes = {
    {2, {1, 2, 3, 4, 6, 8, 9, 12}},
    {3, {10, 5}},
    {4, {16, 32}},
    {5, {10, 5}},
    {6, {16, 32}},
    {7, {1, 2, 4, 8}},
    {8, {16, 32}},
    {12, {4, 1, 2, 8}},
    {13, {16, 32}},
    {14, {10, 5}},
    {16, {26, 21, 37, 42}},
    {17, {10, 1, 2, 4, 8}},
    {18, {12, 3, 6, 9}},
    {19, {10, 5}},
    {21, {1, 2, 3, 4, 8}},
    {22, {4, 1, 2, 8}},
    {23, {16, 32, 36, 272, 288, 528}},
    {202, {4, 1, 2, 3, 6, 8, 9, 12}},
    {203, {10, 5}},
    {204, {16, 32}},
    {205, {10, 5}},
    {206, {16, 32}},
    {207, {4, 1, 2, 8}},
    {208, {16, 32}},
    {212, {4, 1, 2, 8}},
    {213, {16, 32}},
    {214, {10, 5}},
    {216, {26, 21, 37, 42}},
    {217, {10, 1, 2, 4, 8}},
    {218, {12, 3, 6, 9}},
    {219, {10, 5}},
    {221, {1, 2, 3, 4, 8}},
    {222, {4, 1, 2, 8}},
    {223, {32, 16, 20, 288, 544}},
};

} // namespace

// Walks past both ends of every range, so an id that gains or loses a tree fails here as well as
// one whose tree changes its preset attributes, default subtype or first and last behaviours.
TEST(EffectGenerators, EveryPresetOfEachFamilyHasItsTree)
{
    TimingReaders readers;
    int trees = 0;
    for (int id = 0; id <= 600; ++id) {
        // The effect id encodes the family: entrances start at 1, emphases at 101 and exits at
        // 201. These are the full ranges, from which kGenWithoutTree then takes the gaps.
        const bool entrance = id >= 1 && id <= 58, emphasis = id >= 101 && id <= 137,
                   exit = id >= 201 && id <= 258;
        // The path and media ids are named one by one because 302 to 500 lie between them and have
        // no tree.
        const bool media =
            id == 301 || id == 501 || id == 502 || id == 503 || id == 504 || id == 505 || id == 506;
        const bool expected = ((entrance || emphasis || exit) && !kGenWithoutTree.count(id)) || media;
        ElementPtr tree = GenTree(0, id);
        // Compares in both directions: a tree where none is expected is a failure too. The
        // assertion ends the test at the first wrong id.
        ASSERT_EQ(tree != nullptr, expected) << "effect " << id;
        if (!tree) continue;
        ++trees;
        EXPECT_TRUE(TimingInSchema(tree.get(), "effect " + std::to_string(id)));
        const OOXML::CSDObject* node = GenEffectNode(tree.get());
        ASSERT_TRUE(node) << id;
        const std::vector<const OOXML::CSDObject*> behaviours = GenBehaviours(tree.get());
        if (id == 505) {
            // The sample sound: an effect node without attributes whose
            // sub-list plays "cashreg.wav" with time node 5.
            EXPECT_EQ(GenXml(0, 505),
                      "<p:par><p:cTn><p:subTnLst><p:audio><p:cMediaNode><p:cTn display=\"0\" "
                      "masterRel=\"sameClick\"><p:stCondLst><p:cond evt=\"begin\" delay=\"0\"><p:tn "
                      "val=\"5\"/></p:cond></p:stCondLst><p:endCondLst><p:cond evt=\"onStopAudio\" "
                      "delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:endCondLst></p:cTn><p:tgtEl>"
                      "<p:sndTgt r:embed=\"rid2\" name=\"cashreg.wav\"/></p:tgtEl></p:cMediaNode></p:audio>"
                      "</p:subTnLst></p:cTn></p:par>");
            // The subtype has no effect on this tree: 7 gives the same text as 0.
            EXPECT_EQ(GenXml(7, 505), GenXml(0, 505));
            continue;
        }
        // These two are bare media nodes rather than presets: id 1, no presetClass and a single
        // child. They must leave the loop here, since the preset checks below cannot hold for
        // them.
        if (id == 503 || id == 504) {
            EXPECT_EQ(Attr(node, At::id), "1");
            EXPECT_FALSE(node->HasAttribute(At::presetClass));
            ASSERT_EQ(behaviours.size(), 1u);
            EXPECT_EQ(behaviours[0]->GetType(), id == 503 ? El::p_audio : El::p_video);
            continue;
        }
        // By now the media ids left are 301, 501, 502 and 506, so the last branch covers the three
        // media calls.
        const std::string presetClass = entrance    ? "entr"
                                        : emphasis  ? "emph"
                                        : exit      ? "exit"
                                        : id == 301 ? "path"
                                                    : "mediacall";
        // Taking the base off the effect id gives the preset id: 119 is 19, 219 is also 19, 502 is
        // 2. Two ids break the pattern: 301 is preset 0, and 506 is preset 3, not 6.
        const int presetId = entrance    ? id
                             : emphasis  ? id - 100
                             : exit      ? id - 200
                             : id == 301 ? 0
                             : id == 506 ? 3
                                         : id - 500;
        EXPECT_EQ(Attr(node, At::presetClass), presetClass) << id;
        EXPECT_EQ(Attr(node, At::presetID), std::to_string(presetId)) << id;
        const auto listed = kGenSubtypes.find(id);
        // The first entry of each list is the subtype written when 0 is asked for, so the order in
        // kGenSubtypes matters. It can differ between an entrance and its exit: 23 defaults to 16,
        // 223 to 32. An effect that is not listed keeps 0.
        const int defaultSubtype = listed != kGenSubtypes.end() ? listed->second.front() : 0;
        EXPECT_EQ(Attr(node, At::presetSubtype), std::to_string(defaultSubtype)) << id;
        // Must stay ahead of front() and back(), which are undefined on an empty vector.
        ASSERT_FALSE(behaviours.empty()) << id;

        // Entrances show the shape first, exits hide it last.
        if (entrance) {
            EXPECT_EQ(GenDescribe(behaviours.front()), kGenVisible) << id;
        }
        // Effect 201 hides at delay 0 and so cannot equal kGenHide; 227 is left out as well, and
        // its own start delay of 79 is looked for in TheTablesDetails.
        if (exit && id != 201 && id != 227) {
            EXPECT_EQ(GenDescribe(behaviours.back()), kGenHide) << id;
        }
        if (emphasis) {
            // An emphasis works on a shape that is already showing, so it must not begin with the
            // show.
            EXPECT_NE(GenDescribe(behaviours.front()), kGenVisible) << id;
        }

        // Every listed subtype writes more than the show or the hide; any
        // other writes that alone (or nothing at all for the two exits
        // that say so); an effect without a choice writes the same list.
        const size_t alone = exit && (id == 217 || id == 223) ? 0 : 1;
        if (listed != kGenSubtypes.end()) {
            for (int subtype : listed->second) {
                ElementPtr chosen = GenTree(subtype, id);
                EXPECT_EQ(Attr(GenEffectNode(chosen.get()), At::presetSubtype), std::to_string(subtype));
                // More than one, because the show or the hide counts as one: a listed subtype has
                // to add at least one behaviour to it.
                EXPECT_GT(GenBehaviours(chosen.get()).size(), 1u) << id << " subtype " << subtype;
            }
            // 999 is in none of the lists. It is still written as presetSubtype, but selects no
            // behaviours: effect 3 is left with its show, 217 with nothing.
            ElementPtr other = GenTree(999, id);
            EXPECT_EQ(Attr(GenEffectNode(other.get()), At::presetSubtype), "999");
            EXPECT_EQ(GenBehaviours(other.get()).size(), alone) << id;
        } else {
            // Without a list the subtype is only an attribute, so 999 must give as many behaviours
            // as the default did.
            ElementPtr other = GenTree(999, id);
            EXPECT_EQ(Attr(GenEffectNode(other.get()), At::presetSubtype), "999");
            EXPECT_EQ(GenBehaviours(other.get()).size(), behaviours.size()) << id;
        }
    }
    // Each range less its gaps: 58 - 6 entrances, 37 - 6 emphases, 58 - 6 exits and the 7 path and
    // media ids, 142 in all. Adding a tree means changing this sum and kGenWithoutTree together.
    EXPECT_EQ(trees, 52 + 31 + 52 + 7);
}

TEST(EffectGenerators, OneMemberOfEachFamilyInFull)
{
    TimingReaders readers;
    const std::string visible =
        "<p:set>" + GenFrame(6, "1", "style.visibility") + "<p:to><p:strVal val=\"visible\"/></p:to></p:set>";
    // Flying in from below: the show takes time node 6, then x stays at #ppt_x while y runs from
    // 1+#ppt_h/2, just under the slide's lower edge, to the shape's own place #ppt_y.
    EXPECT_TRUE(SameXml(GenXml(4, 2), GenEffectXml("presetID=\"2\" presetClass=\"entr\" presetSubtype=\"4\"",
                                                   visible + GenTwoKeyAnim(7, "ppt_x", "#ppt_x", "#ppt_x") +
                                                       GenTwoKeyAnim(8, "ppt_y", "1+#ppt_h/2", "#ppt_y"))));

    // The colour written when no event supplies one, as here, where no part is passed.
    const std::string accent2 = "<p:to><a:schemeClr val=\"accent2\"/></p:to>";
    // Two colour animations and two sets, time nodes 6 to 9, all lasting 500. The childStyle
    // override belongs to the text colour alone. Subtype 3 selects nothing for an emphasis; it
    // shows up only in presetSubtype.
    EXPECT_TRUE(SameXml(
        GenXml(3, 119),
        GenEffectXml("presetID=\"19\" presetClass=\"emph\" presetSubtype=\"3\"",
                     "<p:animClr clrSpc=\"rgb\">" +
                         GenFrame(6, "500", "style.color", " override=\"childStyle\"") + accent2 +
                         "</p:animClr><p:animClr clrSpc=\"rgb\">" + GenFrame(7, "500", "fillcolor") +
                         accent2 + "</p:animClr><p:set>" + GenFrame(8, "500", "fill.type") +
                         "<p:to><p:strVal val=\"solid\"/></p:to></p:set><p:set>" +
                         GenFrame(9, "500", "fill.on") + "<p:to><p:strVal val=\"true\"/></p:to></p:set>")));

    // The exit mirrors the entrance: y now ends below the slide, and the hide comes last as node 8
    // instead of a show coming first. The formula is 1+ppt_h/2 here and 1+#ppt_h/2 in the
    // entrance, a difference the comparison is meant to hold on to.
    EXPECT_TRUE(SameXml(GenXml(4, 202),
                        GenEffectXml("presetID=\"2\" presetClass=\"exit\" presetSubtype=\"4\"",
                                     GenTwoKeyAnim(6, "ppt_x", "#ppt_x", "#ppt_x") +
                                         GenTwoKeyAnim(7, "ppt_y", "#ppt_y", "1+ppt_h/2") + "<p:set>" +
                                         GenFrame(8, "1", "style.visibility", "", "4294967295") +
                                         "<p:to><p:strVal val=\"hidden\"/></p:to></p:set>")));
}

TEST(EffectGenerators, TheTablesDetails)
{
    TimingReaders readers;
    // Each row names an effect, a subtype and fragments that its markup must or must not contain.
    // The absent ones pin a choice between variants: effect 2 lasts 1000 with subtype 8 but 500
    // with subtype 4, and circle(in) of entrance 6 becomes circle(out) in exit 206 for the same
    // subtype 32.
    const struct
    {
        int effect, subtype;
        std::vector<std::string> present, absent;
    } cases[] = {
        {3, 0, {"presetSubtype=\"10\"", "filter=\"blinds(horizontal)\""}, {}},
        {2, 8, {"dur=\"1000\""}, {"dur=\"500\""}},
        {2, 4, {"dur=\"500\""}, {"dur=\"1000\""}},
        {6, 32, {"filter=\"circle(in)\""}, {"circle(out)"}},
        {206, 32, {"filter=\"circle(out)\"", "transition=\"out\""}, {"circle(in)"}},
        // A single show of a second without fill.
        {11, 0, {"<p:cTn id=\"6\" dur=\"1000\"><p:stCondLst>"}, {"<p:anim", "fill=\"hold\"><p:stCond"}},
        {24,
         0,
         {"<p:anim to=\"\" calcmode=\"lin\" valueType=\"num\">", "<p:attrName>style.visibility"},
         {"<p:tavLst>"}},
        {48,
         0,
         {"<p:tav tm=\"0\"><p:val><p:fltVal val=\"90\"/></p:val></p:tav><p:tav tm=\"80000\"><p:val>"
          "<p:fltVal val=\"90\"/></p:val></p:tav><p:tav tm=\"100000\"><p:val><p:fltVal val=\"0\"/>"},
         {}},
        // The effect node and the show accelerate, nothing after them.
        {54,
         0,
         {"presetSubtype=\"0\" accel=\"100000\" fill=\"hold\"", "<p:cTn id=\"6\" dur=\"1\" accel=\"100000\""},
         {"<p:cTn id=\"7\" dur=\"500\" accel"}},
        {38, 0, {"accel=\"50000\"", "<p:iterate type=\"lt\"><p:tmPct val=\"50000\"/>"}, {}},
        {115, 0, {"<p:tmAbs val=\"25\"/>", "dur=\"indefinite\""}, {}},
        {114, 0, {"<p:attrName>fillColor</p:attrName>"}, {"<p:attrName>fillcolor</p:attrName>"}},
        {127, 0, {"<a:schemeClr val=\"bg1\"/>"}, {"accent2"}},
        {109,
         0,
         {"<p:animEffect filter=\"image\" prLst=\"opacity: 0.5\"><p:cBhvr rctx=\"IE\">"},
         {"transition"}},
        {121,
         0,
         {"<p:animClr clrSpc=\"hsl\">", "<p:by><p:hsl h=\"7200000\" s=\"0\" l=\"0\"/></p:by>"},
         {"<p:to><a:schemeClr"}},
        {136, 0, {"presetID=\"36\""}, {}},
        // Exits keep a setting for the hide.
        {230,
         0,
         {"<p:cTn id=\"12\" dur=\"1\" accel=\"100000\" fill=\"hold\"><p:stCondLst><p:cond "
          "delay=\"4294967295\"/>"},
         {}},
        {234,
         0,
         {"<p:cTn id=\"9\" dur=\"1\" accel=\"50000\" fill=\"hold\"><p:stCondLst><p:cond "
          "delay=\"4294967295\"/>"},
         {}},
        {254, 0, {"presetSubtype=\"0\" accel=\"100000\" fill=\"hold\""}, {}},
        {258, 0, {"presetSubtype=\"0\" fill=\"hold\""}, {}},
        {201,
         5,
         {"<p:cond delay=\"0\"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl>"
          "<p:attrNameLst><p:attrName>style.visibility"},
         {"4294967295"}},
        {222,
         0,
         {"<p:animEffect transition=\"out\" filter=\"wipe(down)\"><p:cBhvr><p:cTn id=\"6\" dur=\"500\"/>"},
         {}},
        {224, 0, {"<p:anim to=\"\" calcmode=\"lin\" valueType=\"num\">", "<p:attrName/>"}, {"<p:tavLst>"}},
        // The spiral starts at 5%.
        {215,
         0,
         {"<p:tav tm=\"5000\"><p:val><p:strVal val=\"ppt_x+-0.0500*(ppt_x*0.9511+(1-ppt_y)*0.3090)\"/>",
          "<p:tav tm=\"100000\"><p:val><p:strVal val=\"ppt_y+-1.0000*(ppt_x*0.0000-(1-ppt_y)*1.0000)\"/>"},
         {"<p:attrName>ppt_x</p:attrName></p:attrNameLst></p:cBhvr><p:tavLst><p:tav tm=\"0\">"}},
        {227, 0, {"<a:schemeClr val=\"hlink\"/>", "<p:cond delay=\"79\"/>"}, {"srgbClr"}},
        {301,
         0,
         {"presetClass=\"path\" presetSubtype=\"0\" accel=\"50000\" decel=\"50000\"",
          "path=\"M 0 0 L -0.30712 0.0421 \"",
          "<p:attrName>ppt_x</p:attrName><p:attrName>ppt_y</p:attrName>"},
         {}},
        {501, 0, {"<p:cmd type=\"call\" cmd=\"playFrom(0.0)\">", "dur=\"1311057\""}, {}},
        {502,
         0,
         {"<p:cTn id=\"11\"", "<p:cmd type=\"call\" cmd=\"togglePause\"><p:cBhvr><p:cTn id=\"12\""},
         {}},
        {506, 0, {"presetID=\"3\"", "cmd=\"stop\""}, {}},
    };
    for (const auto& c : cases) {
        // The rows put the effect first, whereas GenXml takes the subtype first.
        const std::string xml = GenXml(c.subtype, c.effect);
        // Every row has at least one text here, which is what catches a missing tree: its empty
        // markup would pass the absent list.
        for (const std::string& text : c.present)
            EXPECT_NE(xml.find(text), std::string::npos) << c.effect << ": " << text << "\n" << xml;
        for (const std::string& text : c.absent)
            EXPECT_EQ(xml.find(text), std::string::npos) << c.effect << ": " << text << "\n" << xml;
    }
    // Subtypes outside the lists: a lone show or hide, or nothing.
    EXPECT_EQ(GenBehaviours(GenTree(7, 3).get()).size(), 1u);
    // 5 is a subtype of effects such as 3 and 14 but not of 217, and below 1 is not one of 223.
    // These two exits then write no behaviour at all, not even the hide.
    EXPECT_EQ(GenBehaviours(GenTree(5, 217).get()).size(), 0u);
    EXPECT_EQ(GenBehaviours(GenTree(1, 223).get()).size(), 0u);
    // An emphasis and a motion path write the subtype and nothing else of it.
    const std::string any = GenXml(0, 101), seven = GenXml(7, 101);
    // Putting the subtype back to 0 must give the default markup exactly, which shows that nothing
    // else in the tree depends on it.
    EXPECT_EQ(QelTest::ReplaceAllMatches(seven, "presetSubtype=\"7\"", "presetSubtype=\"0\""), any);
    EXPECT_EQ(QelTest::ReplaceAllMatches(GenXml(8, 301), "presetSubtype=\"8\"", "presetSubtype=\"0\""),
              GenXml(0, 301));
}

TEST(EffectGenerators, TheEventGivesColoursFontsSizesStylesAndSounds)
{
    TimingReaders readers;
    CSlidePart part;
    Stsa::AnimationEvent event;
    // The export info holds a pointer to this local event, so every change made to it below shows
    // in the next tree built with this part. The steps build on each other: the accent2 check has
    // to come before the colours are set, and settings made earlier stay in force later.
    TimingExportInfo(&part)->currentEvent = &event;

    // Colours: the scheme's without one from the event.
    EXPECT_NE(GenXml(0, 27, &part).find("<a:schemeClr val=\"accent2\"/>"), std::string::npos);
    // These colours keep red in the lowest byte, while srgbClr writes it first: 0x0000FF becomes
    // "FF0000". 0x00FF00 reads the same either way.
    event.property.color = {1, 0x0000FF};
    event.property.secondColor = 0x00FF00;
    const std::string typing = GenXml(0, 27, &part);
    EXPECT_NE(
        typing.find("<p:tav tm=\"0\"><p:val><p:clrVal><a:srgbClr val=\"FF0000\"/></p:clrVal></p:val></p:tav>"
                    "<p:tav tm=\"50000\"><p:val><p:clrVal><a:srgbClr val=\"00FF00\"/>"),
        std::string::npos)
        << typing;
    // The exit runs the colours backwards: the second colour at key 0 and the first at 50000,
    // where the entrance has them the other way round.
    const std::string exitTyping = GenXml(0, 227, &part);
    EXPECT_NE(
        exitTyping.find("<p:tav tm=\"0\"><p:val><p:clrVal><a:srgbClr val=\"00FF00\"/></p:clrVal></p:val>"
                        "</p:tav><p:tav tm=\"50000\"><p:val><p:clrVal><a:srgbClr val=\"FF0000\"/>"),
        std::string::npos)
        << exitTyping;
    EXPECT_EQ(exitTyping.find("schemeClr"), std::string::npos);
    // With a colour from the event no scheme colour may be left anywhere in the tree, not just in
    // the fill.
    const std::string colourSet = GenXml(0, 116, &part);
    EXPECT_EQ(colourSet.find("schemeClr"), std::string::npos) << colourSet;
    EXPECT_NE(colourSet.find("<p:attrName>fillcolor</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:clrVal>"
                             "<a:srgbClr val=\"FF0000\"/>"),
              std::string::npos)
        << colourSet;

    // Font, size and style.
    event.property.fontName = CQelStringW(u"Gentium");
    EXPECT_NE(GenXml(0, 102, &part).find("<p:strVal val=\"Gentium\"/>"), std::string::npos);
    // Without a part there is no event to ask, and the template's own Arial stays.
    EXPECT_NE(GenXml(0, 102).find("<p:strVal val=\"Arial\"/>"), std::string::npos);
    // The scale is the percentage divided by 100 in its shortest form, so 400 gives "4" and 120
    // gives "1.2". At 0 the attribute is left out, and the text searched for shrinks to "<p:anim
    // calcmode".
    const struct
    {
        double percent;
        const char* to;
    } sizes[] = {{25, " to=\"0.25\""},
                 {50, " to=\"0.5\""},
                 {150, " to=\"1.5\""},
                 {400, " to=\"4\""},
                 {120, " to=\"1.2\""},
                 {100, " to=\"1\""},
                 {0, ""}};
    for (const auto& size : sizes) {
        event.property.sizePercent = size.percent;
        EXPECT_NE(GenXml(0, 104, &part).find(std::string("<p:anim") + size.to + " calcmode"),
                  std::string::npos)
            << size.percent;
    }
    // Without a part the template's own scale of 1.5 is written, the same as 150 percent from an
    // event.
    EXPECT_NE(GenXml(0, 104).find("<p:anim to=\"1.5\""), std::string::npos);
    // Bit 0 is set in both rows and both give bold. The other two bits of 7 switch together,
    // turning normal into italic and false into true.
    const struct
    {
        int fontStyle;
        const char* values;
    } styles[] = {{7, "italic bold true"}, {1, "normal bold false"}};
    for (const auto& style : styles) {
        event.property.fontStyle = style.fontStyle;
        // The values are collected in document order and joined with spaces, so the order of the
        // three sets is checked along with their values. The pattern takes lower-case words only.
        const std::string xml = GenXml(0, 105, &part);
        std::string got;
        for (const QelTest::PatternMatch& value :
             QelTest::FindAllMatches(xml, "<p:strVal val=\"([a-z]+)\"/>"))
            got += (got.empty() ? "" : " ") + value[1];
        EXPECT_EQ(got, style.values) << style.fontStyle;
    }

    // Sounds: every effect but playing a medium gets the event's.
    event.soundKind = 1;
    // 501 is the call that plays the medium, and it gets no sub-list even though the event has a
    // sound.
    EXPECT_EQ(GenXml(0, 501, &part).find("<p:subTnLst>"), std::string::npos);
    // One id from each family: a media call other than playing, an entrance, an emphasis, an exit
    // and the path.
    for (int id : {502, 10, 119, 210, 301})
        EXPECT_NE(GenXml(0, id, &part).find("<p:subTnLst><p:cmd type=\"evt\" cmd=\"onstopaudio\">"),
                  std::string::npos)
            << id;
    // The node templates are the same with any subtype and part.
    EXPECT_EQ(GenXml(9, 503, &part), GenXml(0, 503));
    // The event still has its sound, colours and font here, so equal markup shows that none of
    // them reach the template.
    EXPECT_EQ(GenXml(9, 504, &part), GenXml(0, 504));
}

TEST(EffectGenerators, TheDispatcherServesEachRangeFromItsFamily)
{
    TimingReaders readers;
    // The ids just outside each range, one in the middle of the gap between 302 and 500, and a
    // negative one.
    for (int id : {0, 59, 100, 138, 200, 259, 300, 302, 401, 500, 507, -1})
        EXPECT_FALSE(GenTree(0, id)) << id;
    // The first and last id of each range that has a tree. The emphases end at 136 here because
    // 137 is in range but has none.
    for (int id : {1, 58, 101, 136, 201, 258, 301, 501, 502, 505, 506})
        EXPECT_TRUE(GenTree(0, id)) << id;
    // Each family answers only for its own range.
    EXPECT_FALSE(ElementPtr(BuildEntranceEffectTiming(0, 101, nullptr)));
    // An id of another family gives null instead of the nearest match. Wrapping the result in
    // ElementPtr frees the tree should one come back after all.
    EXPECT_FALSE(ElementPtr(BuildEmphasisEffectTiming(0, 10, nullptr)));
    EXPECT_FALSE(ElementPtr(BuildExitEffectTiming(0, 10, nullptr)));
    EXPECT_FALSE(ElementPtr(BuildPathAndMediaTiming(0, 210, nullptr)));
    EXPECT_TRUE(ElementPtr(BuildMediaNodeTemplate(503)));
    EXPECT_TRUE(ElementPtr(BuildMediaNodeTemplate(504)));
    // The template builder answers for the two bare media nodes; the play command 501 is not one
    // of them.
    EXPECT_FALSE(ElementPtr(BuildMediaNodeTemplate(501)));
    // The export builds with the dispatcher unless a test sets another.
    EXPECT_EQ(GetPresetTimingBuilder(), &BuildPresetTiming);
    // The export's effect ids reach the right templates.
    EXPECT_EQ(EffectIdOfPreset(1, 10), 210);
    // Class 2 adds 100 to the preset id, just as class 1 above adds 200.
    EXPECT_EQ(EffectIdOfPreset(2, 6), 106);
    // For class 3 the preset id does not count: 7 still leads to 301, the one path id the
    // dispatcher serves.
    EXPECT_EQ(EffectIdOfPreset(3, 7), 301);
}
