// Small helpers of the frame library: ASCII case-folding text comparison,
// fitting a rectangle into bounds, handing over a memory stream's block,
// skin metric look-ups, the bar manager's mouse-event record and the base of
// the frames' command-UI contexts.
#pragma once

#include "platform/base/wintypes.h"

class CQelMemoryIO;

// Compares two terminated UTF-16 texts unit by unit, folding only a to z to
// A to Z; stops at the first difference or at b's terminator and answers
// b's folded unit minus a's there (0 for equal texts).
int CompareNoCaseAscii(const WCHAR* a, const WCHAR* b);
// The same, also stopping after n units (0: no limit).
int CompareNoCaseAsciiN(const WCHAR* a, const WCHAR* b, int n);

// Moves rect inside bounds when it sticks out and fits; true when it lies
// inside (or was moved inside), false when it is wider or taller than bounds
// (it is then left as it is).
bool ConstrainRectToBounds(const RECT& bounds, RECT& rect);

// The stream's block, trimmed to its data, for the caller to free; the
// stream keeps nothing. Null when memory runs out.
void* DetachMemoryStreamBuffer(CQelMemoryIO& stream, LONG* outSize);
// Empties the stream and opens it for writing.
void ResetMemoryStreamForWrite(CQelMemoryIO& stream);

// Size-dependent metrics of the skin (large wins over small).
int FrameSkinMetricFirst(bool small, bool large);
int FrameSkinMetricSecond(bool small, bool large);
// The window kind whose margins a bar of the kind uses.
int FrameBarMarginKind(int barKind);

// The bar manager's mouse-event record.
struct FrameMouseEvent
{
    void* item = nullptr;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT point{};
    int hit = -1;
};
// Fills the record; the point comes from lParam's halves, sign-extended.
// For WM_MOUSEWHEEL (screen coordinates) the point is made relative to the
// window when an item with a window is given (its origin: windowOrigin).
void InitFrameMouseEvent(UINT message, void* item, HWND window, FrameMouseEvent& record, WPARAM wParam,
                         LPARAM lParam, const POINT* windowOrigin = nullptr);

// The base of the frames' command-UI contexts: it holds one object, which it
// tells (operation 10 with 0) when the context goes.
class IQelFrameCmdUIHolder
{
public:
    virtual void ReleaseContext(int value) = 0;

protected:
    ~IQelFrameCmdUIHolder() = default;
};

class CQelFrameCmdUICtx
{
public:
    explicit CQelFrameCmdUICtx(IQelFrameCmdUIHolder* holder = nullptr) : m_holder(holder) {}
    virtual ~CQelFrameCmdUICtx();
    CQelFrameCmdUICtx(const CQelFrameCmdUICtx&) = delete;
    CQelFrameCmdUICtx& operator=(const CQelFrameCmdUICtx&) = delete;
    virtual void UpdateControl(void* control) { (void)control; }
    virtual void UpdateControlEx(void* control) { (void)control; }
    virtual int GetInterface() { return 0; }

private:
    IQelFrameCmdUIHolder* m_holder;
};
