// The built-in shape animations in the catalog's order: the id, kind, effect
// classes, directions and name of each, the option word that marks its kind,
// and the factory of its class. The classes fill
// their records from here, so that every value is kept in one place.
#pragma once

#include "animation/core/shapeanimation.h"

#include <memory>

namespace Stsa {

struct ShapeAnimationRow
{
    int id;
    int kind;          // ShapeAnimationInfo::Kind
    int classMask;     // option word 3
    int directionMask; // option word 0
    int nameId;        // string id of the name
    int markedWord;    // option word set to 1, 0 for none
    int word2;         // option word 2 is set too
    std::unique_ptr<IShapeAnimation> (*make)();
};

template <class T>
[[nodiscard]] std::unique_ptr<IShapeAnimation> MakeShapeAnimation()
{
    return std::make_unique<T>();
}

int ShapeAnimationRowCount();
const ShapeAnimationRow& ShapeAnimationRowAt(int index);
// The row of an id, null when the id is not a built-in animation.
const ShapeAnimationRow* FindShapeAnimationRow(int id);
// Fills the record from the row of the id; 0 when there is none.
int FillShapeAnimationInfo(int id, ShapeAnimationInfo* record);

} // namespace Stsa
