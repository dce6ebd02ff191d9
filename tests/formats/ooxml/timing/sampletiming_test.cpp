// Every sample deck and the full fixture deck open with the animations their
// timing trees hold: the effects of each click group in order, with their
// shapes, animations, start types, begin times and durations, and the
// groups' triggers. Slides without p:timing have no timeline. A saved
// animated deck holds its timing as read and opens with the same animations.
#include "document/pages/slidepage.h"
#include "formats/filter/filtermanager.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/presentationml/fulldeck.h"
#include "tests/formats/ooxml/timing/timingdeck.h"
#include "tests/formats/testmarker.h"
#include "tests/support/fixturedecks.h"
#include "tests/support/textpatterns.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace FormatsTest;

namespace {

// What each animated slide holds (file, slide from 1): one line per group.
const std::map<std::pair<std::string, int>, std::string> kAnimatedSlides = {
    {{"animations.pptx", 1}, "click: s2 a11 t0 b0 d500; s3 a1 t1 b500 d500"},
    {{"animations.pptx", 2}, "click: s3 a2 t0 b0 d500\nclick: s3 a2 t0 b0 d500\nclick: s3 a2 t0 b0 d500"},
    {{"animations.pptx", 3},
     "click: s3 a40 t0 b0 d2000; s4 a48 t2 b0 d2000\nclick: s3 a11 t0 b0 d500; s4 a100 t1 b500 d2000\n"
     "shape 5: s4 a52 t0 b0 d500"},
    {{"animations.pptx", 4}, "click: s3 a11 t0 b0 d500\nclick: s4 a1 t0 b0 d500"},
    {{"fixture", 3}, "click: s4 a3 t0 b0 d500"},
};

void CheckDeck(const std::string& name, const std::string& path, int& animated)
{
    CZorDocumentPtr document = OpenPresentation(path);
    ASSERT_TRUE(document) << name;
    for (UINT i = 0; i < document->GetSlideCount(); ++i) {
        CZorSlidePage* page = document->GetSlideAt(i).Get();
        ASSERT_TRUE(page);
        page->EnsureLoaded();
        const auto* timeline = dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline());
        const auto expected = kAnimatedSlides.find({name, int(i + 1)});
        EXPECT_EQ(DescribeTimeline(timeline), expected == kAnimatedSlides.end() ? "none" : expected->second)
            << name << " slide " << i + 1;
        if (expected != kAnimatedSlides.end()) ++animated;
        // The text build: one paragraph per click, with its build entry.
        if (name == "animations.pptx" && i == 1 && timeline) {
            for (int g = 0; g < timeline->GroupCount(); ++g)
                EXPECT_EQ(timeline->GroupAt(g)->FirstEvent()->property.GetParagraphIndex(), g);
            ASSERT_EQ(timeline->BuildEntryCount(), 1);
            EXPECT_EQ(timeline->BuildEntryAt(0)->shapeId, 3);
        }
        // Texts that come in by word and by letter, built as a whole.
        if (name == "animations.pptx" && i == 3 && timeline) {
            int unit = -1;
            ASSERT_EQ(timeline->GroupCount(), 2);
            EXPECT_TRUE(timeline->GroupAt(0)->FirstEvent()->property.GetTextUnit(&unit));
            EXPECT_EQ(unit, 1);
            EXPECT_TRUE(timeline->GroupAt(1)->FirstEvent()->property.GetTextUnit(&unit));
            EXPECT_EQ(unit, 2);
            ASSERT_EQ(timeline->BuildEntryCount(), 2);
            EXPECT_EQ(timeline->BuildEntryAt(1)->build, 3);
            EXPECT_EQ(timeline->BuildEntryAt(1)->animBg, 0);
        }
    }
}

} // namespace

TEST(SampleTiming, EveryDeckOpensWithTheAnimationsItsTimingHolds)
{
    TimingReaders readers;
    TestEngine engine;
    int animated = 0;
    int decks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QEL_SAMPLES_DIR)) {
        if (entry.path().extension() != ".pptx") continue;
        ++decks;
        CheckDeck(entry.path().filename().string(), entry.path().string(), animated);
    }
    EXPECT_GE(decks, 5);
    TempDir dir;
    ASSERT_TRUE(OOXMLTest::WriteZip(dir.File("fixture.pptx"), FullDeck()));
    CheckDeck("fixture", dir.File("fixture.pptx"), animated);
    EXPECT_EQ(animated, int(kAnimatedSlides.size()));
}

TEST(SampleTiming, ASavedDeckKeepsItsTimingAsReadAndOpensWithTheSameAnimations)
{
    TimingReaders readers;
    TestEngine engine;
    TempDir dir;
    const std::string original = std::string(QEL_SAMPLES_DIR) + "/animations.pptx";
    CZorDocumentPtr document = OpenPresentation(original);
    ASSERT_TRUE(document);
    std::vector<std::string> described;
    for (UINT i = 0; i < document->GetSlideCount(); ++i) {
        CZorSlidePage* page = document->GetSlideAt(i).Get();
        page->EnsureLoaded();
        described.push_back(
            DescribeTimeline(dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline())));
    }
    const std::string saved = dir.File("saved.pptx");
    {
        CZorFilterManager manager;
        TestMarker marker(document.get());
        ASSERT_EQ(manager.Export(&marker, QelUtf8ToUtf16(saved).c_str(), u"PPTX", nullptr), 1);
    }

    // The timing markup of every slide, as the file holds it (an empty
    // element written either way).
    std::vector<Entry> before, after;
    ASSERT_TRUE(OOXMLTest::ReadZip(original, before));
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, after));
    const auto timingOf = [](const std::vector<Entry>& entries, UINT slide) {
        const std::string xml = EntryData(entries, "ppt/slides/slide" + std::to_string(slide + 1) + ".xml");
        const size_t from = xml.find("<p:timing>");
        const size_t to = xml.find("</p:timing>");
        if (from == std::string::npos || to == std::string::npos) return std::string();
        return QelTest::ReplaceAllMatches(xml.substr(from, to - from), "<([a-zA-Z:]+)([^<>]*[^/<>])></\\1>",
                                          "<$1$2/>");
    };
    CZorDocumentPtr reopened = OpenPresentation(saved);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->GetSlideCount(), document->GetSlideCount());
    for (UINT i = 0; i < reopened->GetSlideCount(); ++i) {
        EXPECT_FALSE(timingOf(before, i).empty()) << "slide " << i + 1;
        EXPECT_EQ(timingOf(after, i), timingOf(before, i)) << "slide " << i + 1;
        CZorSlidePage* page = reopened->GetSlideAt(i).Get();
        page->EnsureLoaded();
        EXPECT_EQ(DescribeTimeline(dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline())),
                  described[i])
            << "slide " << i + 1;
    }
}
