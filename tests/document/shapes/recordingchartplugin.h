// A stand-in chart plug-in module for the tests of the chart's callers: it is
// installed for a scope, and its objects note what the program hands them
// (the chart parts imported or loaded, the configurations).
#pragma once

#include "document/shapes/chart.h"
#include "platform/win/module.h"
#include "tests/support/chartpluginstub.h"

#include <array>
#include <vector>

namespace ChartPluginTest {

struct RecordedChartCalls
{
    std::vector<std::vector<BYTE>> imported;
    std::vector<std::vector<BYTE>> loaded;
    std::vector<std::array<int, 4>> configured;
    int alive = 0;
};

inline RecordedChartCalls& RecordedCalls()
{
    static RecordedChartCalls calls;
    return calls;
}

class RecordingChartPlugin final : public TestSupport::ChartPluginStub
{
public:
    int Load(const std::vector<BYTE>& storage) override
    {
        RecordedCalls().loaded.push_back(storage);
        return 0;
    }
    int Save(std::vector<BYTE>& storage) override
    {
        storage.clear();
        return 0;
    }
    void Configure(int a, int b, int c, int d) override
    {
        RecordedCalls().configured.push_back({a, b, c, d});
    }
    int Import(const std::vector<BYTE>& chartPart) override
    {
        RecordedCalls().imported.push_back(chartPart);
        return 0;
    }
    IQelChartPlugin* Clone() override
    {
        ++RecordedCalls().alive;
        return new RecordingChartPlugin();
    }
};

class RecordingChartFactory final : public IQelChartPluginFactory
{
public:
    IQelChartPlugin* CreatePlugin() override
    {
        ++RecordedCalls().alive;
        return new RecordingChartPlugin();
    }
    void ReleasePlugin(IQelChartPlugin* plugin) override
    {
        --RecordedCalls().alive;
        delete static_cast<RecordingChartPlugin*>(plugin);
    }
};

inline IQelChartPluginFactory* RecordingChartProxy()
{
    static RecordingChartFactory factory;
    return &factory;
}

// The recording module is the chart plug-in while the scope lives (declare it
// before the charts of the test, so that they go first).
class RecordingChartModule
{
public:
    RecordingChartModule() : m_module(QelRegisterModule(u"QelChartPlugin.vplg"))
    {
        RecordedCalls() = RecordedChartCalls();
        QelRegisterModuleProc(m_module, kChartPluginProxyExport,
                              reinterpret_cast<FARPROC>(&RecordingChartProxy));
    }
    ~RecordingChartModule() { QelRegisterModuleProc(m_module, kChartPluginProxyExport, nullptr); }
    RecordingChartModule(const RecordingChartModule&) = delete;
    RecordingChartModule& operator=(const RecordingChartModule&) = delete;

private:
    HMODULE m_module;
};

} // namespace ChartPluginTest
