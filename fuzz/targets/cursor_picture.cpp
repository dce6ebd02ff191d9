// A picture file made into a pointer of the show, as a pointer tool that
// names a picture makes it: the first byte picks the show's zoom (1/4 to 4
// in quarters), the rest is the file. A pointer that is made is within the
// window layer's largest size.
#include "../fuzzinput.h"

#include "platform/base/convert.h"
#include "platform/ui/window.h"
#include "ruzu/modes/ruzucursor.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> file;
    if (!file) file = std::make_unique<QelFuzz::TempFile>(".picture");
    QelFuzz::Input in(data, size);
    const float zoom = float(in.Byte() % 16 + 1) / 4.0f;
    file->Write(in.Rest(), in.Remaining());
    const CQelStringW path(QelUtf8ToUtf16(file->Path()).c_str());
    const std::unique_ptr<Stsa::CZorRuzuZoomImageCursor> cursor = Stsa::MakeZoomImageCursor(path, 0, 0, zoom);
    QEL_FUZZ_CHECK(cursor != nullptr);
    SIZE side{};
    POINT hot{};
    if (cursor->GetCursor() && QelGetCursorInfo(cursor->GetCursor(), &side, &hot))
        QEL_FUZZ_CHECK(side.cx > 0 && side.cy > 0 && side.cx <= 1024 && side.cy <= 1024);
    return 0;
}
