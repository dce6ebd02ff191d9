// A stand-in for the application engine in the tests of the filters and the
// marker: it records the error-reported flag, the progress it is shown and
// the commands it is asked to run, and answers them as a test sets.
#pragma once

#include "formats/engine/zorengine.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"

#include <functional>
#include <string>
#include <vector>

namespace FormatsTest {

// One object plays the engine, its global, its site and the progress sink: GetGlobal, GetSite and
// GetProgress return the object itself, so calls made through them land in the same public fields.
// A test sets the answers first (options, confirm, frameCommand, previewRunning), runs the code,
// then reads what was recorded. The object registers itself through SetZorEngine when constructed
// and passes null there when destroyed, so it has to outlive the code that uses it.
class TestEngine : public IZorEngine, public IZorGlobal, public IZorEngineSite, public ProgressSink
{
public:
    TestEngine() { SetZorEngine(this); }
    ~TestEngine() { SetZorEngine(nullptr); }
    // A copy's destructor would pass null to SetZorEngine while the original is still in use.
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    IZorGlobal* GetGlobal() override { return this; }
    IZorEngineSite* GetSite() override { return this; }
    int IsActionPreviewRunning() override { return previewRunning; }
    void DropSmartTag() override { ++smartTagDrops; }
    int ConfirmCommand(int command, IZorMarker*, IQelParameterSet* set) override
    {
        commands.push_back(command);
        return confirm ? confirm(set) : 0;
    }

    int IsErrorReported() override { return errorReported; }
    void SetErrorReported(int reported) override { errorReported = reported; }
    int GetParameters(IQelParameterSet*) override { return 0; }
    int SetParameters(IQelParameterSet*) override { return 0; }
    BOOL GetOption(DWORD group, DWORD item, LONG* value) override
    {
        // The first match wins; without one, value is left untouched.
        for (const auto& o : options)
            if (o.group == group && o.item == item) {
                *value = o.value;
                return TRUE;
            }
        return FALSE;
    }

    ProgressSink* GetProgress() override { return this; }
    void SetProgress(int position, int range, const WCHAR*) override
    {
        // Kept as a whole percent, rounded toward zero: position 1 of range 3 gives 33.
        progress.push_back(position * 100 / range);
    }
    void RunFrameCommand(int* command) override
    {
        // Recorded before the answer overwrites the same int; ConfirmCommand adds to this list
        // too.
        commands.push_back(*command);
        *command = frameCommand ? frameCommand(*command) : 0;
    }
    HWND GetMainFrameWindow() override { return nullptr; }

    struct Option
    {
        DWORD group;
        DWORD item;
        LONG value;
    };

    int previewRunning = 0;
    int smartTagDrops = 0;
    int errorReported = 0;
    std::vector<Option> options;
    std::vector<int> progress;
    std::vector<int> commands;
    std::function<int(IQelParameterSet*)> confirm;
    std::function<int(int)> frameCommand;
};

} // namespace FormatsTest
