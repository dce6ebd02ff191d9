// The presenter's tools of one show view, as the show commands choose them:
// the pointers (the arrow, picture and laser pointers), the pens, the break
// screen, the spotlight and the stamps. Every show view's holder of tools
// answers this face; the commands reach it through the view:
//     dynamic_cast<IZorRuzuToolHolder*>(view->GetStateEditorHolder())
// Each Set... builds the tool for that one view; the pointers become the
// view's default tool as well, the other tools only the current one, so
// that Escape (or RestoreDefaultTool) returns to the last pointer chosen.
#pragma once

#include "commands/ruzuhost.h"

// A pointer picture: an absolute file path and the hot spot in the
// picture's own pixels; animated set for an animated cursor file (shown at
// its own size, never scaled by the zoom).
struct ZorRuzuCursorImage
{
    const char16_t* path = nullptr;
    int hotX = 0;
    int hotY = 0;
    int animated = 0;
};

class IZorRuzuToolHolder : public IZorRuzuStateEditorHolder
{
public:
    // The default tool becomes current again (when it is not already) and
    // is reset.
    virtual void RestoreDefaultTool() = 0;
    // Leaves the current tool as from the keyboard, in every view of the
    // show (the break screen before a page move).
    virtual void ExitCurrentTool() = 0;
    // The results: 1 when the tool was built and installed, 0 otherwise.
    // The arrow pointer (image null: the system arrow) that hides itself by
    // the pointer mode (0 after a rest, 1 always shown, 2 always hidden).
    virtual int SetArrowTool(UINT command, const ZorRuzuCursorImage* image, int pointerMode, int visible) = 0;
    // A plain pointer of the picture (or animated cursor).
    virtual int SetPointerTool(UINT command, const ZorRuzuCursorImage* image) = 0;
    // Pen preset 0 to 3 (GetInkPenPreset).
    virtual int SetInkTool(UINT command, int preset) = 0;
    // The break screen in the fill colour.
    virtual int SetBreakTool(UINT command, int pointerMode, COLORREF fill) = 0;
    virtual int SetSpotlightTool(UINT command) = 0;
    // Stamps of the picture at the size in page pixels; a side of -1 takes
    // the picture's own size, each side kept within 32 to 320.
    virtual int SetStampTool(UINT command, const char16_t* path, SIZE size) = 0;

protected:
    ~IZorRuzuToolHolder() = default;
};
