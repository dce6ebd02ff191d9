/*
 * Finds the chart or embedded object under a double click and hands it the click through an editor
 * made at that moment. The point is turned from view pixels into the page's own units, and the
 * page's forms are then searched from the last to the first, down through groups. The search
 * returns a raw form pointer, so the page is held for the whole call.
 */
#include "app/window/slideobjects.h"

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/charteditor.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/oleobjecteditor.h"
#include "shape/core/emu.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"
#include "shape/style/shapesurface.h"

#include <memory>

namespace {

// The graphic of the form, or of the topmost of its members, under the
// point, when it is a chart or an embedded object; null otherwise.
Qel::Shape::Form* ObjectIn(Qel::Shape::Form& form, Qel::Shape::PointF point)
{
    // Tested before the members, so a hidden group hides everything in it.
    if (form.IsHidden()) return nullptr;
    if (form.GetChildCount() > 0) {
        for (int c = form.GetChildCount(); c-- > 0;) {
            Qel::Memory::SharePtr<Qel::Shape::Form> child;
            form.GetChild(child, c);
            if (Qel::Shape::Form* found = child.Get() ? ObjectIn(*child, point) : nullptr) return found;
        }
        return nullptr;
    }
    Qel::Shape::GraphicFrame* frame = Qel::Shape::GraphicFrameHolder(form).Get();
    Qel::Shape::Form* graphic = frame ? frame->GetGraphic().Get() : nullptr;
    // Other kinds of form count as no find and the search goes on, so a chart beneath a text box
    // is still reached.
    if (!dynamic_cast<CZorChart*>(graphic) && !dynamic_cast<CZorOleObject*>(graphic)) return nullptr;
    return Qel::Shape::GetWorldTransform(*graphic).frame.Normalized().Contains(point.x, point.y) ? graphic
                                                                                                 : nullptr;
}

Qel::Shape::Form* ObjectAt(const Qel::Shape::Forms& forms, Qel::Shape::PointF point)
{
    for (int i = forms.GetCount(); i-- > 0;)
        if (Qel::Shape::Form* form = forms.GetAt(i).Get())
            if (Qel::Shape::Form* found = ObjectIn(*form, point)) return found;
    return nullptr;
}

} // namespace

bool OpenSlideObjectAt(HWND view, CZorDocument& document, int slide, const RECT& slideRect, POINT point)
{
    if (point.x < slideRect.left || point.x >= slideRect.right || point.y < slideRect.top ||
        point.y >= slideRect.bottom)
        return false;
    if (slide < 0 || UINT(slide) >= document.GetSlideCount()) return false;
    const Qel::Memory::SharePtr<CZorSlidePage> held = document.GetSlideAt(UINT(slide));
    CZorSlidePage* page = held.Get();
    float cx = 0.0f, cy = 0.0f;
    document.GetSlideSizeF(cx, cy);
    if (!page || !(cx > 0.0f)) return false;
    page->EnsureLoaded();
    // The view shows the page at 96 pixels per inch times this scale, its
    // top-left corner at the slide rectangle's.
    const float scale = float(slideRect.right - slideRect.left) / (cx / Qel::Shape::kEmuPerPixelF);
    if (!(scale > 0.0f)) return false;
    // A slide 960 pixels wide at 96 per inch, shown 480 wide, has scale 0.5. With its left edge at
    // 100 the offset is 200, so a click at x 340 gives 680 - 200 = 480 pixels, the middle of the
    // slide, which is then converted to EMU.
    const Qel::Shape::PointF offset{float(slideRect.left) / scale, float(slideRect.top) / scale};
    const Qel::Shape::PointF at{(float(point.x) / scale - offset.x) * Qel::Shape::kEmuPerPixelF,
                                (float(point.y) / scale - offset.y) * Qel::Shape::kEmuPerPixelF};
    Qel::Shape::Form* graphic = ObjectAt(page->GetContent().GetForms(), at);
    if (auto* chart = dynamic_cast<CZorChart*>(graphic)) {
        Qel::Shape::Surface surface(view, offset, scale, page->GetColorMap(), page->GetTheme().Get());
        // The chart's editor decides whether the click was taken; for an embedded object, below,
        // it always counts as taken.
        return chart->CreateEditor(0)->OnLButtonDblClk(surface, at);
    }
    if (auto* object = dynamic_cast<CZorOleObject*>(graphic)) {
        object->CreateEditor(0)->OnLButtonDblClk();
        return true;
    }
    return false;
}
