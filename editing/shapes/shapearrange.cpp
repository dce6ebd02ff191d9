// The shape handler's arrangement of the selection: grouping, alignment and
// distribution, the stacking order and the rerouting of connectors.
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapehandling.h"
#include "editing/shapes/shapeopframe.h"

#include "document/operations/insertshapes.h"
#include "document/operations/pageoperations.h"
#include "document/operations/slidefromlayout.h"
#include "document/pages/baseslide.h"
#include "document/pages/commentauthors.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/services/editservices.h"
#include "editing/services/markeredits.h"
#include "editing/services/markertext.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/markersite.h"
#include "foundation/property/propertybag.h"
#include "shape/core/units.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/worldtransform.h"
#include "shape/render/imagesource.h"
#include "shape/render/rendercolor.h"
#include "shape/style/imagebrush.h"
#include "shape/table/cellcreation.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/style/tablestylesettings.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;
using Qel::Shape::OptRectF;
using Qel::Shape::Transformation;

namespace ZorShapeHandling {

// The bounding box of the form's frame on the page, turned by its rotation.
OptRectF WorldBounds(const Form& form)
{
    // Page coordinates let forms inside different groups be compared with each other.
    return Qel::Shape::GetRotatedBounds(Qel::Shape::GetWorldTransform(form));
}

// The shift is in page units and goes through the world transform, so size and rotation stay as
// they are. A zero shift returns early and leaves the form unwritten.
void MoveBy(Form& form, float dx, float dy)
{
    if (dx == 0.0f && dy == 0.0f) return;
    Transformation world = Qel::Shape::GetWorldTransform(form);
    world.frame.x += dx;
    world.frame.y += dy;
    Qel::Shape::SetWorldTransform(world, form);
}

// Position (start edge) and extent of a box along the axis.
float Start(const OptRectF& r, bool vertical)
{
    return vertical ? r.y : r.x;
}

float Extent(const OptRectF& r, bool vertical)
{
    return vertical ? r.height : r.width;
}

// Lines up one edge or the centre of each form with the same place on the target box: the
// reference if given, else the union of the forms' bounds. Kinds 0 to 2 work along x, 3 to 5 along
// y.
void AlignForms(const FormHandles& range, int kind, const OptRectF* reference)
{
    OptRectF target;
    if (reference) {
        target = *reference;
    } else {
        // The union is complete before the first form moves, so the moves cannot shift the target.
        for (const SharePtr<Form>& form : range)
            if (form.Get()) OptRectF::Unite(target, WorldBounds(*form));
    }
    const bool vertical = kind >= 3;
    const int edge = kind % 3; // 0 start, 1 centre, 2 end
    // The same measure is taken of target and form, and the difference is the move. Kind 4 gives
    // vertical and edge 1: a target at y 100 with height 200 measures 200, a form at y 0 with
    // height 50 measures 25, so the form moves down by 175.
    auto quantity = [&](const OptRectF& r) {
        return Start(r, vertical) + Extent(r, vertical) * (edge == 0 ? 0.0f : edge == 1 ? 0.5f : 1.0f);
    };
    for (const SharePtr<Form>& form : range) {
        if (form.IsEmpty()) continue;
        const float delta = quantity(target) - quantity(WorldBounds(*form));
        if (delta != 0.0f) MoveBy(*form, vertical ? 0.0f : delta, vertical ? delta : 0.0f);
    }
}

// Makes the gaps between neighbours equal. Without a reference the first and last forms stay put
// and those between them move; with one, the gaps to the reference's two edges count as well, so
// the outer forms move too.
void DistributeForms(const FormHandles& range, bool vertical, const OptRectF* reference)
{
    struct Entry
    {
        OptRectF bounds;
        Form* form;
    };
    std::vector<Entry> entries;
    for (const SharePtr<Form>& form : range)
        if (form.Get()) entries.push_back({WorldBounds(*form), form.Get()});
    // The stable sort keeps forms with the same start in their range order.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return Start(a.bounds, vertical) < Start(b.bounds, vertical);
    });
    // The bounds are read again after a move because the next form is placed from this one's new
    // end.
    auto moveTo = [&](Entry& entry, float start) {
        const float delta = start - Start(entry.bounds, vertical);
        if (delta == 0.0f) return;
        MoveBy(*entry.form, vertical ? 0.0f : delta, vertical ? delta : 0.0f);
        entry.bounds = WorldBounds(*entry.form);
    };
    // The outer forms first go flush with the reference's edges, so that the gaps summed below add
    // up to all the free room in the reference.
    if (reference && !entries.empty()) {
        moveTo(entries.front(), Start(*reference, vertical));
        Entry& last = entries.back();
        moveTo(last,
               Start(*reference, vertical) + Extent(*reference, vertical) - Extent(last.bounds, vertical));
    }
    if (entries.size() < 2) return;
    // Overlapping neighbours count as negative gaps. If the sum is negative, the shared gap is
    // too, and the forms end up overlapping evenly.
    float sum = 0.0f;
    for (size_t i = 1; i < entries.size(); ++i)
        sum += Start(entries[i].bounds, vertical) -
               (Start(entries[i - 1].bounds, vertical) + Extent(entries[i - 1].bounds, vertical));
    // Forms 10 wide at 0, 20 and 90 have gaps of 10 and 60. Without a reference, 70 over 2 spaces
    // gives 35 and the middle form goes to 45. With a reference from 0 to 100 there are 4 spaces,
    // the gap is 17.5, and the forms go to 17.5, 45 and 72.5.
    const float spaces = float(entries.size()) - 1.0f + (reference ? 2.0f : 0.0f);
    const float gap = sum != 0.0f ? sum / spaces : 0.0f;
    if (reference) {
        float edge = Start(*reference, vertical);
        for (Entry& entry : entries) {
            moveTo(entry, edge + gap);
            edge = Start(entry.bounds, vertical) + Extent(entry.bounds, vertical);
        }
    } else {
        // Must run from first to last, since each start is taken from the neighbour already
        // placed. The loop stops short of the last form, which stays where it is.
        for (size_t i = 1; i + 1 < entries.size(); ++i)
            moveTo(entries[i],
                   Start(entries[i - 1].bounds, vertical) + Extent(entries[i - 1].bounds, vertical) + gap);
    }
}

} // namespace ZorShapeHandling

using ZorShapeHandling::ActionPtr;

int CZorShapeHandler::GroupSelection()
{
    return RegroupSelection(true);
}

int CZorShapeHandler::UngroupSelection()
{
    return RegroupSelection(false);
}

// Returns 10 without a selection or page and 1 if the range does not allow the change. After that
// it returns 0, even when the operation gave no result and nothing was recorded.
int CZorShapeHandler::RegroupSelection(bool group)
{
    if (!Selection()) return 10;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    if (!(group ? Qel::Shape::Api::CanGroup(range) : Qel::Shape::Api::CanUngroup(range))) return 1;
    // Taken now because the selection is replaced below, and FinishEdit needs the bounds of the
    // old one.
    const OptRectF bounds = SelectionBounds();
    bool animationsRemoved = false;
    {
        // The forms' animations go in the same step.
        const ZorShapeHandling::OneUndoStep step(m_marker->CurrentUndoManager());
        animationsRemoved = RemoveAnimationsOfForms(page, range);
        // The snapshot has to come before the selection changes; Record gets it as the state
        // before the edit.
        auto before = Snapshot();
        Qel::Shape::Forms& forms = page->GetContent().GetForms();
        if (group) {
            std::unique_ptr<Qel::Shape::Api::GroupingResult> grouped =
                Qel::Shape::Api::GroupForms(forms, range);
            if (grouped && grouped->group.form.Get()) {
                // The new group is selected before the next line moves the result away and leaves
                // the pointer null.
                SelectForm(grouped->group.status, grouped->group.form, 1);
                Record(44, 13046, page, ActionPtr::Adopt(std::move(grouped)), std::move(before));
            }
        } else if (std::unique_ptr<Qel::Shape::Api::UngroupingResult> ungrouped =
                       Qel::Shape::Api::UngroupForms(forms, range)) {
            // The members are selected one at a time, so the old selection is cleared first. The
            // loop reads the result's list before Record takes ownership of the result.
            ClearSelection();
            for (const Qel::Shape::FormWithStatus& member : ungrouped->after)
                SelectForm(member.status, member.form, 0);
            Record(45, 13047, page, ActionPtr::Adopt(std::move(ungrouped)), std::move(before));
        }
    }
    // Runs after the block has closed the undo step, and only if animations were really removed.
    if (animationsRemoved) NotifyTimelineChanged();
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    FinishEdit(bounds);
    return 0;
}

// Does the moving for AlignSelection and returns what undo needs, without recording it. The order
// matters: save the old state, detach selected connectors, place the forms, refit the groups above
// them, then route the connectors. An invalid reference gives an empty result and changes nothing.
SharePtr<Qel::Shape::Api::FormResult> CZorShapeHandler::ArrangeForms(const FormHandles& range, int kind,
                                                                     const OptRectF* reference,
                                                                     const FormHandles& connectors)
{
    if (reference && !reference->valid) return {};
    // Placement of the forms and the groups above them, geometry and ends
    // of the connectors.
    auto result = std::make_unique<Qel::Shape::Api::FormResult>(Qel::Type::Flag(0x84, 0), range,
                                                                Qel::Type::Flag(0x8c, 0), connectors);
    // The third list keeps data of the groups above the forms. It is filled before anything moves,
    // because refitting the groups later changes them as well.
    result->third = std::make_unique<Qel::Shape::DataList>();
    for (Form* group : Qel::Shape::Api::CollectOwnerGroups(range)) {
        Qel::Shape::DataPtr data;
        group->CreateData(data, Qel::Type::Flag(4, 0));
        if (!data.IsEmpty()) result->third->push_back(data);
    }
    // A selected connector is itself being placed, so both its ends let go of their forms; it is
    // then free to stand where the arrangement puts it.
    for (const SharePtr<Form>& form : range)
        if (Qel::Shape::Connection* connection = Qel::Shape::ConnectionHolder(form.Get()).Get()) {
            connection->GetStart().Set(0, -1, SharePtr<Form>());
            connection->GetEnd().Set(0, -1, SharePtr<Form>());
        }
    // Kinds 0 to 5 align, 6 distributes along x and 7 along y. Another kind moves nothing, but the
    // groups are still refitted and the result still returned.
    if (kind >= 0 && kind <= 5)
        ZorShapeHandling::AlignForms(range, kind, reference);
    else if (kind == 6 || kind == 7)
        ZorShapeHandling::DistributeForms(range, kind == 7, reference);
    // A group's frame has to fit its children again once they have moved, so this comes after the
    // placement.
    for (Form* group : Qel::Shape::Api::CollectOwnerGroups(range))
        Qel::Shape::FitGroupToChildren(*group);
    // Routing comes last, when the forms and groups are in their final places.
    Qel::Shape::UpdateConnectorsInRange(true, connectors.begin(), connectors.end());
    return SharePtr<Qel::Shape::Api::FormResult>::Adopt(std::move(result));
}

// Returns 10 without a selection or page and 1 if the properties, the form count and the presence
// of a reference do not allow this kind. A null reference aligns the forms to each other.
int CZorShapeHandler::AlignSelection(int kind, const OptRectF* reference)
{
    IZorShapeScan* scan = Selection();
    if (!scan) return 10;
    Qel::Property::PropertyBagPtr properties;
    m_marker->GetEditorProperties(properties);
    if (!CanAlignShapes(properties, reference != nullptr, kind, scan->GetCount())) return 1;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    FormHandles connectors = ZorShapeHandling::AttachedConnectors(page->GetContent().GetForms(), range);
    // The attached connectors move along with the forms, so they are included in the bounds here
    // and passed to FinishEdit again.
    const OptRectF bounds = SelectionBounds(&connectors);
    auto before = Snapshot();
    SharePtr<Qel::Shape::Api::FormResult> arranged = ArrangeForms(range, kind, reference, connectors);
    // The result is empty only for an invalid reference; then no undo step is recorded, though the
    // edit still finishes and returns 0.
    if (arranged.Get()) Record(48, 13050, page, ActionPtr::FromBlock(arranged.GetBlock()), std::move(before));
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    FinishEdit(bounds, &connectors);
    return 0;
}

// Mode and step go to ReorderForms unchanged. An empty selection is refused with 1, a missing one
// with 10.
int CZorShapeHandler::OrderSelection(int mode, int step)
{
    IZorShapeScan* scan = Selection();
    if (!scan) return 10;
    if (scan->GetCount() == 0) return 1;
    Qel::Property::PropertyBagPtr properties;
    m_marker->GetEditorProperties(properties);
    // Missing properties are refused just like a flag that is not off.
    if (!properties.Get() || !Qel::Shape::FormBagFlagIsOff(properties, Qel::Property::PropertyKey(316)))
        return 1;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    const OptRectF bounds = SelectionBounds();
    auto before = Snapshot();
    std::unique_ptr<Qel::Shape::Api::OrderResult> order =
        Qel::Shape::Api::ReorderForms(range, mode, step, page->GetContent().GetForms());
    // A form already as far as it can go may give no entries; then there is no undo step.
    if (order && !order->entries.empty()) {
        // The editor interface is told first, because Record takes ownership of the order. A view
        // without that interface is skipped.
        if (IZorShapeEditorInterface* editor = m_marker->GetSite()->GetEditorInterface())
            editor->TakeOrderChange(*order);
        Record(60, 13065, page, ActionPtr::Adopt(std::move(order)), std::move(before));
    }
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    FinishEdit(bounds);
    return 0;
}

// Routes the connectors attached to the selected forms anew and leaves the forms in place. With no
// such connector no undo step is made, but the site is still told and the edit still finished.
int CZorShapeHandler::RerouteConnectors()
{
    if (!Selection()) return 10;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    FormHandles connectors = ZorShapeHandling::AttachedConnectors(page->GetContent().GetForms(), range);
    const OptRectF bounds = SelectionBounds(&connectors);
    if (!connectors.empty()) {
        auto before = Snapshot();
        // Built before the routing, so that it holds the connectors as they were for undo.
        auto result = std::make_unique<Qel::Shape::Api::FormResult>(Qel::Type::Flag(0x18c, 0), connectors);
        Qel::Shape::UpdateConnectorsInRange(true, connectors.begin(), connectors.end());
        Record(191, 13283, page, ActionPtr::Adopt(std::move(result)), std::move(before));
    }
    if (IZorMarkerSite* site = m_marker->GetSite()) site->OnConnectorsRerouted();
    FinishEdit(bounds, &connectors);
    return 0;
}
