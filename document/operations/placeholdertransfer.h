// How placeholders of one page find and take over their counterparts on
// another (a slide changing its layout, content merged into a slide): which
// placeholder types may stand for one another, which header and footer
// placeholders a page shows, and how one placeholder's type, text and
// placement pass to another, a picture fitted into or covering the frame.
#pragma once

#include "shape/core/matrix3.h"
#include "shape/render/rendercolor.h"
#include "shape/style/transformation.h"

#include <cstdint>

class CZorBaseSlide;
class CZorPlaceholder;

// Whether a placeholder of the candidate type may stand for the wanted
// type (equal types are the caller's own test); the object flag lets an
// object placeholder stand for a body or subtitle.
bool IsPlaceholderTypeCompatible(int32_t wanted, int32_t candidate, bool objectFlag);
// Whether the page shows the header or footer placeholder: by the page's
// header and footer switches; false without settings or for other types.
bool IsHeaderFooterPlaceholderShown(CZorBaseSlide& page, const CZorPlaceholder& placeholder);

// Transfer modes: 0 the source's placement is the reference, 1 the target's
// own (its text loses its direct formatting), 2 attributes only.
enum PlaceholderTransferMode : int
{
    kTransferFromSource = 0,
    kTransferKeepTarget = 1,
    kTransferAttributesOnly = 2,
};
void TransferPlaceholderContent(CZorPlaceholder* target, CZorPlaceholder* source, int mode);

// A placement for a picture of the size inside the frame: never enlarged,
// shrunk to touch two opposite sides when larger, centred, flips kept.
Qel::Shape::Transformation FitSizeInFrame(const Qel::Shape::SizeF& size,
                                          const Qel::Shape::Transformation& frame);
// The size of the image's proportions that covers the frame (and is at least
// the image's size).
Qel::Shape::SizeF CoverSize(float imageWidth, float imageHeight, float frameWidth, float frameHeight);
// The source rectangle that shows the part of the covering picture lying in
// the frame.
Qel::Shape::Render::OffsetRect CropFractions(const Qel::Shape::Transformation& frame,
                                             const Qel::Shape::Transformation& cover);
