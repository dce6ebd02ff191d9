// Presentations with animated slides for the timing import tests: the full
// fixture deck with its third slide replaced by a slide of the test's shapes
// and timing, opened through the filter manager with the program's readers,
// and builders of timing trees in the shape office programs write them.
#pragma once

#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/timing/timingservices.h"
#include "ooxml/sdobject.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testengine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CZorSlidePage;

namespace FormatsTest {

// The program's element readers for a test's lifetime.
class TimingReaders
{
public:
    TimingReaders();
    ~TimingReaders();
    TimingReaders(const TimingReaders&) = delete;
    TimingReaders& operator=(const TimingReaders&) = delete;

private:
    PartElementReaders m_readers;
    PartElementWriters m_writers;
};

// Opens a presentation file; null when it does not open.
CZorDocumentPtr OpenPresentation(const std::string& path);

// The shapes of the test slide: a text box (id 2) of three paragraphs,
// "First paragraph text" (offsets 0-19), "Second p" (21-28) and "Third pa"
// (30-37), and rectangles 3, 4 and 5; then the timing XML.
std::string AnimatedSlide(const std::string& timing);

// The test slide's page after opening a deck whose third slide it is, with
// the load status the import reported (through the opened document).
struct OpenedSlide
{
    CZorDocumentPtr document{nullptr, nullptr};
    CZorSlidePage* page = nullptr;
    const Stsa::AnimationTimeline* timeline = nullptr;
};
// edit changes the deck's entries before it is written.
OpenedSlide OpenAnimatedSlide(const std::string& slideXml, const std::string& folder,
                              const std::function<void(std::vector<Entry>&)>& edit = {});

// The test slide with one click group of the effects in one step.
std::string OneGroup(const std::string& effects);

// The event at index of the group, null when either is missing.
const Stsa::AnimationEvent* EventAt(const Stsa::AnimationTimeline* timeline, int group, int index);

// One line per group: its trigger ("click", "auto", "shape N") and its
// events, each "sS aA tT bB dD" (shape, animation, start type, begin,
// duration), separated by "; ".
std::string DescribeTimeline(const Stsa::AnimationTimeline* timeline);

// Timing trees as office programs write them. Effects: p:par of a level-6
// p:cTn with the preset and node type, its start delay, attributes and
// children (iterate first, then the child list of behaviours).
std::string Effect(const std::string& presetClass, int presetId, int subtype, const std::string& nodeType,
                   int delay, const std::string& behaviours, const std::string& attributes = "",
                   const std::string& iterate = "");
// A with or after group (level 5) at its delay.
std::string Step(int delay, const std::string& effects);
// A click group (level 4) with its start conditions.
std::string ClickGroup(const std::string& steps,
                       const std::string& conditions = "<p:cond delay=\"indefinite\"/>");
std::string MainSequence(const std::string& groups);
std::string InteractiveSequence(int triggerShape, const std::string& groups);
std::string Timing(const std::string& sequences, const std::string& buildList = "");
// Behaviours: a target, a visibility set, a fade and a generic behaviour of
// a kind with its own children.
std::string Target(int spid, const std::string& inner = "");
std::string SetVisible(int spid, int duration = 1, int delay = 0, const std::string& textTarget = "");
std::string Fade(int spid, int duration, const std::string& textTarget = "");
std::string Behaviour(const std::string& element, int spid, const std::string& duration,
                      const std::string& attributes = "", const std::string& children = "");

// Elements of the schema only, each allowed in its parent and in its order,
// and no attribute the schema does not know; where names the tree.
::testing::AssertionResult TimingInSchema(const OOXML::CSDObject* e, const std::string& where);

// Stand-ins for the animation engine's services: instant animations by id,
// catalog categories by id, and fixed counts of letters and words.
class FakeTimingServices final : public ITimingAnimationServices
{
public:
    FakeTimingServices() : m_previous(GetTimingAnimationServices()) { SetTimingAnimationServices(this); }
    ~FakeTimingServices() override { SetTimingAnimationServices(m_previous); }
    FakeTimingServices(const FakeTimingServices&) = delete;
    FakeTimingServices& operator=(const FakeTimingServices&) = delete;

    int AnimationCategory(int id) override
    {
        const auto found = categories.find(id);
        return found == categories.end() ? -1 : found->second;
    }
    int AnimationHasOptions(int id) override { return instant.count(id) ? 1 : 0; }
    int CountTextUnits(CZorTextObject&, int paragraph, int* letters, int* words) override
    {
        paragraphs.push_back(paragraph);
        if (letters) *letters += letterCount;
        if (words) *words += wordCount;
        return 1;
    }

    std::map<int, int> categories;
    std::set<int> instant;
    int letterCount = 20;
    int wordCount = 5;
    std::vector<int> paragraphs;

private:
    ITimingAnimationServices* m_previous;
};

} // namespace FormatsTest
