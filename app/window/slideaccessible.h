// The accessible object of the viewer's slide: the shown slide as a
// presentation document, named as the status bar names it ("Slide 2 of 5"),
// at the place the slide fills on the screen. It stands beside the frame's
// own object under the window's drawing area.
#pragma once

#include "frame/core/frameaccessible.h"

class CZorViewerFrame;

class CZorSlideAccessible final : public CQelFrameAccessible
{
public:
    explicit CZorSlideAccessible(CZorViewerFrame* frame) : m_frame(frame) {}

    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    // The slide's rectangle; E_FAIL while no slide is shown.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The slide itself for a point on it.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CZorViewerFrame* m_frame;
};
