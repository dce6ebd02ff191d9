// The windows of charts edited in place: a chart's window stands over the
// view it was opened in (a window of the desktop layer without frame that
// stays above the view's window and goes with it), placed over the chart's
// rectangle of the view's client area; its messages go to the chart. The
// viewer registers one host for the program while its engines run.
#pragma once

#include "document/shapes/chart.h"

#include <map>

class CZorChartWindowHost final : public IChartWindowHost
{
public:
    CZorChartWindowHost() = default;
    ~CZorChartWindowHost() override;
    CZorChartWindowHost(const CZorChartWindowHost&) = delete;
    CZorChartWindowHost& operator=(const CZorChartWindowHost&) = delete;

    HWND CreateChartWindow(HWND parent, CZorChart* chart) override;
    // x and y are in the parent's client area.
    void MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) override;
    void ShowWindow(HWND window) override;
    bool IsWindow(HWND window) override;
    bool IsWindowVisible(HWND window) override;
    void DestroyWindow(HWND window) override;
    LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The view a chart window stands over; null for other windows.
    HWND GetParentOf(HWND window) const;

private:
    struct Placed
    {
        HWND parent = nullptr;
        // Made visible (WS_VISIBLE): shown once it has its place.
        bool showWhenPlaced = true;
    };
    std::map<HWND, Placed> m_windows;
};
