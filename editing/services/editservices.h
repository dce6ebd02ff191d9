// Small services the editing operations share: an iterator over a form list
// that stops only at placeholders, the test whether a selection can be aligned or distributed, and loading a
// picture file into a picture shape within the picture size limit.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/form/forms.h"

class CZorPlaceholder;

// Walks a form list and stands only on placeholders (or at the end).
class PlaceholderIterator
{
public:
    static PlaceholderIterator Begin(Qel::Shape::Forms& forms);
    static PlaceholderIterator End(Qel::Shape::Forms& forms);

    // Moves on to the next placeholder from the current position (staying
    // when it is one) or to the end.
    void SkipToPlaceholder();
    PlaceholderIterator& operator++();
    CZorPlaceholder& operator*() const;
    bool operator!=(const PlaceholderIterator& other) const { return m_at != other.m_at; }

private:
    PlaceholderIterator(Qel::Shape::Forms::iterator at, Qel::Shape::Forms::iterator end)
        : m_at(at), m_end(end)
    {}

    Qel::Shape::Forms::iterator m_at;
    Qel::Shape::Forms::iterator m_end;
};

// Whether the shape handler may align (alignments 0 to 5) or distribute (6
// and 7) the selection: the form bag must exist with its flag 315 off; one
// shape aligns only with the flag given; otherwise 2 shapes align and 3
// distribute, one fewer each with the flag.
bool CanAlignShapes(const Qel::Property::PropertyBagPtr& bag, bool flag, int alignment, int count);

enum PictureLoadStatus : int
{
    kPictureLoaded = 0,
    kPictureUnusable = 1,
    kPictureTooLarge = 2,
};

struct PictureLoadResult
{
    int status = kPictureUnusable;
    Qel::Shape::Forms::FormPtr picture;
};

// A new picture shape of the image file (aspect ratio locked). Files of no
// picture kind, and the drawing formats the program cannot place, give
// status 1 without being read; a picture larger than the shape library's
// insertion limit gives status 2, refused before decoding when its header
// declares the size (LoadPictureSource).
PictureLoadResult LoadPictureFile(const CQelStringW& path, bool embedded);
