#include "ruzu/animation/animatedtextlayout.h"

#include "animation/core/ruzutext.h"
#include "animation/text/animatedtextpainter.h"
#include "animation/text/textunitops.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "document/shapes/zorshape.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzushape.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/form.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "text/model/textobject.h"

namespace Stsa {

bool PrepareRuzuShapeText(CZorRuzuShape& shape, Qel::Shape::Surface& surface,
                          CZorTextAnimationContainerList& list)
{
    int id = 0;
    CZorTextObject* text = shape.GetForm() ? GetTextObjectOfForm(shape.GetForm()) : nullptr;
    // The prompt of an empty placeholder is not shown in the show.
    if (!text || text->IsPlaceholderTextShown() || !shape.HasText() || !shape.GetId(&id)) return false;
    const int before = list.Count();
    text->DrawToAnimationContainer(surface, Qel::Type::Flag(), &list);
    if (list.Count() <= before) return false;
    list.faceKey = text->GetFontReference();
    // The text engine names neither the shape nor a font scale; a rotated
    // text is recorded upright and turned about its frame's centre when
    // drawn.
    for (int i = before; i < list.Count(); ++i) {
        CZorTextAnimationContainer* container = list.ContainerAt(i);
        if (!container) continue;
        container->shapeId = id;
        if (container->fontScale <= 0) container->fontScale = 100;
        container->rotate = container->rotation != 0.0f ? 1 : 0;
    }
    return true;
}

void LayOutPageAnimatedText(CZorRuzuPage& page)
{
    RegisterTextPieceRelease();
    CZorTextAnimationContainerList& list = page.GetTextContainers();
    page.GetTextUnits().SetList(&list);
    list.Clear();
    CZorSlidePage* slide = page.GetSlidePage();
    CZorRuzuShapeContainer* shapes = page.GetRuzuShapes();
    if (!slide || !shapes) return;
    const auto* timeline = dynamic_cast<const AnimationTimeline*>(slide->GetTimeline());
    // Text is measured at 96 pixels per inch: the surface gives the
    // measuring a device, and the pieces' colours the slide's colour map
    // and theme (a link's colour, like any scheme colour, comes from the
    // theme).
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = slide->GetTheme();
    Qel::Shape::Surface surface(Qel::Shape::Render::SizeI{32, 32}, Qel::Shape::PointF{0, 0},
                                slide->GetColorMap(), theme.Get());
    if (!surface.GetImpl()) return;
    for (const std::unique_ptr<CZorRuzuShape>& shape : shapes->GetShapes()) {
        if (!shape || shape->IsMasterShape() || !shape->IsAnimated()) continue;
        const int before = list.Count();
        if (!PrepareRuzuShapeText(*shape, surface, list)) continue;
        int id = 0;
        shape->GetId(&id);
        // A text that first enters waits hidden for its effect.
        const AnimationEvent* first = timeline ? timeline->FindEventOfShape(id) : nullptr;
        const bool hidden = first && EventStartsHidden(*first);
        for (int i = before; i < list.Count(); ++i)
            if (CZorTextAnimationContainer* container = list.ContainerAt(i))
                SetAllUnitsVisible(*container, hidden ? 0 : 1);
    }
}

} // namespace Stsa
