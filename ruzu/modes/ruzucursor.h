// The show's pointers: a picture turned into a pointer at the show's zoom
// with its hot spot scaled alike, the pictures of an animated cursor file
// stepping on a timer, and the object that hides the pointer (and with it the toolbar)
// after it rested for five seconds, or keeps it shown or hidden.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/win/timer.h"
#include "ruzu/modes/stateeditor.h"

#include <cstdint>
#include <memory>
#include <vector>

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
[[nodiscard]] std::unique_ptr<CZorRuzuZoomImageCursor> MakeZoomImageCursor(const CQelStringW& path, UINT hotX,
                                                                           UINT hotY, float zoom);
std::unique_ptr<CZorRuzuZoomImageCursor>
MakeSizedZoomImageCursor(const CQelStringW& path, UINT hotX, UINT hotY, int width, int height, float zoom);
[[nodiscard]] std::unique_ptr<CZorRuzuZoomImageCursor>
RemakeZoomImageCursor(const CZorRuzuZoomImageCursor& cursor, float zoom);

// A picture of a cursor file as straight ARGB rows, with its hot spot.
struct RuzuCursorPicture
{
    int width = 0;
    int height = 0;
    POINT hotSpot{};
    std::vector<DWORD> argb;
};
// One step of an animated cursor: the frame it shows and for how long.
struct RuzuAniCursorStep
{
    int frame = 0;
    uint32_t milliseconds = 0;
};
struct RuzuAniCursorFrames
{
    std::vector<RuzuCursorPicture> frames;
    std::vector<RuzuAniCursorStep> steps;
};

// A pointer of an animated cursor file (RIFF "ACON") or a plain cursor or
// icon file, with each picture's hot spot, never scaled. Once it animates
// over a window, a timer steps through the file's sequence (each step for
// its own rate) and the window takes the next picture while it shows this
// pointer.
class CZorRuzuAniCursor final : public CZorRuzuCursor
{
public:
    // Owns the frames (null ones stay blank); steps naming no frame go.
    CZorRuzuAniCursor(std::vector<HCURSOR> frames, std::vector<RuzuAniCursorStep> steps);
    ~CZorRuzuAniCursor() override;
    CZorRuzuAniCursor(const CZorRuzuAniCursor&) = delete;
    CZorRuzuAniCursor& operator=(const CZorRuzuAniCursor&) = delete;

    // The picture of the current step (the first frame without steps).
    HCURSOR GetCursor() const override;
    // Starts the pictures' timer over the window (nothing for a single
    // step or no window).
    void Animate(HWND window);
    bool IsAnimating() const { return m_timer.IsRunning(); }
    // On to the next step, as the timer does.
    void Step();
    size_t GetStepIndex() const { return m_step; }
    size_t GetStepCount() const { return m_steps.size(); }

private:
    static void OnTick(void* context, UINT_PTR id);

    std::vector<HCURSOR> m_frames;
    std::vector<RuzuAniCursorStep> m_steps;
    size_t m_step = 0;
    HWND m_window = nullptr;
    CQelTimer m_timer;
};

// Every picture of a cursor file's bytes and the steps that show them: an
// animated cursor's frames (at most 256) with its sequence and rates (in
// jiffies of 1/60 s, 16 ms at least, 100 ms for a rate of 0), or the one
// picture of a plain cursor or icon file. False for bytes that hold none
// (every size and offset is checked against the bytes).
bool ReadCursorFrames(const BYTE* data, size_t size, RuzuAniCursorFrames* frames);
// The first picture of a cursor file's bytes.
bool ReadFirstCursorPicture(const BYTE* data, size_t size, RuzuCursorPicture* picture);
// The pointer of the file, animating over the window when one is given.
[[nodiscard]] std::unique_ptr<CZorRuzuAniCursor> LoadRuzuAniCursor(const CQelStringW& path,
                                                                   HWND window = nullptr);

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
[[nodiscard]] std::unique_ptr<CZorRuzuArrowAutoHide>
CreateArrowAutoHide(IZorRuzuStateEditorView* view, int mode, bool shown, IZorRuzuArrowAutoHideSite* site);

} // namespace Stsa
