// The host of the application engine for programs without windows (the
// developer tools and the benchmarks): no main window, no progress bar, no
// preset answers and nobody to ask, so confirmations and password prompts
// answer no; options are not set.
#pragma once

#include "formats/engine/zorengine.h"

class CZorHeadlessEngine final : public IZorEngine, public IZorEngineSite, public IZorGlobal
{
public:
    IZorGlobal* GetGlobal() override { return this; }
    IZorEngineSite* GetSite() override { return this; }
    int IsActionPreviewRunning() override { return 0; }
    int ConfirmCommand(int, IZorMarker*, IQelParameterSet*) override { return 0; }
    ProgressSink* GetProgress() override { return nullptr; }
    void RunFrameCommand(int* command) override
    {
        if (command) *command = 0;
    }
    HWND GetMainFrameWindow() override { return nullptr; }
    int IsErrorReported() override { return m_errorReported; }
    void SetErrorReported(int reported) override { m_errorReported = reported; }
    int GetParameters(IQelParameterSet*) override { return 0; }
    int SetParameters(IQelParameterSet*) override { return 0; }
    [[nodiscard]] BOOL GetOption(DWORD, DWORD, LONG*) override { return FALSE; }

private:
    int m_errorReported = 0;
};
