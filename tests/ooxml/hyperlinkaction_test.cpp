/*
 * Checks that hyperlink action strings and the object holding them agree in both directions. The
 * first test gives literal strings to the constructor and compares the getters with a table row.
 * The second calls setters on one reused object, takes the text from Getaction and builds a fresh
 * object from it, so type and parameters have to survive the trip through text.
 */
#include "ooxml/hyperlinkaction.h"

#include <gtest/gtest.h>

#include <string>

using namespace OOXML;

namespace {

std::u16string Text(const CQelStringW& s)
{
    // The explicit length keeps any embedded zero character, at which a bare pointer would end the
    // copy.
    return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

} // namespace

TEST(HyperlinkActionText, ParsesTheActionsOfFiles)
{
    // A parameter that is absent or unreadable keeps its default while the type still stands:
    // jump=sideways gives a show jump with jump -1, and id=x gives a custom show with id 0. Text
    // without the ppaction scheme is None, but an unrecognised ppaction verb is Unknown. The slide
    // title runs to the end of the text, so its own & and = do not split it.
    const struct
    {
        const char16_t* text;
        int type, jump, id;
        bool ret;
        int slideIndex;
        std::u16string_view title;
    } cases[] = {
        {u"", HyperlinkActionNone, -1, 0, false, 0, u""},
        {u"https://example.org/", HyperlinkActionNone, -1, 0, false, 0, u""},
        {u"ppaction://hlinkshowjump?jump=nextslide", HyperlinkActionShowJump, RuzuJumpNextSlide, 0, false, 0,
         u""},
        {u"PPACTION://HlinkShowJump?Jump=EndShow", HyperlinkActionShowJump, RuzuJumpEndShow, 0, false, 0,
         u""},
        {u"ppaction://hlinkshowjump?jump=sideways", HyperlinkActionShowJump, -1, 0, false, 0, u""},
        {u"ppaction://hlinksldjump", HyperlinkActionSlideJump, -1, 0, false, 0, u""},
        {u"ppaction://customshow?id=7&return=true", HyperlinkActionCustomShow, -1, 7, true, 0, u""},
        {u"ppaction://customshow?id=x&return=false", HyperlinkActionCustomShow, -1, 0, false, 0, u""},
        {u"ppaction://hlinkpres?slideindex=3&slidetitle=Q&A = results", HyperlinkActionPresentation, -1, 0,
         false, 3, u"Q&A = results"},
        {u"ppaction://hlinkfile", HyperlinkActionFile, -1, 0, false, 0, u""},
        {u"ppaction://program", HyperlinkActionProgram, -1, 0, false, 0, u""},
        {u"ppaction://macro?name=Main", HyperlinkActionMacro, -1, 0, false, 0, u""},
        {u"ppaction://ole?verb=0", HyperlinkActionOle, -1, 0, false, 0, u""},
        {u"ppaction://somethingnew", HyperlinkActionUnknown, -1, 0, false, 0, u""},
        {u"ppaction://media", HyperlinkActionMedia, -1, 0, false, 0, u""},
        {u"ppaction://noaction", HyperlinkActionNoAction, -1, 0, false, 0, u""},
    };
    for (const auto& c : cases) {
        const CSDHyperlinkActionObject action(c.text);
        const std::u16string text(c.text);
        // Narrowing each unit to char works because the table texts are all ASCII.
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(action.GetHyperlinkType(), c.type);
        EXPECT_EQ(action.GetRuzuJumpType(), c.jump);
        EXPECT_EQ(action.Getid(), c.id);
        EXPECT_EQ(action.Getreturn(), c.ret);
        EXPECT_EQ(action.GetslideIndex(), c.slideIndex);
        EXPECT_EQ(Text(action.GetslideTitle()), c.title);
        // The text comes back as given, so the mixed-case row must match without being lowered.
        EXPECT_EQ(Text(action.Getaction()), text);
    }
}

TEST(HyperlinkActionText, EverySetterParsesBackToItsType)
{
    CSDHyperlinkActionObject a;
    // Relies on the jump constants being consecutive between these two.
    for (int jump = RuzuJumpNextSlide; jump <= RuzuJumpEndShow; ++jump) {
        a.SetRuzuJump(jump);
        EXPECT_EQ(CSDHyperlinkActionObject(a.Getaction().GetString()).GetRuzuJumpType(), jump);
    }
    a.SetCustomRuzu(4, true, true);
    EXPECT_EQ(Text(a.Getaction()), u"ppaction://customshow?id=4&return=true");
    CSDHyperlinkActionObject back(a.Getaction().GetString());
    EXPECT_EQ(back.GetHyperlinkType(), HyperlinkActionCustomShow);
    EXPECT_EQ(back.Getid(), 4);
    EXPECT_TRUE(back.Getreturn());

    // The object still holds the custom show, which SetPres must fully replace.
    a.SetPres(2, true, u"Costs & gains");
    back = CSDHyperlinkActionObject(a.Getaction().GetString());
    EXPECT_EQ(back.GetHyperlinkType(), HyperlinkActionPresentation);
    EXPECT_EQ(back.GetslideIndex(), 2);
    EXPECT_EQ(Text(back.GetslideTitle()), u"Costs & gains");

    const struct
    {
        void (CSDHyperlinkActionObject::*set)();
        int type;
    } plain[] = {
        {&CSDHyperlinkActionObject::SetSlideJump, HyperlinkActionSlideJump},
        {&CSDHyperlinkActionObject::SetFile, HyperlinkActionFile},
        {&CSDHyperlinkActionObject::SetProgram, HyperlinkActionProgram},
        {&CSDHyperlinkActionObject::SetMedia, HyperlinkActionMedia},
        {&CSDHyperlinkActionObject::SetWAV, HyperlinkActionNoAction},
    };
    for (const auto& p : plain) {
        (a.*p.set)();
        // Checks the setter's effect on the object itself, then on its text alone.
        EXPECT_EQ(a.GetHyperlinkType(), p.type);
        EXPECT_EQ(CSDHyperlinkActionObject(a.Getaction().GetString()).GetHyperlinkType(), p.type);
    }
}
