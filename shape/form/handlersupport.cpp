/*
 * Walks form trees for leaves and ids, and turns a picture file into a shared image source.
 * Loading runs from cheap tests to costly ones: the extension, the bytes, the size in the header,
 * then the decoded image. The result starts as NoPicture, so every early return without a status
 * of its own reports that.
 */
#include "shape/form/handlersupport.h"

#include "shape/core/imagefilekind.h"
#include "shape/core/picturesize.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"

namespace Qel::Shape {

void VisitLeafForms(Visitor& visitor, Form& form, FormHandleIterator excludedBegin,
                    FormHandleIterator excludedEnd)
{
    const int count = form.GetChildCount();
    if (count == 0) {
        // Exclusion is tested at the leaf and not on the way down, so an excluded group takes out
        // its leaves one by one.
        for (auto it = excludedBegin; it != excludedEnd; ++it)
            if (!it->IsEmpty() && FormTreeContains(**it, form)) return;
        form.Accept(visitor);
        return;
    }
    for (int i = 0; i < count; ++i) {
        Memory::SharePtr<Form> child;
        form.GetChild(child, i);
        if (!child.IsEmpty()) VisitLeafForms(visitor, *child, excludedBegin, excludedEnd);
    }
}

bool FormListContainsId(uint32_t id, FormHandleIterator begin, FormHandleIterator end)
{
    for (auto it = begin; it != end; ++it)
        if (!it->IsEmpty() && FormTreeContainsId(**it, id)) return true;
    return false;
}

bool BagHasKey118AndFlag301Off(const Property::PropertyBagPtr& bag)
{
    return !bag.IsEmpty() && bag->Contains(Property::PropertyKey(118)) &&
           FormBagFlagIsOff(bag, Property::PropertyKey(301));
}

bool PictureSizeAllowed(uint64_t width, uint64_t height)
{
    // The product needs 64 bits: 100,000 by 100,000 is 10,000,000,000, too large for 32. The limit
    // itself is allowed, as with 10,000 by 5,000.
    return width * height <= kMaxInsertedPicturePixels;
}

PictureSourceResult LoadPictureSource(const CQelStringW& path, bool embedded)
{
    PictureSourceResult result;
    switch (GetImageFileKind(path)) {
    case 0:  // unknown extension
    case 9:  // .ai
    case 10: // .cdr
    case 11: // .cgm
    case 12: // .drw
    case 13: // .dxf
    case 15: // .pic
    case 17: // .plt
        return result;
    default:
        break;
    }
    const StreamDataPtr bytes = Render::ReadLinkedPicture(path);
    if (Render::IsEmptyData(bytes)) return result;
    ULONG count = 0;
    const BYTE* data = bytes->GetBytes(&count);
    uint32_t width = 0, height = 0;
    // An unreadable header is no refusal; such a file goes on to decoding and is measured there.
    if (ReadPictureSize(data, count, width, height) && !PictureSizeAllowed(width, height)) {
        result.status = PictureSourceResult::TooLarge;
        return result;
    }
    Render::ImageSourcePtr source = Render::ImageSourceRegistry::Acquire(path, bytes, embedded);
    if (source.IsEmpty()) return result;
    const Render::ImagePtr image = source->GetImage(SizeF{});
    // A source alone does not count as loaded, since its bytes may still not give a valid image.
    if (image.IsEmpty() || !image->GetImpl() || !image->GetImpl()->IsValid()) return result;
    // Formats whose header was not read are checked once decoded.
    if (!PictureSizeAllowed(image->GetImpl()->GetWidth(), image->GetImpl()->GetHeight())) {
        result.status = PictureSourceResult::TooLarge;
        return result;
    }
    result.status = PictureSourceResult::Loaded;
    result.source = source;
    return result;
}

} // namespace Qel::Shape
