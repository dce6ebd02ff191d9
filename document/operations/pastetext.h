// Text of shapes pasted from another page: carrying the formatting the copied
// shapes' text had on the page it came from (made explicit, so that the copies
// no longer need that page), and giving pasted placeholder text the
// formatting the placeholder inherits on the page it came from.
#pragma once

#include "shape/form/forms.h"

class CZorBaseSlide;
class CZorPlaceholder;
class IZorShape;

// Nothing unless the source page (loaded first) has exactly as many forms as
// the copied list. Then each page form and the copy at the same position are
// walked together: groups child by child (the source's children decide the
// count), tables cell by cell (each target cell gets the source cell's text
// with its formatting made explicit for the page's theme and colour map),
// otherwise a slide shape or placeholder with text gives its copy a text body
// of that flattened text.
void CopyFlattenedText(CZorBaseSlide* sourcePage, const Qel::Shape::Forms& copied);

// Nothing without a page or when the lists differ in length. The forms at
// the same positions are walked together: groups child by child; a source
// placeholder gives its target the formatting it inherits on the page
// (ApplyInheritedPlaceholderFormat); a target of another source that has a
// text body gets a new empty list style.
void ApplySourceListStyles(const Qel::Shape::Forms& source, const Qel::Shape::Forms& target,
                           CZorBaseSlide* page);

// The placeholder that answers for the placeholder's type on the page (the
// same type; either title type for a title; body, subtitle or object for any
// of the three), else on its parent pages (slide, layout, master; notes page,
// notes master), else a new placeholder of its record with a new text object
// of the page's master. When that placeholder and the target both have text,
// the target's text takes the placeholder's formatting and becomes its text
// body; otherwise the target does not change.
void ApplyInheritedPlaceholderFormat(IZorShape& target, CZorBaseSlide& page,
                                     const CZorPlaceholder& placeholder);
