// A chart plug-in that does nothing: the tests' plug-ins override only what
// they watch.
#pragma once

#include "document/shapes/chart.h"

#include <vector>

namespace TestSupport {

// Answers the calls of the chart plug-in interface with an empty body, a zero, a null or an empty
// value. No state is kept: the bytes given to Load are ignored, Save leaves its vector as it came,
// and drawing reports 0 without touching the request.
class ChartPluginStub : public IQelChartPlugin
{
public:
    virtual ~ChartPluginStub() = default;
    void SetOwner(IQelPluginOwner*) override {}
    HWND GetWindow() override { return nullptr; }
    // The one answer that is not zero, null or empty, so a test of a plug-in that is not ready
    // must override it.
    int IsReady() override { return 1; }
    void SetParentWindow(HWND) override {}
    int Load(const std::vector<BYTE>&) override { return 0; }
    int Save(std::vector<BYTE>&) override { return 0; }
    void SetDefaultWindowProc() override {}
    int Draw(const ChartDrawRequest&) override { return 0; }
    void AfterCreate(int) override {}
    int Command(int) override { return 0; }
    int Query(int, int) override { return 0; }
    CQelStringW QueryText(int, int) override { return {}; }
    CQelStringW QueryShortText(int, int, int) override { return {}; }
    void Configure(int, int, int, int) override {}
    void SetColorMode(int) override {}
    void SetZoom(float) override {}
    void SetClip(const RECT&) override {}
    void SetTransform(const float[3][3]) override {}
    int Import(const std::vector<BYTE>&) override { return 0; }
    void AfterAttach() override {}
    LRESULT OnWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    IQelChartPlugin* Clone() override { return nullptr; }
    void AttachWindow(HWND) override {}
};

} // namespace TestSupport
