// StreamData to and from files and module resources.
#pragma once

#include "shape/core/streamdata.h"

namespace Qel::Util {
class LibraryHandle;
}

namespace Qel::Shape {

// A resource's bytes copied into new StreamData; empty when the module, the
// resource or its bytes are missing.
[[nodiscard]] StreamDataPtr LoadResourceData(LPCWSTR type, LPCWSTR name,
                                             const Qel::Util::LibraryHandle& module);
// Writes the bytes whole (temporary file beside the target, then renamed);
// false for an empty handle or no bytes.
[[nodiscard]] bool SaveStreamDataToFile(const StreamDataPtr& data, const CQelStringW& path);

} // namespace Qel::Shape
