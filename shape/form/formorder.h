// Reordering of a list of forms by per-form offsets.
#pragma once

#include "foundation/memory/shareptr.h"

#include <vector>

namespace Qel::Shape {

class Form;

// Moves the form at indexes[i] by offsets[i] positions, for each i in order
// (in reverse order with reverse set); indexes refer to the list as it is
// when the entry is handled. A target before the start is taken as 0, one at
// or past the end appends. Nothing when the lists differ in length or are
// empty; entries whose index lies outside the list are skipped.
void MoveFormsByOffsets(std::vector<Memory::SharePtr<Form>>& forms, const std::vector<int>& indexes,
                        const std::vector<int>& offsets, bool reverse);

} // namespace Qel::Shape
