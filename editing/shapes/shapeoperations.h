// The shape handler's operations on the selection of the editing view:
// restyling, sizing, moving, rotating and flipping the selected forms and
// editing the points of a selected shape's outline. Each change is one undo
// step and repaints what it touched. Results: 0 done (also when nothing was
// to do), 1 the selection does not fit, 10 a needed object is missing;
// further codes per operation.
#pragma once

class CQelParameterSet;
class IZorMarker;

namespace ZorShapeOps {

// Format kinds of FormatShapes: 0 a whole shape format, 1 no fill, 2 a fill
// colour, 3 a texture or picture fill, 4 a fill from a brush set, 5 no
// line, 6 a line colour, 7 a line width, 8 a dash style, 9 arrowheads, 10
// removing an effect, 11 setting one, 12 a shadow colour, 13 a glow colour,
// 14 a shape style, 15 a preset geometry, 16 the aspect-ratio lock, 17 the
// connector type. A picture that cannot be loaded for kind 3 answers 5 (14
// when it is too large), after its message.
int FormatShapes(IZorMarker* marker, CQelParameterSet* parameters, int kind);

// Width 0x4000, height 0x4001, move 0x4002 {0x4000 dx, 0x4001 dy}, rotation
// 0x4003 with its snap flag 0x4004, flip 0x4005 (0 horizontal): each item
// present is one step, in that order. repaint: the operation repaints the
// area it changed.
int ApplyShapeParameters(IZorMarker* marker, CQelParameterSet* parameters, int repaint);

// Point edits of the single selected shape (kinds of PointEditKind) at the
// point named by the sub-set 0x4000 {0x4000 path, 0x4001 point}, with the
// page position of the sub-set 0x4001 {0x4000 x, 0x4001 y} where the kind
// moves something.
enum PointEditKind
{
    AddPoint = 0,
    OpenPath = 1,
    ClosePath = 2,
    DeletePoint = 3,
    SymmetricPoint = 4,
    SmoothPoint = 5,
    CornerPoint = 6,
    DeleteSegment = 7,
    StraightSegment = 8,
    CurvedSegment = 9,
    MoveIncomingHandle = 10,
    MoveOutgoingHandle = 11,
    MovePoint = 12,
};
int EditPoints(IZorMarker* marker, CQelParameterSet* parameters, int kind);

} // namespace ZorShapeOps
