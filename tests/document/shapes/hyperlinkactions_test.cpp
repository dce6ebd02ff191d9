// Hyperlink actions and sounds: kinds, equality across classes, copies.
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct ActionCase
{
    const char* name;
    int kind;
    int mediaKind; // -1 for actions that are no media action
    std::function<std::unique_ptr<IZorHyperlinkAction>()> make;
};

CZorSlidePage* const kSlideA = reinterpret_cast<CZorSlidePage*>(0x1000);
CZorSlidePage* const kSlideB = reinterpret_cast<CZorSlidePage*>(0x2000);

std::unique_ptr<IZorHyperlinkAction> Wav(const char16_t* name, int32_t builtIn)
{
    auto action = std::make_unique<CZorHyperlinkWavAudioFileAction>(
        std::make_unique<HyperlinkSound>(CQelStringW(), CQelStringW(name), 1u));
    action->name = name;
    action->builtIn = builtIn;
    return action;
}

std::vector<ActionCase> Cases()
{
    return {
        {"none", 0, -1, [] { return std::make_unique<CZorHyperlinkNoAction>(); }},
        {"show jump", 1, -1, [] { return std::make_unique<CZorHyperlinkRuzuJumpAction>(3); }},
        {"slide jump", 2, -1, [] { return std::make_unique<CZorHyperlinkSlideJumpAction>(kSlideA); }},
        {"custom show", 3, -1, [] { return std::make_unique<CZorHyperlinkCustomRuzuAction>(2, 1); }},
        {"presentation", 4, -1,
         [] { return std::make_unique<CZorHyperlinkPresAction>(u"C:\\deck.pptx", 4, u"Results"); }},
        {"file", 5, -1, [] { return std::make_unique<CZorHyperlinkFileAction>(u"C:\\notes.txt"); }},
        {"program", 6, -1, [] { return std::make_unique<CZorHyperlinkProgramAction>(u"C:\\notes.txt"); }},
        {"target", 7, -1, [] { return std::make_unique<CZorHyperlinkTargetAction>(u"C:\\notes.txt"); }},
        {"media file", 10, 0, [] { return std::make_unique<CZorHyperlinkMediaFileAction>(u"clip.avi"); }},
        {"audio file", 10, 3, [] { return std::make_unique<CZorHyperlinkAudioFileAction>(u"clip.avi"); }},
        {"movie", 10, 4, [] { return std::make_unique<CZorHyperlinkVideoFileAction>(u"clip.avi", 4); }},
        {"flash movie", 10, 6, [] { return std::make_unique<CZorHyperlinkVideoFileAction>(u"clip.avi", 6); }},
        {"QuickTime", 10, 5, [] { return std::make_unique<CZorHyperlinkQuickTimeFileAction>(u"clip.avi"); }},
        {"WAV sound", 10, 2, [] { return Wav(u"chime", 1); }},
    };
}

} // namespace

TEST(HyperlinkActions, KindsCopiesAndEqualityAcrossClasses)
{
    const std::vector<ActionCase> cases = Cases();
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<IZorHyperlinkAction> action = c.make();
        EXPECT_EQ(action->GetKind(), c.kind);
        const auto* media = dynamic_cast<const IZorHyperlinkMediaAction*>(action.get());
        EXPECT_EQ(media ? media->GetMediaKind() : -1, c.mediaKind);
        // A copy is of the same class and equal; so is a second one made alike.
        const std::unique_ptr<IZorHyperlinkAction> copy = action->Clone();
        const IZorHyperlinkAction& copied = *copy;
        const IZorHyperlinkAction& original = *action;
        EXPECT_EQ(typeid(copied), typeid(original));
        EXPECT_TRUE(copy->IsEqual(*action));
        EXPECT_TRUE(c.make()->IsEqual(*action));
        // No action of another class is equal, whatever it holds (a file, a
        // program and a target of the same text; a movie and a Flash movie
        // are one class and equal by path).
        for (const ActionCase& other : cases) {
            if (&other == &c) continue;
            const std::unique_ptr<IZorHyperlinkAction> made = other.make();
            const IZorHyperlinkAction& madeAction = *made;
            const bool sameClass = typeid(madeAction) == typeid(original);
            EXPECT_EQ(other.make()->IsEqual(*action), sameClass) << other.name;
        }
    }
}

TEST(HyperlinkActions, ValuesDecideEquality)
{
    EXPECT_FALSE(CZorHyperlinkSlideJumpAction(kSlideA).IsEqual(CZorHyperlinkSlideJumpAction(kSlideB)));
    EXPECT_FALSE(CZorHyperlinkCustomRuzuAction(2, 1).IsEqual(CZorHyperlinkCustomRuzuAction(2, 0)));
    EXPECT_FALSE(CZorHyperlinkPresAction(u"a", 1, u"T").IsEqual(CZorHyperlinkPresAction(u"a", 1, u"t")));
    // Texts compare exactly: no case folding.
    EXPECT_FALSE(CZorHyperlinkTargetAction(u"http://a/B").IsEqual(CZorHyperlinkTargetAction(u"http://a/b")));
    // Media actions compare their paths only.
    CZorHyperlinkVideoFileAction cached(7, 4);
    EXPECT_FALSE(cached.IsEqual(CZorHyperlinkVideoFileAction(u"x.avi", 4)));
    EXPECT_TRUE(cached.IsEqual(CZorHyperlinkVideoFileAction(8, 4)));
    // WAV actions: the sounds, names and flags.
    EXPECT_FALSE(Wav(u"chime", 1)->IsEqual(*Wav(u"chime", 0)));
    EXPECT_FALSE(Wav(u"chime", 1)->IsEqual(*Wav(u"bell", 1)));
}

TEST(HyperlinkActions, SoundsAreSharedByCopies)
{
    // Two gallery sounds of the same name and flag are equal; their cache ids are 0.
    const HyperlinkSound gallery(CQelStringW(), CQelStringW(u"applause"), 1u);
    const HyperlinkSound again(CQelStringW(), CQelStringW(u"applause"), 1u);
    EXPECT_TRUE(IsEqualSound(&gallery, &again));
    EXPECT_FALSE(IsEqualSound(&gallery, nullptr));
    EXPECT_TRUE(IsEqualSound(nullptr, nullptr));
    const HyperlinkSound cached(5, CQelStringW(u"applause"), 0u);
    EXPECT_FALSE(IsEqualSound(&gallery, &cached));

    // A copy of a WAV action shares the one sound record.
    auto action = std::make_unique<CZorHyperlinkWavAudioFileAction>(std::make_unique<HyperlinkSound>(cached));
    EXPECT_EQ(action->sound.GetRefCount(), 1);
    std::unique_ptr<IZorHyperlinkAction> copy = action->Clone();
    EXPECT_EQ(static_cast<CZorHyperlinkWavAudioFileAction&>(*copy).sound.Get(), action->sound.Get());
    EXPECT_EQ(action->sound.GetRefCount(), 2);
    copy.reset();
    EXPECT_EQ(action->sound.GetRefCount(), 1);

    // A hyperlink holds its sound the same way and compares it by value.
    HyperlinkInfo a, b;
    a.SetSound(std::make_unique<HyperlinkSound>(gallery));
    EXPECT_FALSE(a == b);
    b.SetSound(std::make_unique<HyperlinkSound>(again));
    EXPECT_TRUE(a == b);
    const std::unique_ptr<HyperlinkInfo> c = a.Clone();
    EXPECT_EQ(c->GetSound(), a.GetSound());
    a.SetSound(nullptr);
    EXPECT_FALSE(a.GetSound());
    EXPECT_TRUE(c->GetSound());
}
