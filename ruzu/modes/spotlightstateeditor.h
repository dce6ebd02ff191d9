// The spotlight: the slide is darkened and a soft-edged bright ellipse
// follows the pointer; the wheel makes it larger or smaller, a click zooms
// in 30 steps from the whole slide into the spot and the next click zooms
// out again. The pointer is hidden and the toolbar not drawn meanwhile.
#pragma once

#include "ruzu/modes/stateeditor.h"

#include <memory>

struct _cairo_surface;

namespace Stsa {

// The spot's sizes in page pixels.
constexpr int kRuzuSpotInitialSize = 100;
constexpr int kRuzuSpotStep = 25;
constexpr int kRuzuSpotLargest = 250;
constexpr int kRuzuSpotSmallest = 25;
constexpr int kRuzuSpotZoomSteps = 30;
// The darkening: black at 150 of 255.
constexpr int kRuzuSpotOverlayAlpha = 150;

// The spot's rectangle (device pixels) of a spot size (page pixels) at a
// device point and zoom.
RECT RuzuSpotRect(POINT device, int width, int height, float zoom);
// The part of a snapshot of W x H that step c (1 to 30) of the zoom
// animation stretches over the window: from the whole snapshot into the
// spot when zooming in, back out otherwise.
RECT RuzuSpotZoomSource(int snapshotWidth, int snapshotHeight, const RECT& spot, int step, bool zoomIn);

class CZorRuzuSpotlightStateEditor final : public IZorRuzuModeEditor
{
public:
    CZorRuzuSpotlightStateEditor(IZorRuzuStateEditorView* view, UINT command);
    ~CZorRuzuSpotlightStateEditor() override;

    int GetMode() override { return kRuzuModeSpotlight; }
    UINT GetCommandId() override { return m_command; }
    int OnLButtonDown(HDC dc, POINT point) override;
    int OnLButtonUp(HDC, POINT) override { return 1; }
    int OnMouseMove(HDC dc, POINT point) override;
    int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnTimer(UINT_PTR) override {}
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor>) override {}
    HCURSOR GetCursor() override { return nullptr; }
    void OnZoomChanged() override {}
    void OnMirroredPointer(int kind, POINT pagePoint, int extra) override;
    void OnMirroredKey(int kind, int key, int repeat, int flags) override;
    void Draw(HDC dc, const RECT& paint) override;
    void Reset() override;
    void Exit() override;
    void OnViewGone() override { m_view = nullptr; }

    int GetSpotWidth() const { return m_spotWidth; }
    int GetSpotHeight() const { return m_spotHeight; }
    bool IsZoomedIn() const { return m_zoomedIn; }
    // The zoom animation's step now (0 when none runs).
    int GetZoomStep() const { return m_zoomStep; }
    POINT GetLastSpotPosition() const { return m_lastPage; }

private:
    bool MakeSnapshots();
    void DropSnapshots();
    // The spot moves to the device point: the old and new spot areas repaint.
    void MoveSpot(POINT device);
    void Resize(int delta);
    void ToggleZoom(POINT device, bool moveCursor);
    // Records the point (when inside the client area) and mirrors it.
    void Record(POINT device, int kind, int extra);
    void Leave();
    void StepZoom();
    static void ZoomFrame(void* context, long long frameTimeUs);

    IZorRuzuStateEditorView* m_view;
    _cairo_surface* m_snapshot = nullptr;
    RECT m_lastSpot{};
    bool m_lastSpotValid = false;
    int m_spotWidth = kRuzuSpotInitialSize;
    int m_spotHeight = kRuzuSpotInitialSize;
    bool m_zoomedIn = false;
    POINT m_zoomCentre{};
    POINT m_lastPage{};
    int m_zoomStep = 0;
    UINT m_zoomCallback = 0;
    UINT m_command;
};

std::shared_ptr<IZorRuzuModeEditor> CreateSpotlightStateEditor(IZorRuzuStateEditorView* view, UINT command);

} // namespace Stsa
