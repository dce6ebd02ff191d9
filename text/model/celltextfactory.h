// The text of new table cells: the text engine hands the table engine a
// factory that makes an empty text object hosted by the cell, with the
// process face-name table.
#pragma once

#include "foundation/memory/shareptr.h"

namespace Qel::Shape {
class ContentsFactory;
}

// A new factory; the application passes it to the table engine at start-up.
[[nodiscard]] Qel::Memory::SharePtr<Qel::Shape::ContentsFactory> CreateCellTextFactory();
