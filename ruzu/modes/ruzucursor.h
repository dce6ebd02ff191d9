// The show's pointers: a picture turned into a pointer at the show's zoom
// with its hot spot scaled alike, the first picture of an animated cursor
// file, and the object that hides the pointer (and with it the toolbar)
// after it rested for five seconds, or keeps it shown or hidden.
#pragma once

#include "foundation/string/qelstring.h"
#include "ruzu/view/stateeditor.h"

#include <memory>

namespace Qel::Gdiplus {
class Bitmap;
}

namespace Stsa {

class CZorRuzuZoomImageCursor final : public CZorRuzuCursor
{
public:
    CZorRuzuZoomImageCursor(HCURSOR cursor, std::unique_ptr<Qel::Gdiplus::Bitmap> picture,
                            const CQelStringW& path, UINT hotX, UINT hotY);
    ~CZorRuzuZoomImageCursor() override;
    CZorRuzuZoomImageCursor(const CZorRuzuZoomImageCursor&) = delete;
    CZorRuzuZoomImageCursor& operator=(const CZorRuzuZoomImageCursor&) = delete;

    // The picture at the size the pointer was made for (before the zoom).
    Qel::Gdiplus::Bitmap* GetPicture() const { return m_picture.get(); }
    const CQelStringW& GetPath() const { return m_path; }
    UINT GetHotX() const { return m_hotX; }
    UINT GetHotY() const { return m_hotY; }

private:
    std::unique_ptr<Qel::Gdiplus::Bitmap> m_picture;
    CQelStringW m_path;
    UINT m_hotX;
    UINT m_hotY;
};

// The picture at its own size; resampled to width x height; the same file
// and hot spot as an existing pointer, at its picture's size, for a new
// zoom. The pointer's handle is null when the picture cannot be read.
std::unique_ptr<CZorRuzuZoomImageCursor> MakeZoomImageCursor(const CQelStringW& path, UINT hotX, UINT hotY,
                                                             float zoom);
std::unique_ptr<CZorRuzuZoomImageCursor>
MakeSizedZoomImageCursor(const CQelStringW& path, UINT hotX, UINT hotY, int width, int height, float zoom);
std::unique_ptr<CZorRuzuZoomImageCursor> RemakeZoomImageCursor(const CZorRuzuZoomImageCursor& cursor,
                                                               float zoom);

// A pointer of an animated cursor file (RIFF "ACON") or a plain cursor or
// icon file: it shows the file's first picture, with that picture's hot
// spot, and never scales.
class CZorRuzuAniCursor final : public CZorRuzuCursor
{
public:
    explicit CZorRuzuAniCursor(HCURSOR cursor) : CZorRuzuCursor(cursor) {}
    ~CZorRuzuAniCursor() override;
    CZorRuzuAniCursor(const CZorRuzuAniCursor&) = delete;
    CZorRuzuAniCursor& operator=(const CZorRuzuAniCursor&) = delete;
};

// The first picture of a cursor file's bytes as straight ARGB rows, with its
// hot spot; false for bytes that hold none (every size and offset is checked
// against the bytes).
struct RuzuCursorPicture
{
    int width = 0;
    int height = 0;
    POINT hotSpot{};
    std::vector<DWORD> argb;
};
bool ReadFirstCursorPicture(const BYTE* data, size_t size, RuzuCursorPicture* picture);
std::unique_ptr<CZorRuzuAniCursor> LoadRuzuAniCursor(const CQelStringW& path);

// The switch that shows or hides the pointer and the toolbar.
class IZorRuzuArrowAutoHideSite
{
public:
    virtual void RuzuPointer(bool shown) = 0;

protected:
    ~IZorRuzuArrowAutoHideSite() = default;
};

// Window timer 5001: the pointer hides after 5000 ms without movement.
constexpr UINT_PTR kRuzuAutoHideTimer = 5001;
constexpr UINT kRuzuAutoHideDelay = 5000;

class CZorRuzuArrowAutoHide
{
public:
    // Modes: 0 hide after a rest, 1 always shown, 2 always hidden.
    CZorRuzuArrowAutoHide(IZorRuzuStateEditorView* view, int mode, IZorRuzuArrowAutoHideSite* site);
    CZorRuzuArrowAutoHide(const CZorRuzuArrowAutoHide&) = delete;
    CZorRuzuArrowAutoHide& operator=(const CZorRuzuArrowAutoHide&) = delete;

    void OnPointerMove(POINT client);
    void OnAutoHideTimer();
    void SetAlwaysShown();
    void SetAlwaysHidden();
    void StartAutoHide();
    int GetMode() const { return m_mode; }
    bool IsShown() const { return m_shown; }
    // Shows or hides the pointer through the switch (only on a change).
    void SetShown(bool shown);

private:
    IZorRuzuStateEditorView* m_view;
    int m_mode;
    POINT m_last{};
    bool m_shown = true;
    IZorRuzuArrowAutoHideSite* m_site;
};

// Made with the mode; in mode 0 the initial shown flag then applies.
std::unique_ptr<CZorRuzuArrowAutoHide> CreateArrowAutoHide(IZorRuzuStateEditorView* view, int mode,
                                                           bool shown, IZorRuzuArrowAutoHideSite* site);

} // namespace Stsa
