// The built-in slide transitions in the catalog's order: the id, kind,
// accepted directions and name of each and the factory of its class. The
// classes fill their records from here, so that every value is kept in one
// place.
#pragma once

#include "animation/transitions/transition.h"

#include <memory>

namespace Stsa {

struct TransitionRow
{
    int id;
    int kind;       // TransitionInfo::Kind
    int optionMask; // the direction codes it accepts
    int nameId;     // string ids of the name and description
    int descriptionId;
    std::unique_ptr<ITransition> (*make)();
};

template <class T>
[[nodiscard]] std::unique_ptr<ITransition> MakeTransition()
{
    return std::make_unique<T>();
}

constexpr int kBuiltinTransitionFrames = 30;
constexpr int kRandomTransitionId = 100;

int TransitionRowCount();
const TransitionRow& TransitionRowAt(int index);
// The row of an id, null when the id is not a built-in transition.
const TransitionRow* FindTransitionRow(int id);
// Fills the record from the row of the id; 0 when there is none.
int FillTransitionInfo(int id, TransitionInfo* info);

} // namespace Stsa
