/*
 * Decides which placeholders may stand for one another and passes one placeholder's attributes and
 * placement to its counterpart. TransferPlaceholderContent copies the attributes first, then
 * strips direct formatting if the mode asks for it, and last works out a placement from what the
 * target holds. Pictures go through FitSizeInFrame, or through CoverSize followed by
 * CropFractions, which are plain arithmetic on sizes and rectangles. The compatibility and
 * visibility tests change nothing and are not called by the transfer.
 */
#include "document/operations/placeholdertransfer.h"

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/pages/baseslide.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"

#include <algorithm>
#include <cmath>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

// The relation is not symmetric, and equal types may give false: a wanted title rejects a title
// candidate, so the caller has to compare for equality first.
bool IsPlaceholderTypeCompatible(int32_t wanted, int32_t candidate, bool objectFlag)
{
    switch (wanted) {
    case kPhTitle:
        return candidate == kPhCenteredTitle;
    case kPhCenteredTitle:
        return candidate == kPhTitle;
    case kPhBody:
        return candidate == kPhBody || candidate == kPhSubTitle || (objectFlag && candidate == kPhObject);
    case kPhSubTitle:
        return candidate == kPhBody || (objectFlag && candidate == kPhObject);
    // The range tests here and below rely on the numeric order of the type constants, with the
    // content types lying between object or chart and media. Reordering them would change the
    // result.
    case kPhObject:
        return candidate == kPhBody || candidate == kPhSubTitle ||
               (candidate >= kPhObject && candidate <= kPhMedia) || candidate == kPhPicture;
    case kPhChart:
    case kPhTable:
    case kPhClipArt:
    case kPhDiagram:
    case kPhMedia:
    case kPhPicture:
        // The object flag works the other way round here: when set, an object placeholder may not
        // stand for these specific content types.
        return (!objectFlag && candidate == kPhObject) || (candidate >= kPhChart && candidate <= kPhMedia) ||
               candidate == kPhPicture;
    default:
        return false;
    }
}

bool IsHeaderFooterPlaceholderShown(CZorBaseSlide& page, const CZorPlaceholder& placeholder)
{
    if (!page.HasHeaderFooter()) return false;
    const std::unique_ptr<HeaderFooterSettings> settings = page.GetHeaderFooter();
    if (!settings) return false;
    switch (placeholder.GetType()) {
    case kPhDate:
        return settings->date != 0;
    case kPhSlideNumber:
        return settings->slideNumber != 0;
    case kPhFooter:
        return settings->footer != 0;
    case kPhHeader:
        return settings->header != 0;
    default:
        return false;
    }
}

Transformation FitSizeInFrame(const SizeF& size, const Transformation& frame)
{
    const float W = std::fabs(frame.frame.width);
    const float H = std::fabs(frame.frame.height);
    float w = std::fabs(size.width);
    float h = std::fabs(size.height);
    // Width is limited first, then height, each step scaling the other side by the same factor.
    // For 400 by 300 in a 200 by 100 frame, the width step gives 200 by 150 and the height step
    // 133.3 by 100. A picture of 50 by 40 passes both tests unchanged.
    if (w > W && w > 0) {
        h *= W / w;
        w = W;
        if (h > H && h > 0) {
            w *= H / h;
            h = H;
        }
    }
    // Reached with an excess height when the width already fitted: 100 by 300 in a 200 by 100
    // frame becomes 33.3 by 100.
    if (h > H && h > 0) {
        w *= H / h;
        h = H;
        if (w > W && w > 0) {
            h *= W / w;
            w = W;
        }
    }
    const PointF centre = OptRectF::Center(frame.frame);
    OptRectF placed = OptRectF::FromCenter(w, h, centre);
    // A negative extent marks a flipped frame. The origin moves to the opposite edge so that the
    // same area stays covered: x 10 with width 50 becomes x 60 with width -50.
    if (frame.frame.width < 0) {
        placed.x += placed.width;
        placed.width = -placed.width;
    }
    if (frame.frame.height < 0) {
        placed.y += placed.height;
        placed.height = -placed.height;
    }
    return Transformation(0, placed, frame.rotation);
}

SizeF CoverSize(float imageWidth, float imageHeight, float frameWidth, float frameHeight)
{
    // The image's proportions, scaled so that it covers the frame on both
    // sides: the frame shows a part of it, cropped evenly on the long side.
    const float w = std::fabs(imageWidth);
    const float h = std::fabs(imageHeight);
    // An image without extent has no proportions to keep, and the guard also prevents a division
    // by zero below.
    if (w <= 0 || h <= 0) return SizeF{imageWidth, imageHeight};
    // The larger ratio is taken so that neither side falls short. A 400 by 200 image for a 100 by
    // 100 frame has ratios 0.25 and 0.5, giving 200 by 100.
    const float scale = std::max(std::fabs(frameWidth) / w, std::fabs(frameHeight) / h);
    return SizeF{std::copysign(w * scale, imageWidth), std::copysign(h * scale, imageHeight)};
}

Render::OffsetRect CropFractions(const Transformation& frame, const Transformation& cover)
{
    // Both rectangles are normalized first, since flipped ones have negative extents that would
    // reverse the sign of the fractions.
    const OptRectF f = frame.frame.Normalized();
    const OptRectF c = cover.frame.Normalized();
    Render::OffsetRect crop;
    // Each value is the hidden part as a fraction of the cover's side. A frame from 0 to 100 under
    // a cover from -50 to 150 gives left 50/200 = 0.25 and right 50/200 = 0.25. A cover without
    // width leaves these two at their initial values.
    if (c.width != 0) {
        crop.left = (f.x - c.x) / c.width;
        crop.right = ((c.x + c.width) - (f.x + f.width)) / c.width;
    }
    if (c.height != 0) {
        crop.top = (f.y - c.y) / c.height;
        crop.bottom = ((c.y + c.height) - (f.y + f.height)) / c.height;
    }
    return crop;
}

namespace {

// The paragraph without its direct formatting: new paragraph properties
// keeping only the outline level, its runs with new run properties (fields
// also with new paragraph properties), its end mark as it was.
SharePtr<DocTextParagraph> WithoutDirectFormatting(const DocTextParagraph& paragraph)
{
    auto clean = std::make_unique<DocTextParagraph>();
    auto properties = std::make_unique<DocTextParagraphProperties>();
    if (const DocTextParagraphProperties* own = paragraph.GetProperties().Get()) {
        // The level places the paragraph in its list: structure, not look.
        if (own->GetAttributes()->HasItem(DocParaKey::Lvl))
            ParamSetInt(properties->GetAttributes(), DocParaKey::Lvl,
                        ParamGetInt(own->GetAttributes(), DocParaKey::Lvl), PARAM_UINT16);
    }
    clean->SetProperties(std::move(properties));
    if (paragraph.GetEndProperties().Get()) clean->SetEndProperties(paragraph.GetEndProperties()->Clone());
    for (const SharePtr<IZorDocTextRun>& run : paragraph.GetRuns()) {
        if (!run.Get()) continue;
        std::unique_ptr<IZorDocTextRun> copy = run->Clone();
        // Fields are tested before the run kind because they carry paragraph properties as well,
        // and both sets have to be reset. Runs that are neither fields nor regular keep their
        // cloned properties.
        if (auto* field = dynamic_cast<CZorDocTextField*>(copy.get())) {
            const DocTextRunProperties runDefaults;
            const DocTextParagraphProperties paragraphDefaults;
            field->SetRunProperties(&runDefaults);
            field->SetParagraphProperties(&paragraphDefaults);
        } else if (copy->GetKind() == IZorDocTextRun::kRegular) {
            copy->SetRunProperties(std::make_unique<DocTextRunProperties>());
        }
        clean->AppendRun(std::move(copy));
    }
    return SharePtr<DocTextParagraph>::Adopt(std::move(clean));
}

// The target's text body loses its direct formatting; its text stays.
void RemoveDirectTextFormatting(CZorPlaceholder& target)
{
    const DocTextBody* body = target.GetTextBody(true);
    if (!body) return;
    // The changes are made on a copy, as the body read from the target is const; the finished copy
    // then replaces it in one call.
    std::unique_ptr<DocTextBody> clean = CopyDocTextBody(body);
    clean->SetBodyProperties(NewTextBodyProperties());
    for (size_t i = 0; i < clean->GetParagraphs().size(); ++i)
        if (const DocTextParagraph* paragraph = clean->GetParagraphs()[i].Get())
            clean->SetParagraphAt(i, WithoutDirectFormatting(*paragraph));
    target.SetTextBody(std::move(clean), nullptr, true);
}

} // namespace

void TransferPlaceholderContent(CZorPlaceholder* target, CZorPlaceholder* source, int mode)
{
    if (!target || !source) return;
    target->SetIndex(source->GetIndex());
    target->SetOrientation(source->GetRecord().orient);
    target->SetSize(source->GetRecord().sz);
    target->SetHasCustomPrompt(source->GetRecord().hasCustomPrompt);
    // From here on the target reports the source's type, so the picture test further down is in
    // effect a test of the source.
    target->SetType(source->GetType());
    if (mode == kTransferAttributesOnly) {
        target->ResetTextFormatting(1);
        return;
    }
    if (mode == kTransferKeepTarget) {
        target->TakeLookFrom(*source);
        RemoveDirectTextFormatting(*target);
    }

    const float inch = ShapeEngine::Instance()->unitsPerInch;
    Transformation placement(0, OptRectF{1, 0, 0, inch, inch}, Qel::Util::Degree(0));
    Form* form = target->GetLibraryForm();
    const int kind = ClassifyShape(form);
    const bool withText = target->GetTextBody(false) != nullptr;
    // A plain shape without text keeps its placement, although its attributes, and in keep-target
    // mode its look, have already changed.
    if (kind == kShapeKindShape && !withText) return;
    if (withText) {
        placement.flags = 1; // follows its layout
    } else if (IsGraphicFrameForm(form)) {
        // A graphic frame takes position and width from the source but keeps its own height. A
        // target 300 by 120 and a source 500 by 400 at 10, 20 give 500 by 120 at 10, 20.
        placement = target->GetTransform();
        const Transformation& from = source->GetTransform();
        placement.frame.x = from.frame.x;
        placement.frame.y = from.frame.y;
        placement.frame.width = from.frame.width;
    } else if (Picture* picture = form ? PictureHolder(form).Get() : nullptr) {
        const Transformation reference =
            mode == kTransferKeepTarget ? target->GetTransform() : source->GetTransform();
        const SizeF natural = picture->GetImageSize();
        if (target->GetType() == kPhPicture) {
            const SizeF cover =
                CoverSize(natural.width, natural.height, reference.frame.width, reference.frame.height);
            placement = Transformation(
                reference.flags,
                OptRectF::FromCenter(cover.width, cover.height, OptRectF::Center(reference.frame)),
                reference.rotation);
            // The placement is larger than the frame where the proportions differ, so the source
            // rectangle must be computed from this same pair; changing one without the other would
            // show the wrong part of the image.
            picture->SetSourceRect(CropFractions(reference, placement));
        } else {
            placement = FitSizeInFrame(natural, reference);
        }
    }
    LockGuard unlocked(*target);
    target->ResetTextFormatting(1);
    target->SetTransform(placement);
}
