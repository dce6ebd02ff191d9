// The built-in scheme names of the shape galleries ("Deep Sea", "Galaxy",
// ...) and their display names, which are string resources 25395 to 25435
// in row order. The theme name mapping asks here first.
#pragma once

#include "foundation/string/qelstring.h"

namespace Qel::Shape {

constexpr int kGalleryNameCount = 41;
constexpr UINT kFirstGalleryNameId = 25395;

// The name of the row (0 to 40); null outside.
const WCHAR* GalleryName(int row);

// The display name of a gallery scheme name: the string of the first row
// whose name equals it exactly (case-sensitive), loaded from the module into
// at most 255 characters; empty when no row has the name or the string
// cannot be loaded.
CQelStringW GalleryDisplayName(const CQelStringW& name, HMODULE module);

} // namespace Qel::Shape
