// Stamps: each click presses a small picture (a tick, a cross, arrows, a
// well-done sign or the presenter's own picture) onto the slide, centred on
// the pointer. The stamp belongs to the current show page and is drawn with
// the page's other drawings; the pointer shows the stamp picture meanwhile.
#pragma once

#include "ruzu/modes/ruzucursor.h"
#include "ruzu/modes/stateeditor.h"
#include "ruzu/navigation/ruzupage.h"

#include <memory>
#include <vector>

namespace Qel::Gdiplus {
class Bitmap;
}

namespace Stsa {

// One placed stamp: the shared stamp picture (page pixels: it grows with
// the zoom) centred on a page point.
class CZorRuzuStamp final : public IZorDynamicDraw
{
public:
    CZorRuzuStamp(const std::shared_ptr<Qel::Gdiplus::Bitmap>& image, POINT centre)
        : m_image(image), m_centre(centre)
    {}
    // Stamps show also while the page's ink is hidden.
    void Draw(Qel::Shape::Surface& surface, int inkVisible) override;
    RECT GetBounds() const override;
    int GetKind() const override { return 2; }
    POINT GetCentre() const { return m_centre; }

private:
    std::shared_ptr<Qel::Gdiplus::Bitmap> m_image;
    POINT m_centre;
};

// The stamp size of a picture file: the configured size, or, when a side is
// -1 and the file can be read, the picture's own size with each side kept
// within 32 to 320.
SIZE RuzuStampSize(const CQelStringW& path, SIZE configured);

class CZorRuzuStampStateEditor final : public IZorRuzuModeEditor
{
public:
    CZorRuzuStampStateEditor(IZorRuzuStateEditorView* view, const CQelStringW& path, SIZE size, UINT command);
    ~CZorRuzuStampStateEditor() override;

    int GetMode() override { return kRuzuModeStamp; }
    UINT GetCommandId() override { return m_command; }
    int OnLButtonDown(HDC dc, POINT point) override;
    int OnLButtonUp(HDC, POINT) override { return m_view ? 1 : 0; }
    int OnMouseMove(HDC dc, POINT point) override;
    int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnTimer(UINT_PTR) override {}
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor) override;
    HCURSOR GetCursor() override;
    void OnZoomChanged() override;
    void OnMirroredPointer(int kind, POINT pagePoint, int extra) override;
    void OnMirroredKey(int kind, int key, int repeat, int flags) override;
    void Draw(HDC dc, const RECT& paint) override;
    void Reset() override;
    void Exit() override;
    void OnViewGone() override { m_view = nullptr; }

    Qel::Gdiplus::Bitmap* GetImage() const { return m_image.get(); }
    CZorRuzuCursor* GetCursorObject() const { return m_cursor.get(); }

private:
    IZorRuzuStateEditorView* m_view;
    std::shared_ptr<Qel::Gdiplus::Bitmap> m_image;
    std::unique_ptr<CZorRuzuCursor> m_cursor;
    UINT m_command;
    // Stamps that no page keeps, shown while the mode lasts.
    std::vector<std::shared_ptr<CZorRuzuStamp>> m_kept;
};

std::shared_ptr<IZorRuzuModeEditor> CreateStampStateEditor(IZorRuzuStateEditorView* view,
                                                           const CQelStringW& path, SIZE size, UINT command);

} // namespace Stsa
