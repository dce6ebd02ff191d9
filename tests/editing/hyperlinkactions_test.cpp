/*
 * Checks value equality and cloning of hyperlink actions through their common interface. The first
 * test compares pairs of actions from a table, and the second clones actions and compares each
 * copy with its source. The last step repeats the cross-class comparison one level up, on
 * HyperlinkInfo objects that hold the actions.
 */
#include "editing/hyperlink/hyperlinkactions.h"

#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;

CQelStringW Text(const char16_t* text)
{
    return CQelStringW(text);
}

TEST(HyperlinkActions, EqualityComparesTheFieldsOfOneClassAndNeverAnotherClass)
{
    const CZorHyperlinkNoAction none;
    const CZorHyperlinkSlideJumpAction slide3(3);
    const CZorHyperlinkTargetAction url(Text(u"https://example.org/A"));
    const CZorHyperlinkFileAction file(Text(u"https://example.org/A"));
    const CZorHyperlinkMediaFileAction media(Text(u"clip.mp3"));
    auto sound =
        SharePtr<HyperlinkSound>::Adopt(std::make_unique<HyperlinkSound>(Text(u"a.wav"), Text(u"A"), 0));
    const CZorHyperlinkWavAudioFileAction wav(sound, Text(u"A"), 1);
    // The members are references, so a row compares the original objects with their real classes,
    // and those objects must outlive the table.
    struct Case
    {
        const IZorHyperlinkAction& a;
        const IZorHyperlinkAction& b;
        bool equal;
    };
    const CZorHyperlinkNoAction none2;
    const CZorHyperlinkSlideJumpAction slide4(4), slide3b(3);
    const CZorHyperlinkTargetAction urlCase(Text(u"https://example.org/a"));
    const CZorHyperlinkMediaFileAction byNumber(1, Text(u"clip.mp3"), 9);
    const CZorHyperlinkVideoFileAction video4(Text(u"clip.mp3"), 4), video7(Text(u"clip.mp3"), 7);
    // These two differ only in the case of one letter, Intro against intro, so the row fails if
    // that last text is ignored or compared without case.
    const CZorHyperlinkPresAction pres(Text(u"b.pptx"), 2, Text(u"Intro")),
        presOther(Text(u"b.pptx"), 2, Text(u"intro"));
    const CZorHyperlinkCustomRuzuAction custom(1, 0), customReturn(1, 1);
    const Case cases[] = {
        {none, none2, true},      {slide3, slide3b, true},
        {slide3, slide4, false},  {url, urlCase, false}, // letter case counts
        {url, file, false},                              // same text, another class
        {media, byNumber, true},                         // the path decides
        {video4, video7, true},                          // the media kind does not
        {pres, presOther, false}, {custom, customReturn, false},
        {wav, media, false}, // both media actions, another class
        {slide3, url, false},
    };
    // Each pair is compared in both directions because IsEqual is called on one side's class, and
    // a one-sided class check could pass in one order only. The kinds are printed to help find the
    // failing row.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.a.GetKind() << " vs " << c.b.GetKind();
        EXPECT_EQ(c.b.IsEqual(c.a), c.equal) << c.b.GetKind() << " vs " << c.a.GetKind();
    }
}

TEST(HyperlinkActions, ClonesKeepTheirValuesAndShareTheSound)
{
    auto sound =
        SharePtr<HyperlinkSound>::Adopt(std::make_unique<HyperlinkSound>(Text(u"a.wav"), Text(u"A"), 0));
    const CZorHyperlinkWavAudioFileAction wav(sound, Text(u"A"), 1);
    // Read after wav is built, so references already held are in the baseline and the clone must
    // add exactly one. A deep copy of the sound would leave the count unchanged.
    const LONG before = sound.GetRefCount();
    std::unique_ptr<IZorHyperlinkAction> wavClone = wav.Clone();
    EXPECT_EQ(sound.GetRefCount(), before + 1);
    EXPECT_TRUE(wavClone->IsEqual(wav));

    // Audio and QuickTime actions clone as plain media actions; video keeps its kind.
    const CZorHyperlinkAudioFileAction audio(Text(u"b.mp3"));
    std::unique_ptr<IZorHyperlinkAction> audioClone = audio.Clone();
    EXPECT_EQ(static_cast<IZorHyperlinkMediaAction&>(*audioClone).GetMediaKind(), kHyperlinkMediaPlain);
    EXPECT_TRUE(audioClone->IsEqual(audio));
    const CZorHyperlinkVideoFileAction video(12, kHyperlinkMediaLinked);
    std::unique_ptr<IZorHyperlinkAction> videoClone = video.Clone();
    // The reference cast throws std::bad_cast if the clone is not a video action, so it also
    // checks the class.
    const auto& copy = dynamic_cast<const CZorHyperlinkVideoFileAction&>(*videoClone);
    EXPECT_EQ(copy.GetMediaKind(), kHyperlinkMediaLinked);
    EXPECT_EQ(copy.GetMediaNumber(), 12);
    // The value 1 is not among the constructor arguments above, which are 12 and the linked kind.
    EXPECT_EQ(copy.GetSource(), 1);

    const CZorHyperlinkProgramAction program(Text(u"/usr/bin/tool"));
    std::unique_ptr<IZorHyperlinkAction> programClone = program.Clone();
    EXPECT_EQ(programClone->GetKind(), kHyperlinkProgram);
    EXPECT_TRUE(programClone->IsEqual(program));

    // Links holding actions of different classes compare unequal, not fail.
    HyperlinkInfo a, b;
    a.SetAction(wav.Clone());
    // Uses the same a.wav text as the sound behind wav, so a comparison by path alone would
    // wrongly match.
    b.SetAction(std::make_unique<CZorHyperlinkMediaFileAction>(Text(u"a.wav")));
    EXPECT_FALSE(a == b);
}

} // namespace
