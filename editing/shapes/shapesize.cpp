// Sizing, moving, rotating and flipping the selected forms from a parameter
// set: each change present is its own undo step, in a fixed order, and the
// connectors attached to the forms follow.
#include "editing/services/markeredits.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapeopframe.h"
#include "formats/marker/izorautosavemanager.h"
#include "foundation/params/qelparameterset.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/worldtransform.h"

#include <cmath>
#include <functional>

namespace ZorShapeSize {

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;

// Item keys of the parameter set. The subset under kMove has keys of its own: there 0x4000 and
// 0x4001 are the two offsets, not width and height.
constexpr DWORD kWidth = 0x4000;
constexpr DWORD kHeight = 0x4001;
constexpr DWORD kMove = 0x4002;
constexpr DWORD kRotation = 0x4003;
constexpr DWORD kSnap = 0x4004;
constexpr DWORD kFlip = 0x4005;

// A null set counts as having no items.
bool Has(const CQelParameterSet& set, DWORD item)
{
    return set && set->HasItem(item);
}

// The change runs over every form of the range; then the top-most group of
// the first form is refitted, the connectors re-routed and the step recorded.
void RunStep(const ZorShapeFrame::Target& target, const FormHandles& connectors, uint32_t mask, int kind,
             UINT description, const std::function<void(Form&)>& change)
{
    // The result is made before the forms change so that it can hold their former state; it is
    // given the connectors too, because re-routing them belongs to the same step.
    std::unique_ptr<Qel::Shape::Api::FormResult> result =
        Qel::Shape::Api::MakeFormResult(target.range, mask, 0xc, true, connectors);
    for (const SharePtr<Form>& form : target.range)
        if (form.Get()) change(*form);
    // The order matters: the group is fitted to the changed forms first, then the connectors are
    // routed to where the forms ended up.
    Qel::Shape::Api::FitRootGroupOfRange(target.range);
    Qel::Shape::UpdateConnectorsInRange(false, connectors.begin(), connectors.end());
    ZorShapeFrame::Record(target, kind, description,
                          SharePtr<Qel::Shape::Api::ActionResult>::Adopt(std::move(result)));
}

} // namespace ZorShapeSize

// Returns 10 without a set, or the code of a failed selection or connector lookup, in each case
// before a form changes. A set with none of the known items still refreshes and returns 0.
int CZorShapeHandler::ApplyShapeParameters(CQelParameterSet* parameters, int repaint)
{
    IZorMarker* marker = m_marker;
    using namespace ZorShapeSize;
    if (!parameters || !*parameters) return 10;
    const CQelParameterSet set = *parameters; // held for the call
    ZorShapeFrame::Target target;
    if (const int state = TakeSelection(target); state != 0) return state;
    FormHandles connectors;
    if (const int state = ZorShapeFrame::CollectConnectors(target, connectors); state != 0) return state;
    std::unique_ptr<ShapeEditArea> area = repaint ? CreateShapeEditArea(0, marker) : nullptr;

    // Width and height are separate undo steps. A set holding both is undone in two, height first,
    // and the height change works on forms already given their new width.
    if (Has(set, kWidth)) {
        const float width = ParamGetFloat(set, kWidth);
        RunStep(target, connectors, 0x104, 11, 13038,
                [&](Form& form) { Qel::Shape::SetWorldWidthMirrored(form, width); });
    }
    if (Has(set, kHeight)) {
        const float height = ParamGetFloat(set, kHeight);
        RunStep(target, connectors, 0x104, 12, 13039,
                [&](Form& form) { Qel::Shape::SetWorldHeightMirrored(form, height); });
    }
    // Both offsets must be present; a subset with just one is ignored. OffsetForms moves the forms
    // and builds the undo result itself, so RunStep is not used.
    if (CQelParameterSet move; Has(set, kMove) && ParamGetSubSet(set, kMove, move) && move &&
                               move->HasItem(0x4000) && move->HasItem(0x4001)) {
        SharePtr<Qel::Shape::Api::FormResult> result = Qel::Shape::Api::OffsetForms(
            target.range, ParamGetFloat(move, 0x4000), ParamGetFloat(move, 0x4001), connectors);
        ZorShapeFrame::Record(target, 41, 13043, result);
    }
    // The angle is added to the present rotation and is applied only if the snap item is there as
    // well, even if its value is 0.
    if (Has(set, kRotation) && Has(set, kSnap)) {
        const float delta = ParamGetFloat(set, kRotation);
        const bool snap = ParamGetInt(set, kSnap) != 0;
        RunStep(target, connectors, 0x184, 43, 13045,
                [&](Form& form) { Qel::Shape::RotateWorldBy(form, delta, snap); });
    }
    // The item's presence asks for the flip and its value picks the direction: nonzero is
    // vertical, 0 horizontal.
    if (Has(set, kFlip)) {
        const bool vertical = ParamGetInt(set, kFlip) != 0;
        RunStep(target, connectors, 0x184, vertical ? 13 : 14, vertical ? 13040 : 13041, [&](Form& form) {
            if (vertical)
                Qel::Shape::FlipWorldVertically(form);
            else
                Qel::Shape::FlipWorldHorizontally(form);
        });
    }

    // The knobs of a shape whose points are edited follow its new outline.
    ZorShapeFrame::ReselectPointKnobs(marker);
    // Layout, view and idle timer are brought up to date once, after the last step, however many
    // steps ran.
    ZorShapeFrame::RefreshActiveTextEditorLayout(marker);
    target.marker->SiteRefresh();
    if (IZorAutoSaveManager* autosave = target.marker->GetAutoSaveManager()) autosave->RestartIdleTimer();
    if (area) EndShapeEdit(*area);
    return 0;
}
