// What the file formats and the marker need of the application engine: its
// global settings (the error-reported flag, the program options, the global
// parameter set), its site (the progress bar, the main frame's command
// target and window), the office engine's action preview state, and the
// commands it runs for them.
//
// The engine belongs to the application layer, far above; it registers
// itself here when it starts and withdraws when it ends. Until then there is
// no engine: callers treat that as the Parts say (no progress, no preset
// error report, no password prompt).
#pragma once

#include "platform/base/wintypes.h"

struct IQelParameterSet;
class IZorMarker;

// The document password prompt, a command of the viewer's command table run
// through the engine (IZorEngineSite::RunFrameCommand,
// IZorEngine::ConfirmCommand).
constexpr int kZorOpenPasswordCommand = 34565;
// The items of the password prompt's parameter set: the password typed and
// the path of the file it opens.
namespace ZorPasswordSetKey {
constexpr DWORD Password = 0x7000;
constexpr DWORD Path = 0x7001;
} // namespace ZorPasswordSetKey

class IZorGlobal
{
public:
    // Whether a component already showed its own error message for the
    // current operation (the filter manager then shows none).
    virtual int IsErrorReported() = 0;
    virtual void SetErrorReported(int reported) = 0;
    // Resets the set to class 12431 and merges the global parameters into it.
    [[nodiscard]] virtual int GetParameters(IQelParameterSet* set) = 0;
    // Resets the global parameters to class 12431 and merges the set into them.
    [[nodiscard]] virtual int SetParameters(IQelParameterSet* set) = 0;
    // A program option by group and item id; FALSE when it cannot be read.
    [[nodiscard]] virtual BOOL GetOption(DWORD group, DWORD item, LONG* value) = 0;

protected:
    ~IZorGlobal() = default;
};

// The object that shows the progress of an import or export.
class ProgressSink
{
public:
    // Position out of range, with a text (null: none).
    virtual void SetProgress(int position, int range, const WCHAR* text) = 0;

protected:
    ~ProgressSink() = default;
};

class IZorEngineSite
{
public:
    // The progress bar (null when there is none).
    virtual ProgressSink* GetProgress() = 0;
    // Runs a command of the main frame's command target; *command holds the
    // command id on entry and its result on return. Command 34565 is the
    // document password prompt (result 1: a password was entered and stored
    // in the active document).
    virtual void RunFrameCommand(int* command) = 0;
    // The main frame's window (null when there is none).
    virtual HWND GetMainFrameWindow() = 0;
    // The marker of the active document frame (null when there is none).
    virtual IZorMarker* GetActiveMarker() { return nullptr; }
    // The kind of the active document (2 and 4 are the older binary kinds,
    // whose texts break lines by the Western rule); 0 when unknown.
    virtual int GetDocumentKind() { return 0; }
    // Whether the font picker's own face list is to be prepared; the
    // viewer's site answers 0, and the picker lists the installed faces.
    virtual int IsFontListReady() { return 0; }
    // The main frame refreshes its user interface (the states of its
    // commands); a site without a frame does nothing.
    virtual void RefreshFrameUI() {}

protected:
    ~IZorEngineSite() = default;
};

class IZorEngine
{
public:
    virtual IZorGlobal* GetGlobal() = 0;
    virtual IZorEngineSite* GetSite() = 0;
    // Whether the office engine's action preview manager reports a running
    // preview.
    virtual int IsActionPreviewRunning() = 0;
    // Runs a command whose action asks for confirmation with a parameter set
    // (the template password dialog 34565 among them); 1 when confirmed.
    [[nodiscard]] virtual int ConfirmCommand(int command, IZorMarker* marker, IQelParameterSet* set) = 0;
    // Whether thumbnails and view notifications are held back for now (while
    // a long operation runs); an engine that never holds them answers 0.
    virtual int IsViewUpdateSuspended() { return 0; }
    // A new undo step was recorded: the paste options button of the last
    // paste goes (an engine without one does nothing).
    virtual void DropSmartTag() {}

protected:
    ~IZorEngine() = default;
};

// The running engine (null before it starts and after it ends).
IZorEngine* GetZorEngine();
void SetZorEngine(IZorEngine* engine);
