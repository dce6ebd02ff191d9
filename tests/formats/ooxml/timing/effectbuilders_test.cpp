// The builders of generated effect trees: what a fresh record writes, the
// values a builder leaves in the record, and the effect's end condition and
// sound from the event being exported.
#include "document/pages/animationrecords.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/timing/effectbuilders.h"
#include "formats/ooxml/timing/timingexport.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "tests/formats/testelements.h"
#include "tests/support/textpatterns.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// The XML of an element without namespace declarations.
std::string BuiltXml(const OOXML::CSDObject* e)
{
    // A fragment that is serialised on its own carries the namespace declarations it needs.
    // Removing them lets the expected strings be written as they look inside a larger document.
    const std::string xml = QelTest::ReplaceAllMatches(Xml(e), " xmlns:[a-z0-9]+=\"[^\"]*\"", "");
    // Anything ahead of the first tag is dropped, so that the pieces can be joined. A text without
    // a tag comes back whole.
    const size_t start = xml.find('<');
    return start == std::string::npos ? xml : xml.substr(start);
}

// The XML of the list's children (without the list).
std::string BuiltChildren(const OOXML::CSDObject* list)
{
    // The children are joined in list order, so comparisons of the result also check the order in
    // which the builders appended.
    std::string out;
    for (const OOXML::CSDObject* child : list->GetChildList())
        out += BuiltXml(child);
    return out;
}

} // namespace

TEST(EffectBuilders, AFreshRecordWritesTheDefaultsOfEachBehaviour)
{
    // This text leaves p:cBhvr open, because some behaviours add an attribute name list before it
    // closes; the rows supply the closing tag. The id 6, duration 1 and shape 4 are what an
    // untouched record provides.
    const std::string frame =
        "<p:cBhvr><p:cTn id=\"6\" dur=\"1\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/>"
        "</p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl>";
    // This variant is closed already, and its time node has no start condition list, which is the
    // one difference from the frame above.
    const std::string noStart =
        "<p:cBhvr><p:cTn id=\"6\" dur=\"1\" fill=\"hold\"/><p:tgtEl><p:spTgt spid=\"4\"/>"
        "</p:tgtEl></p:cBhvr>";
    const struct
    {
        const char* name;
        // The builders in the table share this signature, which is why one loop can run them. They
        // append to the given list, may change the record, and return the new element.
        OOXML::CSDObject* (*build)(OOXML::CSDObject*, CAttribute&);
        std::string xml;
    } cases[] = {
        {"set", &AddSetBehavior,
         "<p:set>" + frame +
             "<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></"
             "p:cBhvr><p:to><p:strVal "
             "val=\"visible\"/></p:to></p:set>"},
        {"anim", &AddAnimBehavior,
         "<p:anim calcmode=\"lin\" valueType=\"num\">" + frame +
             "<p:attrNameLst><p:attrName/></p:attrNameLst></p:cBhvr></p:anim>"},
        {"effect", &AddAnimEffectBehavior,
         "<p:animEffect transition=\"in\" filter=\"\">" + frame + "</p:cBhvr></p:animEffect>"},
        {"effect without start", &AddAnimEffectBehaviorNoStart,
         "<p:animEffect transition=\"in\" filter=\"\">" + noStart + "</p:animEffect>"},
        {"scale", &AddAnimScaleBehavior,
         "<p:animScale>" + frame + "</p:cBhvr><p:to x=\"0\" y=\"0\"/></p:animScale>"},
        {"command", &AddCmdBehavior,
         "<p:cmd type=\"call\" cmd=\"playFrom(0.0)\">" + frame + "</p:cBhvr></p:cmd>"},
        {"colour", &AddAnimClrBehavior,
         "<p:animClr clrSpc=\"rgb\">" + frame +
             "<p:attrNameLst><p:attrName/></p:attrNameLst></p:cBhvr><p:to><a:schemeClr "
             "val=\"accent2\"/></p:to>"
             "</p:animClr>"},
        {"rotation", &AddAnimRotBehavior,
         "<p:animRot by=\"0\">" + frame +
             "<p:attrNameLst><p:attrName/></p:attrNameLst></p:cBhvr></p:animRot>"},
    };
    for (const auto& c : cases) {
        // List and record are made anew for each row, because a builder can leave values in the
        // record that would show up in the next row's output.
        ElementPtr list = Make(El::p_childTnLst);
        CAttribute record;
        // Scheme colour 5 is expected as accent2 in the colour row. The other rows get the same
        // record, and their expected text shows no trace of it.
        record.clrToSchemeColor = 5;
        ASSERT_TRUE(c.build(list.get(), record)) << c.name;
        EXPECT_TRUE(SameXml(BuiltChildren(list.get()), c.xml)) << c.name;
    }
    // The set names the visibility in the record from then on.
    ElementPtr list = Make(El::p_childTnLst);
    CAttribute record;
    // The record starts without an attribute name, and the builder fills in style.visibility. A
    // later builder using the same record therefore sees that name, and lastAttrNameList refers to
    // the list just made.
    AddSetBehavior(list.get(), record);
    ASSERT_TRUE(record.attrName);
    EXPECT_EQ(std::u16string(record.attrName), u"style.visibility");
    EXPECT_TRUE(record.lastAttrNameList);
}

TEST(EffectBuilders, RecordValuesAndKeysGoIntoTheirElements)
{
    ElementPtr list = Make(El::p_childTnLst);
    CAttribute record;
    record.by = u"0.5";
    record.dur.SetunsignedInt(500);
    record.attrName = u"ppt_w";
    AddAnimBehavior(list.get(), record);
    // Two keys, a third added to the latest list; a colour key as given.
    record.by = nullptr;
    // The kind decides which value field is used: 0 writes key1Float as p:fltVal, 1 writes the
    // string as p:strVal, and 2 writes a colour as p:clrVal.
    record.key1Kind = 0;
    record.key1Time = 0;
    record.key1Float = 0.25f;
    record.key1Formula = u"#ppt_w*2";
    record.key2Kind = 1;
    record.key2Time = 100000;
    record.key2String = u"#ppt_w";
    AddAnimKeyBehavior(list.get(), record);
    record.key2Kind = 2;
    record.key2Time = 50000;
    // The builder above left its key list in lastTavList, so the third key lands in the same
    // p:tavLst. The 2 selects the second key's fields, here time 50000. Keys are appended and not
    // sorted, which is why 50000 comes after 100000 in the expected text.
    AddAnimColorKey(record.lastTavList, 2, record, 0x00FF00);
    // A colour set, an iteration in milliseconds.
    record.setValueKind = 2;
    // The value 255 comes out as FF0000, so red sits in the lowest byte of the number. The 00FF00
    // used for the key above would read the same in either byte order and could not show this.
    AddSetBehaviorColor(list.get(), record, 255);
    const std::string xml = BuiltChildren(list.get());
    EXPECT_NE(xml.find("<p:anim by=\"0.5\" calcmode=\"lin\" valueType=\"num\">"), std::string::npos) << xml;
    // A position of 0 means that the complete first element stands at the very start of the list,
    // whereas the check before it only asks whether the opening tag occurs.
    EXPECT_EQ(xml.find("<p:anim by=\"0.5\" calcmode=\"lin\" valueType=\"num\"><p:cBhvr><p:cTn id=\"6\" "
                       "dur=\"500\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst></p:cTn>"
                       "<p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl><p:attrNameLst><p:attrName>ppt_w</p:attrName>"
                       "</p:attrNameLst></p:cBhvr></p:anim>"),
              0u)
        << xml;
    EXPECT_NE(xml.find("<p:tavLst><p:tav tm=\"0\" fmla=\"#ppt_w*2\"><p:val><p:fltVal val=\"0.25\"/></p:val>"
                       "</p:tav><p:tav tm=\"100000\"><p:val><p:strVal val=\"#ppt_w\"/></p:val></p:tav><p:tav "
                       "tm=\"50000\"><p:val><p:clrVal><a:srgbClr val=\"00FF00\"/></p:clrVal></p:val></p:tav>"
                       "</p:tavLst>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<p:to><p:clrVal><a:srgbClr val=\"FF0000\"/></p:clrVal></p:to>"), std::string::npos)
        << xml;

    ElementPtr node = Make(El::p_cTn);
    CAttribute iterate;
    // An untouched record iterates by letter with a percentage, and the 50000 stands for 50
    // percent in thousandths. Setting iterateAbsolute below switches to p:tmAbs, where the
    // interval is written as plain milliseconds.
    WriteIterate(node.get(), iterate);
    EXPECT_TRUE(SameXml(BuiltXml(node.get()),
                        "<p:cTn><p:iterate type=\"lt\"><p:tmPct val=\"50000\"/></p:iterate></p:cTn>"));
    ElementPtr absolute = Make(El::p_cTn);
    iterate.iterateAbsolute = true;
    iterate.iterateInterval = 40;
    WriteIterate(absolute.get(), iterate);
    EXPECT_TRUE(SameXml(BuiltXml(absolute.get()),
                        "<p:cTn><p:iterate type=\"lt\"><p:tmAbs val=\"40\"/></p:iterate></p:cTn>"));

    // Media nodes: an indefinite start, then the end events; the record
    // leaves with the last end event and delay 0.
    ElementPtr media = Make(El::p_childTnLst);
    CAttribute node7;
    node7.nodeId = 7;
    AddAudioNodeTemplate(media.get(), node7);
    EXPECT_EQ(node7.mediaEndEvent, 10);
    EXPECT_EQ(node7.delay.GetType(), 1);
    // The record goes into the second builder as the first one left it. Its end event changes from
    // 10 to 9, so code that reads mediaEndEvent gets the value of the latest node.
    AddVideoNodeTemplate(media.get(), node7);
    EXPECT_EQ(node7.mediaEndEvent, 9);
    const std::string nodes = BuiltChildren(media.get());
    EXPECT_NE(
        nodes.find("<p:audio><p:cMediaNode><p:cTn id=\"7\" fill=\"hold\" display=\"0\"><p:stCondLst><p:cond "
                   "delay=\"indefinite\"/></p:stCondLst><p:endCondLst><p:cond evt=\"onNext\" delay=\"0\">"),
        std::string::npos)
        << nodes;
    // The stop event for audio belongs to the audio node alone. It has to appear before the video
    // node, and the search that begins at the video node must find no other.
    EXPECT_LT(nodes.find("evt=\"onStopAudio\""), nodes.find("<p:video>")) << nodes;
    EXPECT_EQ(nodes.find("evt=\"onStopAudio\"", nodes.find("<p:video>")), std::string::npos) << nodes;
}

TEST(EffectBuilders, TheEventGivesTheEndConditionAndTheSoundPlaceholder)
{
    CSlidePart part;
    Stsa::AnimationEvent event;
    // The builders take the event from the part's export information and not from an argument. The
    // pointer is set once, and the loop then changes the event in place for each row.
    TimingExportInfo(&part)->currentEvent = &event;
    const struct
    {
        // With duration mode 1, repeat mode 1 adds an end condition on the next click of the slide
        // and repeat mode 2 adds none. Sound kind 0 writes no sound, 1 a command that stops the
        // audio, and 3 an audio node. In both sound rows the value 5 refers to the effect's own
        // time node, which WriteEffectPreset numbers 5.
        int durationMode, repeatMode, soundKind;
        const char* xml;
    } cases[] = {
        {1, 1, 0,
         "<p:cTn><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:endCondLst><p:cond evt=\"onNext\" "
         "delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:endCondLst></p:cTn>"},
        {1, 2, 0, "<p:cTn><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst></p:cTn>"},
        {0, 0, 1,
         "<p:cTn><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:subTnLst><p:cmd type=\"evt\" "
         "cmd=\"onstopaudio\"><p:cBhvr><p:cTn display=\"0\" masterRel=\"sameClick\"><p:stCondLst><p:cond "
         "evt=\"begin\" delay=\"0\"><p:tn val=\"5\"/></p:cond></p:stCondLst></p:cTn><p:tgtEl><p:sldTgt/>"
         "</p:tgtEl></p:cBhvr></p:cmd></p:subTnLst></p:cTn>"},
        // A sound: its target is left for the export, which writes the
        // event's sound into the package once.
        {0, 0, 3,
         "<p:cTn><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:subTnLst><p:audio><p:cMediaNode><p:cTn "
         "display=\"0\" masterRel=\"sameClick\"><p:stCondLst><p:cond evt=\"onBegin\" delay=\"0\"><p:tn "
         "val=\"5\"/></p:cond></p:stCondLst><p:endCondLst><p:cond evt=\"onStopAudio\" delay=\"0\"><p:tgtEl>"
         "<p:sldTgt/></p:tgtEl></p:cond></p:endCondLst></p:cTn><p:tgtEl><p:sndTgt/></p:tgtEl></p:cMediaNode>"
         "</p:audio></p:subTnLst></p:cTn>"},
    };
    for (const auto& c : cases) {
        event.property.durationMode = c.durationMode;
        event.repeatMode = c.repeatMode;
        event.soundKind = c.soundKind;
        ElementPtr node = Make(El::p_cTn);
        CAttribute record;
        // The conditions are written before the sound because the start and end lists must precede
        // p:subTnLst in a time node. Swapping the two calls would change the order of the
        // children.
        WriteEffectConditions(node.get(), &part, record);
        AddEffectSound(node.get(), &part);
        EXPECT_TRUE(SameXml(BuiltXml(node.get()), c.xml)) << c.xml;
    }
    // The effect's node of a generated tree.
    ElementPtr node = Make(El::p_cTn);
    CAttribute record;
    // The flag has to be set together with the value. The expected text has decel but no accel,
    // which was not set on the record.
    record.hasDecel = true;
    record.decel = 100000;
    // The arguments are the preset number, its class and its subtype: 2 goes to presetID, class 0
    // is written as entr, and 8 goes to presetSubtype. The id, group and node type come from the
    // fresh record.
    WriteEffectPreset(node.get(), record, 2, 0, 8);
    EXPECT_TRUE(SameXml(BuiltXml(node.get()),
                        "<p:cTn id=\"5\" presetID=\"2\" presetClass=\"entr\" presetSubtype=\"8\" "
                        "decel=\"100000\" fill=\"hold\" grpId=\"0\" nodeType=\"clickEffect\"/>"));
}
