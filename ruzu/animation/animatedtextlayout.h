// Laying a page's animated texts out: every shape of the slide itself that
// holds text has its text recorded, letter by letter, into the page's list of
// animated texts through the text engine's animation painter, and its units
// are shown unless the shape's first effect brings it in. The frame
// composition (ruzu/render/framebuffers.h) asks which shapes have their text
// drawn piece by piece.
#pragma once

namespace Qel::Shape {
class Surface;
}

namespace Stsa {

class AnimationTimeline;
class CZorRuzuPage;
class CZorRuzuShape;
class CZorTextAnimationContainerList;

// Records the shape's text into the list (nothing for a shape without text
// or a surface that cannot record); the new container carries the shape's
// id. True when a container was made.
bool PrepareRuzuShapeText(CZorRuzuShape& shape, Qel::Shape::Surface& surface,
                          CZorTextAnimationContainerList& list);

// Empties the page's list and lays out the texts of its shapes again.
void LayOutPageAnimatedText(CZorRuzuPage& page);

} // namespace Stsa
