// Image file kinds by file extension (0 unknown, 1 bmp ... 19 svg).
#pragma once

#include "foundation/string/qelstring.h"

namespace Qel::Util {

int GetImageFileKind(const CQelStringW& path);
// The first extension of a kind (".jpg" for 2), empty for any other kind.
CQelStringW GetImageFileExtension(int kind);

} // namespace Qel::Util
