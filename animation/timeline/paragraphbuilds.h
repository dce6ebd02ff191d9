// Keeping a shape's paragraph-by-paragraph animation in step with its text.
// A shape whose build entry says "by paragraph" has one event per paragraph
// that holds text; when typing adds, removes, splits, joins or re-levels
// paragraphs, the events follow: each event stays with the text it animated,
// a paragraph that gains text gets a copy of the event before it, an event
// whose paragraph went or lost its text goes (the build's first event always
// stays), and the start of each event follows its paragraph's level: a
// paragraph above the build level opens a click of its own, a deeper one
// follows the event before it.
//
// Values as the timeline keeps them (the file's): build 1 is "by paragraph",
// 3 "as one object"; start type 0 on click, 1 after the previous event, 2
// with the previous event.
#pragma once

#include <string>

class CZorTextObject;

namespace Stsa {
class AnimationEvent;
class AnimationTimeline;
} // namespace Stsa

namespace ZorParagraphBuilds {

// The build entry's value for a paragraph-by-paragraph build.
constexpr int kBuildByParagraph = 1;
// An event's start types.
constexpr int kStartOnClick = 0;
constexpr int kStartAfterPrevious = 1;
constexpr int kStartWithPrevious = 2;

// One change of a text as the characters before and after it tell it: at
// offset, removed characters gave way to inserted ones.
struct TextChange
{
    int offset = 0;
    int removed = 0;
    int inserted = 0;
};

// The smallest change that turns one text into the other (the longest
// common start, then the longest common end of what is left).
TextChange DiffTexts(const std::u16string& before, const std::u16string& after);

// The text's characters with its paragraph marks, offsets as the text
// string counts them.
std::u16string TextCharacters(const CZorTextObject& text);

// Sets the delay of a paragraph event from its property's delay mode and
// step: number is the event's paragraph among the build's paragraphs (from
// 1), count how many the build has. 1 when a delay was set; 0 for an
// unknown mode, a number below 1 or no paragraphs.
int SetParagraphEventDelay(Stsa::AnimationEvent& event, int number, int count);

// Whether the timeline builds the shape by paragraph and holds events for
// its paragraphs.
bool HasParagraphBuild(const Stsa::AnimationTimeline& timeline, int shapeId);

// The two numbers a regeneration is asked with. Equal, or with the second
// 0, they make a paragraph above the build level start its click on a
// click; otherwise that click starts after the previous event, or with it
// when the effect has options and lasts until stopped.
struct StartNumbers
{
    int first = 0;
    int second = 0;
    bool OwnClickOnClick() const { return first == second || second == 0; }
};

// Brings the shape's paragraph events in step with the text. before: the
// text's characters before the change (null: the text did not change its
// characters, only levels or nothing). With regenerate every paragraph
// event after the build's first is made again from the first: a deeper
// paragraph plays with the one above it, an event in a click after the
// first's starts at once and lasts a second, a click after the first's
// opens with a step of the shape's background when the build animates it,
// and without a build level or background the first event starts on a
// click; a build that is not by paragraph loses its paragraph events and
// its first event animates the whole text. numbers choose how a
// regenerated click above the build level starts (above). 1 when the
// timeline changed, else 0.
int KeepInStep(Stsa::AnimationTimeline& timeline, int shapeId, CZorTextObject& text,
               const std::u16string* before, bool regenerate, StartNumbers numbers = {});

} // namespace ZorParagraphBuilds
