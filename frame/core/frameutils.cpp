/*
 * Compares text without regard to ASCII case, shifts rectangles into bounds and fills mouse
 * records, beside thin look-ups for skin metrics and memory streams. The functions keep no state
 * between calls. Both comparisons share one loop.
 */
#include "frame/core/frameutils.h"

#include "foundation/stream/qelbufio.h"
#include "platform/ui/skin.h"
#include "platform/win/message.h"

#include <algorithm>

namespace FrameUtilsImpl {

unsigned FoldAscii(WCHAR c)
{
    const unsigned u = unsigned(uint16_t(c));
    return (u >= 'a' && u <= 'z') ? u - ('a' - 'A') : u;
}

} // namespace FrameUtilsImpl

int CompareNoCaseAsciiN(const WCHAR* a, const WCHAR* b, int n)
{
    if (!a || !b) return 0;
    for (int i = 0;; ++i) {
        const unsigned fa = FrameUtilsImpl::FoldAscii(a[i]);
        const unsigned fb = FrameUtilsImpl::FoldAscii(b[i]);
        const bool last = n > 0 && i + 1 >= n;
        // The sign is the reverse of strcmp: abc against ABD gives 1, from D minus C. If a ends
        // first, its 0 differs from b's unit, so neither text is read past its terminator.
        if (fa != fb || b[i] == 0 || last) return int(fb) - int(fa);
    }
}

int CompareNoCaseAscii(const WCHAR* a, const WCHAR* b)
{
    return CompareNoCaseAsciiN(a, b, 0);
}

bool ConstrainRectToBounds(const RECT& bounds, RECT& rect)
{
    if (rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
        rect.bottom <= bounds.bottom)
        return true;
    // Tested before moving: once the rectangle is known to fit, pulling one edge in cannot push
    // the opposite edge out.
    if (rect.right - rect.left > bounds.right - bounds.left ||
        rect.bottom - rect.top > bounds.bottom - bounds.top)
        return false;
    // With bounds 0 to 100, left 90 and right 120 give -20, and so 70 to 100.
    const LONG dx =
        bounds.left - rect.left > 0 ? bounds.left - rect.left : std::min<LONG>(bounds.right - rect.right, 0);
    const LONG dy =
        bounds.top - rect.top > 0 ? bounds.top - rect.top : std::min<LONG>(bounds.bottom - rect.bottom, 0);
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    return true;
}

void* DetachMemoryStreamBuffer(CQelMemoryIO& stream, LONG* outSize)
{
    return stream.DetachBlock(outSize);
}

void ResetMemoryStreamForWrite(CQelMemoryIO& stream)
{
    stream.ResetForWrite();
}

int FrameSkinMetricFirst(bool small, bool large)
{
    return QelSkinMetric(large ? 65580 : small ? 65557 : 65545);
}

int FrameSkinMetricSecond(bool small, bool large)
{
    return QelSkinMetric(large ? 65579 : small ? 65556 : 65544);
}

int FrameBarMarginKind(int barKind)
{
    switch (barKind) {
    case 2:
        return 6;
    case 3:
        return 25;
    case 4:
        return 31;
    case 5:
        return 32;
    default:
        return 5;
    }
}

void InitFrameMouseEvent(UINT message, void* item, HWND window, FrameMouseEvent& record, WPARAM wParam,
                         LPARAM lParam, const POINT* windowOrigin)
{
    record.item = item;
    record.window = window;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    // The signed cast keeps points left of the origin negative: 0xFFF6 becomes -10, not 65526.
    record.point.x = LONG(int16_t(LOWORD(DWORD_PTR(lParam))));
    record.point.y = LONG(int16_t(HIWORD(DWORD_PTR(lParam))));
    record.hit = -1;
    // If the item, window or origin is null, the wheel point stays in screen coordinates.
    if (message == WM_MOUSEWHEEL && item && window && windowOrigin) {
        record.point.x -= windowOrigin->x;
        record.point.y -= windowOrigin->y;
    }
}

CQelFrameCmdUICtx::~CQelFrameCmdUICtx()
{
    // The holder is not owned but must still be alive here. Copying is deleted, so one context
    // releases it once.
    if (m_holder) m_holder->ReleaseContext(0);
}
