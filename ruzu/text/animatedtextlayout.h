// Laying a page's animated texts out: every shape of the slide itself that
// holds text has its text recorded, letter by letter, into the page's list of
// animated texts through the text engine's animation painter, and its units
// are shown unless the shape's first effect brings it in. The frame
// composition asks here which shapes have their text drawn piece by piece.
#pragma once

namespace Qel::Shape {
class Surface;
}

namespace Stsa {

class AnimationTimeline;
class CZorRuzuPage;
class CZorRuzuShape;
class CZorTextAnimationContainerList;
class CZorTextAnimationContainer;

// Records the shape's text into the list (nothing for a shape without text
// or a surface that cannot record); the new container carries the shape's
// id. True when a container was made.
bool PrepareRuzuShapeText(CZorRuzuShape& shape, Qel::Shape::Surface& surface,
                          CZorTextAnimationContainerList& list);

// Empties the page's list and lays out the texts of its shapes again.
void LayOutPageAnimatedText(CZorRuzuPage& page);

// The container whose pieces draw the shape's text in this frame; null when
// the shape is drawn whole with its text (no container, no timeline entry,
// or a whole build that plays as one picture).
// bodyMoves tells whether the shape's body moves with its effects (the
// build animates the background) or stays where the slide has it.
CZorTextAnimationContainer* AnimatedTextOfShape(CZorRuzuPage& page, const CZorRuzuShape& shape,
                                                int* bodyMoves);

// Whether a text of the page turns with its shape. The engine repaints the
// places of a moving unit as if it were upright, so frames of such a page are
// composed whole.
bool PageHasTurnedText(CZorRuzuPage& page);

} // namespace Stsa
