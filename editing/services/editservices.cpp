/*
 * Steps through a form list from placeholder to placeholder, decides by count whether shapes can
 * be aligned or distributed, and turns a picture file into a shape or a status that tells why
 * there is none.
 */
#include "editing/services/editservices.h"

#include "document/shapes/placeholder.h"
#include "shape/form/formbag.h"
#include "shape/form/handlersupport.h"
#include "shape/form/picture.h"

namespace {

bool IsPlaceholder(const Qel::Shape::Forms::FormPtr& form)
{
    return dynamic_cast<CZorPlaceholder*>(form.Get()) != nullptr;
}

} // namespace

PlaceholderIterator PlaceholderIterator::Begin(Qel::Shape::Forms& forms)
{
    PlaceholderIterator it(forms.begin(), forms.end());
    it.SkipToPlaceholder();
    return it;
}

PlaceholderIterator PlaceholderIterator::End(Qel::Shape::Forms& forms)
{
    return PlaceholderIterator(forms.end(), forms.end());
}

void PlaceholderIterator::SkipToPlaceholder()
{
    while (m_at != m_end && !IsPlaceholder(*m_at))
        ++m_at;
}

PlaceholderIterator& PlaceholderIterator::operator++()
{
    if (m_at != m_end) ++m_at;
    SkipToPlaceholder();
    return *this;
}

// Must not be used at the end, as the position is not tested. The static cast holds because the
// iterator stops only at forms that passed the dynamic cast.
CZorPlaceholder& PlaceholderIterator::operator*() const
{
    return *static_cast<CZorPlaceholder*>(m_at->Get());
}

bool CanAlignShapes(const Qel::Property::PropertyBagPtr& bag, bool flag, int alignment, int count)
{
    if (!bag.Get() || !Qel::Shape::FormBagFlagIsOff(bag, Qel::Property::PropertyKey(315))) return false;
    const bool distribute = alignment == 6 || alignment == 7;
    if (count == 1 && flag && !distribute) return true;
    // Distributing two shapes works with the flag (3 - 1 = 2 needed) but not without it (3
    // needed).
    const int needed = (distribute ? 3 : 2) - (flag ? 1 : 0);
    return count >= needed;
}

PictureLoadResult LoadPictureFile(const CQelStringW& path, bool embedded)
{
    using namespace Qel::Shape;
    PictureLoadResult result;
    // The kind, the size the header declares and the decoded picture are
    // checked before a shape is made.
    const PictureSourceResult source = LoadPictureSource(path, embedded);
    // The failure status is set before the shape is made, so a picture that decodes but yields no
    // shape or image brush still reports kPictureUnusable.
    result.status = source.status == PictureSourceResult::TooLarge ? kPictureTooLarge : kPictureUnusable;
    if (source.status != PictureSourceResult::Loaded) return result;
    std::unique_ptr<Picture> picture = Picture::CreatePictureFromPath(path, embedded, true);
    if (!picture || !picture->GetImageBrush()) return result;
    picture->SetLocked(LockNoChangeAspect, true);
    result.status = kPictureLoaded;
    result.picture = Forms::FormPtr::Adopt(std::move(picture));
    return result;
}
