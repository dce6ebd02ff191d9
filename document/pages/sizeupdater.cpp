/*
 * Rewrites the frames of a page's shapes when the slide size changes. ScaleShapes and
 * FitNotesSlideImages take the same path: unusable sizes are turned away, the page is loaded, its
 * placeholder notifications go off, and the new frames are written form by form through
 * WriteFrame. Slide images go through FitSlideImageFrame in both, because scaling by two different
 * ratios would distort the picture. The process object carries no state of its own; the page is
 * what changes.
 */
#include "document/pages/sizeupdater.h"

#include "document/pages/baseslide.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "shape/form/forms.h"
#include "shape/form/worldtransform.h"
#include "shape/style/transformation.h"

using Qel::Shape::Form;
using Qel::Shape::Transformation;

namespace {

// Placeholders whose frame comes from their layout or master.
bool InheritsFrame(Form& form)
{
    return AsPlaceholder(&form) && form.GetTransform().flags != 0;
}

bool IsSlideImage(Form& form)
{
    return GetPlaceholderType(&form) == kPhSlideImage;
}

// The frame written inside a change scope of the form: its move and size
// locks do not keep it from following the slide size.
void WriteFrame(Form& form, const Transformation& frame)
{
    Qel::Shape::LockGuard scope(form);
    form.SetTransform(frame);
}

// Placeholder notifications stay off while the page's shapes change; the
// page's update flag is on again afterwards.
class UpdatesOff
{
public:
    // The destructor writes 1, not the value found at the start, so scopes on the same page must
    // not be nested: the inner one would turn notifications on too early.
    explicit UpdatesOff(CZorBaseSlide& page) : m_page(page) { m_page.SetPlaceholderSync(0); }
    ~UpdatesOff() { m_page.SetPlaceholderSync(1); }
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    CZorBaseSlide& m_page;
};

} // namespace

SizeUpdator* SizeUpdator::Instance()
{
    // Created once, on the first call; the cast below holds because the getter's create function
    // is instantiated for this same class.
    static CQelProcessObjectGetter getter(u"Zor_SizeUpdator", &QelNewProcessObject<SizeUpdator>,
                                          &QelDeleteProcessObject<SizeUpdator>);
    return static_cast<SizeUpdator*>(getter.Get());
}

void SizeUpdator::ScaleShapes(const SlideSizeRecord& oldSize, const SlideSizeRecord& newSize,
                              CZorBaseSlide* page)
{
    if (!page || oldSize == newSize) return;
    // A size without extent gives no ratio.
    if (oldSize.cx <= 0 || oldSize.cy <= 0 || newSize.cx <= 0 || newSize.cy <= 0) return;
    page->EnsureLoaded();
    const UpdatesOff updatesOff(*page);
    // Going from 9144000 x 6858000 to 12192000 x 6858000 gives sx = 4/3 and sy = 1: a frame with x
    // 300 and width 600 gets x 400 and width 800, y and height stay.
    const double sx = double(newSize.cx) / double(oldSize.cx);
    const double sy = double(newSize.cy) / double(oldSize.cy);
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        const Qel::Shape::Forms::FormPtr form = forms.GetAt(i);
        if (!form.Get() || InheritsFrame(*form)) continue;
        Transformation frame = form->GetTransform();
        frame.frame.x = float(frame.frame.x * sx);
        frame.frame.width = float(frame.frame.width * sx);
        frame.frame.y = float(frame.frame.y * sy);
        frame.frame.height = float(frame.frame.height * sy);
        // Must follow the scaling: the fit keeps the scaled centre and height and replaces only
        // the width.
        if (IsSlideImage(*form)) frame = FitSlideImageFrame(newSize, frame);
        WriteFrame(*form, frame);
    }
}

void SizeUpdator::FitNotesSlideImages(CZorBaseSlide* page, const SlideSizeRecord& newSize)
{
    // No old size is needed, as the fit starts from the current height; a second run with the same
    // size changes nothing beyond rounding.
    if (!page || newSize.cx <= 0 || newSize.cy <= 0) return;
    page->EnsureLoaded();
    const UpdatesOff updatesOff(*page);
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        const Qel::Shape::Forms::FormPtr form = forms.GetAt(i);
        if (!form.Get() || !IsSlideImage(*form) || InheritsFrame(*form)) continue;
        WriteFrame(*form, FitSlideImageFrame(newSize, form->GetTransform()));
    }
}

// For a 12192000 x 6858000 slide, a frame at x 100, y 50 of 400 x 270 gets width 270 * 16 / 9 =
// 480; its centre stays at x 300, so x becomes 300 - 240 = 60, and y stays 50.
Transformation FitSlideImageFrame(const SlideSizeRecord& size, const Transformation& frame)
{
    Transformation out = frame;
    const float height = frame.frame.height;
    // The slide's proportions (frames are in document units, sizes in EMU).
    const float width = size.cy > 0 ? float(double(height) * size.cx / size.cy) : frame.frame.width;
    const float centreX = frame.frame.x + frame.frame.width / 2.0f;
    const float centreY = frame.frame.y + frame.frame.height / 2.0f;
    out.frame.x = centreX - width / 2.0f;
    out.frame.y = centreY - height / 2.0f;
    out.frame.width = width;
    out.frame.height = height;
    out.frame.valid = 1;
    return out;
}
