// Support of the shape handler's edits: a test on a form's exported property
// bag and the loading of a picture file for insertion, with a limit on the
// picture's size.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"
#include "shape/render/imagesource.h"

#include <cstdint>
#include <vector>

namespace Qel::Shape {

class Form;
class Visitor;

using FormHandleIterator = std::vector<Memory::SharePtr<Form>>::const_iterator;

// Lets every leaf form below the form (a form without children, a group
// without children too) accept the visitor, in child order, skipping the
// leaves that a form of the excluded range is or holds. Forms with children
// are never visited themselves.
void VisitLeafForms(Visitor& visitor, Form& form, FormHandleIterator excludedBegin,
                    FormHandleIterator excludedEnd);
// Whether a form of the range, or a form below one, has the id.
bool FormListContainsId(uint32_t id, FormHandleIterator begin, FormHandleIterator end);

// The bag has an entry under key 118 (whatever its state), and the nested
// lock bag under key 100 has an own value under key 301 that is off.
bool BagHasKey118AndFlag301Off(const Property::PropertyBagPtr& bag);

// Pictures of more pixels than this are refused.
constexpr uint64_t kMaxInsertedPicturePixels = 50'000'000;

struct PictureSourceResult
{
    enum : int32_t
    {
        Loaded = 0,
        NoPicture = 1, // not a supported kind, or no valid picture in the file
        TooLarge = 2,
    };
    int32_t status = NoPicture;
    Render::ImageSourcePtr source; // when loaded
};

// Whether a picture of that size may be inserted (the count in 64 bits).
bool PictureSizeAllowed(uint64_t width, uint64_t height);

// Loads the picture of the path as a shared image source. Kinds that cannot
// be drawn are refused without opening the file; the size is read from the
// file's header and an oversized picture is refused before it is decoded.
PictureSourceResult LoadPictureSource(const CQelStringW& path, bool embedded);

} // namespace Qel::Shape
