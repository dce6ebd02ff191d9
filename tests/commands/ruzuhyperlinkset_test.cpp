/*
 * Checks how a parameter set describing a clicked hyperlink is turned back into a link object.
 * LinkSet writes the kind and two flags, Nested hangs the action's own set below them, and
 * ReadHyperlinkFromParameterSet reads the whole tree. The tests then inspect the action, flags and
 * sound that come back. Nested values have to be written before that read. A null result means the
 * link has nothing to do, so the pointer is asserted before anything is read through it.
 */
#include "commands/ruzuhyperlinkset.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "foundation/params/qelparameterset.h"

#include <gtest/gtest.h>

namespace RuzuHyperlinkSetTest {

// A hyperlink set as a clicked shape sends it: kind, flags, and one nested
// set of the action under its item.
struct LinkSet
{
    // All three items are written even when they are 0, so LinkSet(0) differs from a set with no
    // items at all. The kind is a 32-bit item, both flags are 8-bit ones.
    explicit LinkSet(LONG kind, LONG highlight = 0, LONG endSound = 0)
    {
        set.Attach(CreateParameterSet(12417));
        ParamSetInt(set, ZorHyperlinkSetKey::ActionKind, kind, PARAM_UINT32);
        ParamSetInt(set, ZorHyperlinkSetKey::HighlightClick, highlight, PARAM_UINT8);
        ParamSetInt(set, ZorHyperlinkSetKey::EndSound, endSound, PARAM_UINT8);
    }
    // Callers fill the returned set after it has been attached, which works only because the
    // handle and the outer set refer to the same nested data. A failed creation is reported with
    // EXPECT_TRUE, since the ASSERT macros need a function that returns void.
    CQelParameterSet Nested(DWORD item, DWORD id)
    {
        CQelParameterSet sub;
        EXPECT_TRUE(ParamCreateSubSet(set, item, id, sub));
        return sub;
    }
    CQelParameterSet set;
};

TEST(RuzuHyperlinkSet, KeepsOnlyLinksThatDoSomething)
{
    CQelParameterSet empty;
    empty.Attach(CreateParameterSet(12417));
    EXPECT_EQ(nullptr, ReadHyperlinkFromParameterSet(empty));
    EXPECT_EQ(nullptr, ReadHyperlinkFromParameterSet(LinkSet(0).set));
    // Highlight only: kept, without an action.
    auto highlight = ReadHyperlinkFromParameterSet(LinkSet(0, 1).set);
    ASSERT_NE(nullptr, highlight);
    EXPECT_EQ(1, highlight->highlightClick);
    EXPECT_EQ(nullptr, highlight->GetAction());
    auto stop = ReadHyperlinkFromParameterSet(LinkSet(0, 0, 1).set);
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ(1, stop->endSound);
    // Another presentation has nothing to run in the show; a kind without
    // its nested set neither.
    LinkSet other(4);
    // The nested set has its path here, so the null result comes from kind 4 itself and not from a
    // lacking target.
    ParamSetString(other.Nested(ZorHyperlinkSetKey::FileSet, 12418), ZorHyperlinkActionKey::Value,
                   u"/decks/other.pptx");
    EXPECT_EQ(nullptr, ReadHyperlinkFromParameterSet(other.set));
    EXPECT_EQ(nullptr, ReadHyperlinkFromParameterSet(LinkSet(1).set));
    EXPECT_EQ(nullptr, ReadHyperlinkFromParameterSet(LinkSet(10).set));
}

TEST(RuzuHyperlinkSet, RebuildsEachActionKind)
{
    PresentationModel presentation;
    // Two slides give the valid positions 0 and 1, which the slide jumps below rely on.
    for (int i = 0; i < 2; ++i)
        presentation.GetSlides().GetItems().push_back(
            Qel::Memory::SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr)));

    LinkSet jump(1);
    ParamSetInt(jump.Nested(ZorHyperlinkSetKey::JumpSet, 12420), ZorHyperlinkActionKey::Value, 2,
                PARAM_UINT32);
    auto link = ReadHyperlinkFromParameterSet(jump.set);
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(2, static_cast<CZorHyperlinkRuzuJumpAction*>(link->GetAction())->jumpType);

    // The index counts from 0: 1 picks the second slide, while 5 lies past the end. An index out
    // of range still yields a slide action, but its slide pointer is null, so users of the action
    // have to check it.
    for (const LONG index : {1, 5}) {
        LinkSet slide(2);
        ParamSetInt(slide.Nested(ZorHyperlinkSetKey::SlideSet, 12419), ZorHyperlinkActionKey::Value, index,
                    PARAM_UINT32);
        link = ReadHyperlinkFromParameterSet(slide.set, &presentation);
        ASSERT_NE(nullptr, link);
        auto* action = dynamic_cast<CZorHyperlinkSlideJumpAction*>(link->GetAction());
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(index == 1 ? presentation.GetSlides().GetAt(1).Get() : nullptr, action->slide);
    }

    LinkSet custom(3);
    CQelParameterSet customSet = custom.Nested(ZorHyperlinkSetKey::CustomRuzuSet, 12421);
    ParamSetInt(customSet, ZorHyperlinkActionKey::Value, 7, PARAM_UINT32);
    // The set holds 1 here, yet the rebuilt action is expected to have returnFlag 0: this value is
    // not carried over, while the id 7 is.
    ParamSetInt(customSet, ZorHyperlinkActionKey::CustomRuzuReturn, 1, PARAM_UINT8);
    link = ReadHyperlinkFromParameterSet(custom.set);
    ASSERT_NE(nullptr, link);
    const auto* show = dynamic_cast<CZorHyperlinkCustomRuzuAction*>(link->GetAction());
    ASSERT_NE(nullptr, show);
    EXPECT_EQ(7, show->customRuzuId);
    EXPECT_EQ(0, show->returnFlag);

    // Where the text sits depends on the kind: 5 and 6 keep it under Value, while 7 keeps it under
    // Target and has an 8-bit number under Value.
    const struct
    {
        LONG kind;
        DWORD item, id, textItem;
        const char16_t* text;
    } targets[] = {
        {5, ZorHyperlinkSetKey::FileSet, 12418, ZorHyperlinkActionKey::Value, u"notes.txt"},
        {6, ZorHyperlinkSetKey::ProgramSet, 12423, ZorHyperlinkActionKey::Value, u"/usr/bin/tool"},
        {7, ZorHyperlinkSetKey::TargetSet, 12422, ZorHyperlinkActionKey::Target,
         u"MAILTO:someone@example.org"},
        {7, ZorHyperlinkSetKey::TargetSet, 12422, ZorHyperlinkActionKey::Target, u"https://example.org/page"},
    };
    for (const auto& t : targets) {
        LinkSet target(t.kind);
        CQelParameterSet sub = target.Nested(t.item, t.id);
        ParamSetString(sub, t.textItem, t.text);
        if (t.kind == 7) ParamSetInt(sub, ZorHyperlinkActionKey::Value, 1, PARAM_UINT8);
        link = ReadHyperlinkFromParameterSet(target.set);
        ASSERT_NE(nullptr, link) << t.kind;
        // The kind is asserted first because the static_cast below is not checked at run time.
        // Reading target through it is valid only while the actions for kinds 5 and 6 also derive
        // from CZorHyperlinkTargetAction.
        ASSERT_EQ(t.kind, link->GetAction()->GetKind());
        EXPECT_EQ(CQelStringW(t.text), static_cast<CZorHyperlinkTargetAction*>(link->GetAction())->target);
    }
}

TEST(RuzuHyperlinkSet, MediaFilesEmbeddedOrLinkedAndSounds)
{
    // Stored decides which field is filled. For {4, 1} the file set gets cache id 42 and no path,
    // so the action must have cacheId 42 and an empty path; for {4, 0} it gets only the path, and
    // cacheId must be 0.
    const struct
    {
        LONG mediaKind;
        LONG stored;
    } cases[] = {{3, 0}, {4, 1}, {4, 0}, {5, 0}, {6, 1}};
    for (const auto& c : cases) {
        LinkSet media(10);
        CQelParameterSet mediaSet = media.Nested(ZorHyperlinkSetKey::MediaSet, 12424);
        ParamSetInt(mediaSet, ZorHyperlinkActionKey::Value, c.mediaKind, PARAM_UINT8);
        CQelParameterSet file;
        ASSERT_TRUE(ParamCreateSubSet(mediaSet, ZorHyperlinkActionKey::MediaInner, 12425, file));
        ParamSetInt(file, ZorHyperlinkMediaFileKey::Stored, c.stored, PARAM_UINT8);
        if (c.stored)
            ParamSetInt(file, ZorHyperlinkMediaFileKey::CacheId, 42, PARAM_UINT32);
        else
            ParamSetString(file, ZorHyperlinkMediaFileKey::Path, u"/media/clip.avi");
        auto link = ReadHyperlinkFromParameterSet(media.set);
        ASSERT_NE(nullptr, link);
        const auto* action = dynamic_cast<CZorHyperlinkMediaFileAction*>(link->GetAction());
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(c.mediaKind, action->GetMediaKind());
        EXPECT_EQ(c.stored, action->stored);
        EXPECT_EQ(c.stored ? 42 : 0, action->cacheId);
        EXPECT_EQ(c.stored ? CQelStringW() : CQelStringW(u"/media/clip.avi"), action->path);
    }
    // An embedded WAV: its set under 0x7001 of the media set, its sound
    // under 0x7002 of that.
    LinkSet wav(10);
    CQelParameterSet mediaSet = wav.Nested(ZorHyperlinkSetKey::MediaSet, 12424);
    ParamSetInt(mediaSet, ZorHyperlinkActionKey::Value, 2, PARAM_UINT8);
    CQelParameterSet wavSet, soundSet;
    // Media kind 2 puts a set with id 12426 under MediaInner, where the cases above put 12425
    // under the same item, so the inner layout goes with the media kind.
    ASSERT_TRUE(ParamCreateSubSet(mediaSet, ZorHyperlinkActionKey::MediaInner, 12426, wavSet));
    ParamSetString(wavSet, ZorHyperlinkWavKey::Name, u"chime.wav");
    ParamSetInt(wavSet, ZorHyperlinkWavKey::BuiltIn, 1, PARAM_UINT8);
    ASSERT_TRUE(ParamCreateSubSet(wavSet, ZorHyperlinkWavKey::SoundSet, 12427, soundSet));
    ParamSetString(soundSet, ZorHyperlinkSoundKey::Name, u"chime.wav");
    ParamSetInt(soundSet, ZorHyperlinkSoundKey::CacheId, 9, PARAM_UINT32);
    ParamSetInt(soundSet, ZorHyperlinkSoundKey::Stored, 1, PARAM_UINT8);
    auto link = ReadHyperlinkFromParameterSet(wav.set);
    ASSERT_NE(nullptr, link);
    const auto* action = dynamic_cast<CZorHyperlinkWavAudioFileAction*>(link->GetAction());
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(CQelStringW(u"chime.wav"), action->name);
    ASSERT_NE(nullptr, action->sound.Get());
    EXPECT_EQ(1, action->sound->kind);
    EXPECT_EQ(9, action->sound->cacheId);

    // The link's own sound, linked: its path, no cache id.
    LinkSet withSound(0);
    // Kind and flags are all 0, which gave null for LinkSet(0) in the first test, so here the
    // nested sound alone keeps the link.
    CQelParameterSet sound = withSound.Nested(ZorHyperlinkSetKey::SoundSet, 12427);
    ParamSetString(sound, ZorHyperlinkSoundKey::Path, u"/sounds/bell.wav");
    ParamSetString(sound, ZorHyperlinkSoundKey::Name, u"bell.wav");
    ParamSetInt(sound, ZorHyperlinkSoundKey::Gallery, 0, PARAM_UINT8);
    ParamSetInt(sound, ZorHyperlinkSoundKey::Stored, 0, PARAM_UINT8);
    link = ReadHyperlinkFromParameterSet(withSound.set);
    ASSERT_NE(nullptr, link);
    ASSERT_NE(nullptr, link->GetSound());
    EXPECT_EQ(0, link->GetSound()->kind);
    EXPECT_EQ(CQelStringW(u"/sounds/bell.wav"), link->GetSound()->path);
    EXPECT_EQ(0, link->GetSound()->cacheId);
}

} // namespace RuzuHyperlinkSetTest
