// Timeline preparation: before a page of a running show plays, its show
// shapes are built afresh and the animation timelines of the show's slides
// are checked and adapted so that the animation engine can play them: a
// first group whose first effect follows the previous one starts by itself,
// every text effect gets its build entry and its base duration, effects
// that build text by word or letter get their whole length, and effects on
// paragraphs that the text no longer has are dropped (with the groups they
// leave empty), as are effects whose animation is unknown. A slide keeps a
// copy of its timeline as read before the first change, which the show
// gives back when it ends (CZorRuzuMarker::RestoreSlideTimelines), so a save
// after a show writes what was read.
#pragma once

#include <memory>

class CZorBaseSlide;

namespace Stsa {

class AnimationTimeline;
class CZorRuzuMarker;
class CZorRuzuPage;
class CZorRuzuShapeContainer;
class IShapeAnimationCatalog;

// Prepares the marker's current page: its slide's timeline checked, then
// new show shapes.
void BuildRuzuTimeline(CZorRuzuMarker& marker);

// The show shapes a page will have when it plays, for drawing it ahead: its
// slide's timeline checked as BuildRuzuTimeline does, the page itself left
// as it is (null for a page without slide).
[[nodiscard]] std::unique_ptr<CZorRuzuShapeContainer> BuildRuzuShapesAhead(CZorRuzuPage* page);

// The page's show shapes, each with its fill and line colours resolved
// against the slide's theme and colour map (null for a page without slide).
[[nodiscard]] std::unique_ptr<CZorRuzuShapeContainer> BuildRuzuPageShapes(CZorRuzuPage* page);

// Checks and adapts one slide's timeline (the catalog answers which
// animations exist and which take seconds as their unit delay: the
// process-wide one when none is given). 1 when the timeline changed.
int PrepareSlideTimeline(CZorBaseSlide& slide, AnimationTimeline& timeline,
                         const IShapeAnimationCatalog* catalog = nullptr);

// A text built word by word or letter by letter together with its shape
// (a whole build with its background) on a shape that draws a fill or a
// line: each such effect plays in two halves, the shape with its text as a
// whole over the base duration, then the text unit by unit after it. Their
// groups are timed again. A split already made is not split again; true
// when an effect was split.
bool SplitTextBuildEvents(CZorRuzuShapeContainer& shapes, AnimationTimeline& timeline);

// The length of an effect that builds text unit by unit: mode 0 (all at
// once) the base duration, 1 by word (words units), 2 by letter (letters
// units), each unit starting the interval after the one before (seconds
// when inSeconds, else per cent of the base duration). Clamped to 0 ..
// INT_MAX, however large the file's interval; -1 for another mode.
int IteratedTextDuration(int mode, double interval, int baseDuration, int letters, int words, bool inSeconds);

} // namespace Stsa
