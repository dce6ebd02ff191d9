/*
 * Shifts a set of forms in page coordinates and returns the record that undoes it. The record is
 * built before anything changes, then the forms are moved and stray connector ends cut, then the
 * enclosing group is refitted. Connector routing comes last because it reads the final positions.
 */
#include "document/shapes/moveforms.h"

#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/editresults.h"
#include "shape/form/form.h"
#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"

using Qel::Shape::Forms;

namespace {

// The snapshot parts of the moved forms (placement, connector ends, group
// children) and of the page's forms (placement, geometry).
constexpr uint32_t kMovedParts =
    Qel::Shape::SnapshotPart::Placement | Qel::Shape::SnapshotPart::Ends | Qel::Shape::SnapshotPart::Children;
constexpr uint32_t kPageParts = Qel::Shape::SnapshotPart::Placement | Qel::Shape::SnapshotPart::Geometry;

// An attached end whose form is not in the moved set is detached.
void CutOutsideEnd(Qel::Shape::ConnectionEnd& end, Forms::const_iterator begin, Forms::const_iterator last)
{
    if (!end.IsAttached()) return;
    if (Qel::Shape::FindFormByIdInRange(begin, last, static_cast<uint32_t>(end.GetFormId())).Get()) return;
    end.Set(-1, -1, {});
}

} // namespace

std::unique_ptr<Qel::Shape::Api::FormResult> MoveFormsBy(float dx, float dy, Forms::const_iterator movedBegin,
                                                         Forms::const_iterator movedEnd,
                                                         Forms::const_iterator pageBegin,
                                                         Forms::const_iterator pageEnd)
{
    const Qel::Shape::FormHandles moved(movedBegin, movedEnd);
    const Qel::Shape::FormHandles page(pageBegin, pageEnd);
    auto result = std::make_unique<Qel::Shape::Api::FormResult>(Qel::Type::Flag(kMovedParts, 0), moved,
                                                                Qel::Type::Flag(kPageParts, 0), page);

    for (const auto& handle : moved) {
        Qel::Shape::Form* form = handle.Get();
        if (!form) continue;
        // The offset is added in world coordinates, so a form inside a scaled group still moves by
        // dx and dy on the page: a world x of 100 with dx 20 becomes 120, and SetWorldTransform
        // turns that back into group terms.
        Qel::Shape::Transformation world = Qel::Shape::GetWorldTransform(*form);
        world.frame.x += dx;
        world.frame.y += dy;
        Qel::Shape::SetWorldTransform(world, *form);
        if (Qel::Shape::Connection* connection = Qel::Shape::ConnectionHolder(form).Get()) {
            CutOutsideEnd(connection->GetStart(), movedBegin, movedEnd);
            CutOutsideEnd(connection->GetEnd(), movedBegin, movedEnd);
        }
    }
    // The root is looked up from the first moved form, so the moved forms are expected to share
    // one top-most form. An empty set or an empty first handle skips the refit.
    if (!moved.empty() && moved.front().Get())
        Qel::Shape::FitGroupToChildren(Qel::Shape::FindRootForm(*moved.front()));
    Qel::Shape::UpdateConnectorsInRange(false, pageBegin, pageEnd);
    return result;
}
