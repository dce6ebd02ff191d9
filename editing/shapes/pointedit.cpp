// Editing the points of the single selected shape's outline: each change
// (adding, deleting, opening, closing, retyping, moving points and handles)
// is one undo step that keeps the shape's text, picture and connectors in
// place.
#include "editing/services/markeredits.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapeopframe.h"
#include "editing/undo/formundoitem.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "platform/win/message.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/pointknobs.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"
#include "shape/render/pathmodel.h"

#include <cmath>

namespace ZorPointEdit {

using Qel::Memory::SharePtr;
using Qel::Shape::PointF;
using Qel::Shape::Editor::PointKnob;
using Qel::Shape::Editor::PointKnobs;

// One rule row for each edit kind. EditPoints checks the selection and frames the edit, and
// RunKind looks up the row, tests the parameters, collects connectors, runs the edit and records
// the undo step. A new kind therefore needs a row at its own index as well as a case in the
// switch.
struct KindInfo
{
    // The kind needs a second parameter subset with a page position; without one RunKind gives up
    // before changing anything.
    bool needsTarget;
    // CollectConnectors has to succeed before the edit. When false, the outline edit is handed an
    // empty connector list.
    bool connectors;
    int check; // 0 none, 1 in a closed figure, 2 in an open one, 3 may be deleted
    // Copied to OutlineEdit::refitGroup, so it has an effect only on kinds that go through
    // EditOutline. The rows that set it are the same ones that need a target.
    bool groupRefit;
    int undoKind;
    UINT description;
};

// By kind, 0 to 12.
constexpr KindInfo kKinds[] = {
    {true, true, 0, true, 173, 13258},    {false, true, 1, false, 175, 13260},
    {false, true, 2, false, 176, 13261},  {false, true, 3, false, 179, 13259},
    {false, false, 0, false, 182, 13266}, {false, false, 0, false, 180, 13265},
    {false, false, 0, false, 181, 13267}, {false, true, 1, false, 174, 13259},
    {false, false, 0, false, 177, 13262}, {false, false, 0, false, 11, 13263},
    {true, true, 0, true, 183, 13268},    {true, true, 0, true, 184, 13269},
    {true, true, 0, true, 185, 13270},
};

// The high bit of GetKeyState is set while a key is down; the low bit is only the toggle state.
// The answer matches the input messages this thread has already taken from its queue, not the
// keyboard at this very instant.
bool KeyDown(int generic, int left, int right)
{
    return (GetKeyState(generic) & 0x8000) || (GetKeyState(left) & 0x8000) || (GetKeyState(right) & 0x8000);
}

// Moves the incoming (or outgoing) handle of the knob to the target; the
// other handle follows by the point's type and the modifier keys.
void MoveHandle(PointKnob& knob, PointF target, bool incoming)
{
    // Read before either handle is set, so the length measured below is the one from before the
    // move. With no opposite handle only the dragged one changes.
    const auto opposite = incoming ? knob.GetOutgoingHandleOrPartner() : knob.GetIncomingHandleOrPartner();
    if (opposite) {
        const PointF a = knob.GetAnchor();
        const double d = std::hypot(target.x - a.x, target.y - a.y);
        // The half turn points the opposite handle away from the target, on one line through the
        // anchor. With the anchor at (0, 0) and the target at (3, 4), d is 5: taking that length
        // puts the opposite handle at (-3, -4), while keeping an own length of 10 puts it at (-6,
        // -8).
        const double b = std::atan2(target.y - a.y, target.x - a.x) + 3.14159265358979323846;
        const int type = knob.GetPointType();
        // A negative length means the opposite handle stays where it is. Zero is a real length and
        // puts the handle on the anchor.
        double length = -1;
        // Ctrl, or type 2, turns the opposite handle but keeps its length. It is tested first, so
        // it wins when Shift is held too or the point has type 1, which give both handles the same
        // length.
        if (KeyDown(VK_CONTROL, 162, 163) || type == 2)
            length = std::hypot(opposite->x - a.x, opposite->y - a.y);
        else if (KeyDown(VK_SHIFT, 160, 161) || type == 1)
            length = d;
        if (length >= 0) {
            const PointF moved{float(a.x + length * std::cos(b)), float(a.y + length * std::sin(b))};
            if (incoming)
                knob.SetOutgoingHandle(moved);
            else
                knob.SetIncomingHandle(moved);
        }
    }
    if (incoming)
        knob.SetIncomingHandle(target);
    else
        knob.SetOutgoingHandle(target);
}

// The point edit state of the view, when it has its knobs.
Qel::Shape::Editor::PointEditState* PointState(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr;
    Qel::Shape::Editor::PointEditState* state = selection ? selection->GetPointEdit() : nullptr;
    // A state without knobs is returned as null, so a caller that gets a state can dereference its
    // knobs without a further test.
    return state && state->GetKnobs().Get() ? state : nullptr;
}

// Checks 1 to 3 ask the knobs of the view's point edit state, so those kinds are refused when the
// view has none. Check 0 passes without looking at the state. The shape is needed only to tell
// whether it is a picture.
bool PassesCheck(IZorMarker* marker, int check, int path, int point, Qel::Shape::Form& shape)
{
    if (check == 0) return true;
    Qel::Shape::Editor::PointEditState* state = PointState(marker);
    if (!state) return false;
    const PointKnobs& knobs = *state->GetKnobs();
    switch (check) {
    case 1:
        return knobs.IsInClosedSubpath(path, point);
    case 2:
        // HasPoint is asked as well, so that a point that does not exist is not taken for one in
        // an open figure.
        return knobs.HasPoint(path, point) && !knobs.IsInClosedSubpath(path, point);
    default:
        return knobs.CanDeletePoint(path, point, Qel::Shape::PictureHolder(shape).Get() != nullptr);
    }
}

// Each failed test returns before the shape is changed and leaves no undo entry; the caller is not
// told. The kind indexes kKinds unchecked, so it must already be in range.
void RunKind(IZorMarker* marker, const ZorShapeFrame::Target& target, const CQelParameterSet& parameters,
             int kind)
{
    const KindInfo& info = kKinds[kind];
    CQelParameterSet pointSet, targetSet;
    // The same two keys serve both subsets: in the point set they hold the path and point indexes,
    // in the target set the x and y of a page position.
    if (!parameters || !ParamGetSubSet(parameters, 0x4000, pointSet) || !pointSet ||
        !pointSet->HasItem(0x4000) || !pointSet->HasItem(0x4001))
        return;
    // For kinds without a target the subset is not even read, so targetSet stays empty and the
    // page position becomes (0, 0).
    if (info.needsTarget && (!ParamGetSubSet(parameters, 0x4001, targetSet) || !targetSet ||
                             !targetSet->HasItem(0x4000) || !targetSet->HasItem(0x4001)))
        return;
    const int path = ParamGetInt(pointSet, 0x4000), point = ParamGetInt(pointSet, 0x4001);
    const PointF page =
        targetSet ? PointF{ParamGetFloat(targetSet, 0x4000), ParamGetFloat(targetSet, 0x4001)} : PointF{};
    Qel::Shape::Form* selected = target.scan->GetFormAt(0);
    if (!selected || target.range.empty()) return;
    Qel::Shape::Form& shape = *target.range.front();
    Qel::Shape::FormHandles connectors;
    if (info.connectors && ZorShapeFrame::CollectConnectors(target, connectors) != 0) return;
    if (!PassesCheck(marker, info.check, path, point, shape)) return;

    SharePtr<Qel::Shape::Api::SegmentResult> result;
    // Five kinds have an edit function of their own. The rest share EditOutline and differ only in
    // what the operation does to the knobs.
    switch (kind) {
    case SymmetricPoint:
        result = Qel::Shape::SymmetricPointEdit(shape, path, point);
        break;
    case SmoothPoint:
        result = Qel::Shape::SmoothPointEdit(shape, path, point);
        break;
    case CornerPoint:
        result = Qel::Shape::CornerPointEdit(shape, path, point);
        break;
    case StraightSegment:
        result = Qel::Shape::StraightenSegmentEdit(shape, path, point);
        break;
    case CurvedSegment:
        result = Qel::Shape::CurveSegmentEdit(shape, path, point);
        break;
    default: {
        Qel::Shape::OutlineEdit edit;
        edit.path = path;
        edit.point = point;
        edit.connectors = connectors;
        edit.refitGroup = info.groupRefit;
        edit.glueFirst = kind == MoveIncomingHandle || kind == MoveOutgoingHandle;
        const bool picture = Qel::Shape::PictureHolder(shape).Get() != nullptr;
        // The operation captures locals of this function by reference, so it must not be kept or
        // run after RunKind returns.
        edit.operation = [&](PointKnobs& knobs, const Qel::Shape::Transformation& world) {
            // The target in the named path's own coordinates.
            const Qel::Shape::PathCommandList& list = knobs.GetPaths().GetAt(size_t(path));
            // The path gets the magnitudes of the frame's width and height, so a negative extent
            // does not reach GetSize.
            const Qel::Shape::SizeF size =
                list.GetSize(std::fabs(world.frame.width), std::fabs(world.frame.height));
            // Kinds without a target convert (0, 0) here; the cases that open, close or delete do
            // not read the result.
            const PointF local = Qel::Shape::WorldToGeometryPoint(world, page, size);
            switch (kind) {
            case AddPoint:
                knobs.AddPoint(path, point, local);
                break;
            case OpenPath:
                knobs.OpenPath(path, point);
                break;
            case ClosePath:
                knobs.ClosePath(path, point);
                break;
            case DeletePoint:
                knobs.DeletePoint(path, point, picture);
                break;
            case DeleteSegment:
                knobs.DeleteSegment(path, point);
                break;
            case MoveIncomingHandle:
            case MoveOutgoingHandle:
                MoveHandle(*Qel::Shape::Editor::GetPointKnob(knobs, path, point), local,
                           kind == MoveIncomingHandle);
                break;
            case MovePoint: {
                const Qel::Shape::Editor::PointKnobPtr knob =
                    Qel::Shape::Editor::GetPointKnob(knobs, path, point);
                knob->MoveTo(local);
                break;
            }
            default:
                break;
            }
        };
        result = Qel::Shape::EditOutline(shape, edit);
        break;
    }
    }
    // An edit that gave no result leaves no undo step.
    if (result.IsEmpty()) return;
    // The undo entry carries the point edit state only if the view has one after the edit;
    // otherwise Record gets null.
    auto pointEdit = std::make_unique<PointEditRef>();
    pointEdit->state = PointState(marker);
    ZorShapeFrame::Record(target, info.undoKind, info.description,
                          SharePtr<Qel::Shape::Api::ActionResult>::FromBlock(result.GetBlock()),
                          pointEdit->state ? std::move(pointEdit) : nullptr);
}

} // namespace ZorPointEdit

// Returns 1 when the selection does not fit. Once the edit has begun it returns 0, even if RunKind
// turned the request down.
int CZorShapeHandler::EditPoints(CQelParameterSet* parameters, int kind)
{
    IZorMarker* marker = m_marker;
    // Exactly one selected shape (groups and graphic frames are not).
    IZorShapeScan* scan = Selection();
    if (!scan || scan->GetCount() != 1 || !Qel::Shape::ShapeHolder(scan->GetFormAt(0)).Get()) return 1;
    ZorShapeFrame::Target target;
    if (TakeSelection(target) != 0) return 1;
    ShapeEditArea area;
    BeginShapeEdit(area, marker, 0);
    // Keeps the kind within the table that RunKind indexes. A kind out of range or missing
    // parameters skips the edit but not the closing steps below.
    if (kind >= 0 && kind <= MovePoint && parameters)
        ZorPointEdit::RunKind(marker, target, *parameters, kind);
    // Knobs and geometry are refreshed whether or not anything changed, and before EndShapeEdit
    // closes what BeginShapeEdit opened.
    ZorShapeFrame::ReselectPointKnobs(marker);
    ZorShapeFrame::NotifyGeometryChanged(marker);
    EndShapeEdit(area);
    return 0;
}
