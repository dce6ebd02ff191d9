// Small stand-ins for the frame's bar manager, frame site and bars, and a
// headless window that records the commands it receives, for the tests of
// the frame's items and panes.
#pragma once

#include "frame/core/frameapp.h"
#include "frame/core/framebarsite.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace QelFrameFakes {

// Calls are only counted: EndTracking leaves open as it was, so a test that needs the menu to look
// closed afterwards has to clear the flag itself.
struct Tracker : IQelMenuTracker
{
    bool open = false;
    int ends = 0;
    int toolboxCloses = 0;
    bool IsMenuOpen() override { return open; }
    void EndTracking() override { ++ends; }
    void OnSlidingToolboxClosed() override { ++toolboxCloses; }
};

// Works in two directions: a test sets the answer fields before the call, and what the code under
// test asks for is recorded in call order. The item pointers it records are not owned.
struct Site : IQelFrameSite
{
    bool customizing = false;
    int focusReturns = 0;
    HWND window = nullptr;
    // What the frame was told of its own windows (QEL_FRAME_WINDOW_*).
    std::vector<int> windowChanges;
    void OnFrameWindowChanged(HWND, int change) override { windowChanges.push_back(change); }
    // What the customisation asked of the frame.
    std::vector<UINT> prompts;
    // Means something only while selected is true; a null pick resets it to a default position.
    QelDropPosition selection;
    bool selected = false;
    // Points in client coordinates, whereas commandMenus keeps screen points, so the two lists do
    // not compare directly.
    std::vector<POINT> customizeMenus;
    std::vector<std::pair<CQelFrameCtrlItem*, CQelFrameCtrlItem*>> drags;
    std::vector<std::pair<CQelFrameCtrlItem*, POINT>> commandMenus;
    bool barShrink = false;
    // Whether the frame shows tooltips.
    bool tooltips = true;
    bool IsToolTipTracking() override { return tooltips; }
    bool IsCustomizing() override { return customizing; }
    bool IsBarShrinkEnabled() override { return barShrink; }
    void RefreshCommandStates() override {}
    void ReturnFocusToView() override { ++focusReturns; }
    HWND GetWindow() override { return window; }
    // The state the frame answers for every command.
    int commandState = 0;
    int QueryCommandState(UINT) override { return commandState; }
    void SetPromptCommand(UINT command) override { prompts.push_back(command); }
    void SetCustomizeSelection(const QelDropPosition* picked) override
    {
        // The position is assigned by value, so the caller's object need not outlive the call.
        // Null clears both fields, so an earlier pick does not linger.
        selected = picked != nullptr;
        selection = picked ? *picked : QelDropPosition{};
    }
    bool RuzuCustomizeMenu(POINT client) override
    {
        customizeMenus.push_back(client);
        return true;
    }
    bool DragMenuEntry(CQelFrameCtrlItem* menu, CQelFrameCtrlItem* entry) override
    {
        drags.emplace_back(menu, entry);
        return true;
    }
    std::vector<int> barDrags;
    bool dragBlocking = false;
    bool refusesBar = false;
    bool IsItemDragBlocking(IQelFrameBar*) override { return dragBlocking; }
    bool RefusesCustomizeBar(IQelFrameBar*) override { return refusesBar; }
    bool DragBarItem(int startMode) override
    {
        barDrags.push_back(startMode);
        return true;
    }
    bool OpenEntryCommandMenu(CQelFrameCtrlItem* entry, HWND, POINT screen) override
    {
        commandMenus.emplace_back(entry, screen);
        return true;
    }
};

// The tracker and the site are handed out by the address of members, so those pointers last only
// as long as this manager. Its window and the site's window are separate fields, and setting one
// leaves the other null.
struct Manager : IQelFrameBarManager
{
    Tracker tracker;
    Site site;
    HWND window = nullptr;
    HWND GetWindow() override { return window; }
    IQelMenuTracker* GetMenuTracker() override { return &tracker; }
    IQelFrameSite* GetFrameSite() override { return &site; }
};

struct Bar : IQelFrameBar
{
    int kind = QEL_BAR_TOOLBAR;
    bool horizontal = true;
    bool floating = false;
    DWORD style = 0;
    HWND host = nullptr;
    Manager* manager = nullptr;
    int GetBarId() override { return 100; }
    int GetBarKind() override { return kind; }
    DWORD GetBarStyle() override { return style; }
    bool IsHorizontal() override { return horizontal; }
    bool IsFloating() override { return floating; }
    // Derived from floating, so a bar is either docked or floating and a test sets just the one
    // flag.
    bool IsDocked() override { return !floating; }
    HWND GetHostWindow() override { return host; }
    IQelFrameBarManager* GetBarManager() override { return manager; }
    RECT content{};
    IQelItemVisitor* visitor = nullptr;
    RECT GetContentRect() override { return content; }
    IQelItemVisitor* GetDefaultVisitor() override { return visitor; }
};

// A headless window that keeps every message it gets besides its own
// life-cycle ones.
class RecordingWindow : public IQelWindowProc
{
public:
    struct Message
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> messages;
    HWND hwnd = nullptr;

    RecordingWindow()
    {
        // Must come before the window is created. The setting is global, and the destructor does
        // not switch it back.
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.className = u"QelTestHost";
        create.rect = RECT{0, 0, 400, 100};
        create.proc = this;
        hwnd = QelCreateWindow(create);
    }
    ~RecordingWindow()
    {
        if (hwnd) {
            // Detached first, so that the messages sent while the window is destroyed do not reach
            // an object already in its destructor.
            QelSetWindowProc(hwnd, nullptr);
            DestroyWindow(hwnd);
        }
    }
    // A copy would hold the same handle and destroy the window a second time, while the window's
    // procedure stayed the first object.
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_CREATE && message != WM_DESTROY && message != WM_PAINT && message != WM_SIZE &&
            message != WM_ERASEBKGND && message != WM_GETMINMAXINFO)
            messages.push_back({message, wParam, lParam});
        // Filtered messages get the same answer as recorded ones, so the result does not tell a
        // sender which were kept.
        return 1;
    }
    // Returns copies in order of arrival: after a command, a mouse message and another command it
    // holds two entries, and later messages do not change it.
    std::vector<Message> Commands() const
    {
        std::vector<Message> commands;
        for (const Message& m : messages)
            if (m.message == WM_COMMAND) commands.push_back(m);
        return commands;
    }
};

// A bar hosted by a recording window, with its manager.
struct Host
{
    // Declared first, so it is built before the constructor reads its handle and destroyed after
    // the bar and manager that refer to it. As it cannot be copied, neither can a Host, which
    // keeps bar.manager pointing at the manager beside it.
    RecordingWindow window;
    Manager manager;
    Bar bar;
    Host()
    {
        manager.window = window.hwnd;
        manager.site.window = window.hwnd;
        bar.host = window.hwnd;
        bar.manager = &manager;
    }
    CQelFrameItemMsg Message(UINT message, int x, int y)
    {
        CQelFrameItemMsg msg;
        msg.host = &manager;
        msg.window = window.hwnd;
        msg.message = message;
        msg.x = x;
        msg.y = y;
        return msg;
    }
};

// A frame of the application's list, and the application that keeps the
// list (frames in the order added, the first one first).
struct AppFrame : IQelBaseAppFrame
{
    UINT GetFrameId() override { return 1; }
    void SetFrameIndex(int) override {}
};

struct FrameApp : IQelBaseApp
{
    // Not owned: a frame has to stay alive while it is listed here.
    std::vector<IQelBaseAppFrame*> frames;
    // The front of the list, whatever ActivateFrame was given: with A and then B added, A is
    // active until it is removed, then B.
    IQelBaseAppFrame* GetActiveFrame() override { return frames.empty() ? nullptr : frames[0]; }
    IQelBaseAppFrame* GetFrameAt(int i) override
    {
        return i >= 0 && i < int(frames.size()) ? frames[size_t(i)] : nullptr;
    }
    IQelBaseAppFrame* GetFrameById(UINT) override { return nullptr; }
    int AddFrame(IQelBaseAppFrame* frame) override
    {
        frames.push_back(frame);
        // The new count, one more than the frame's index: the first frame gets 1 and is found at
        // index 0.
        return int(frames.size());
    }
    BOOL RemoveFrame(IQelBaseAppFrame* frame) override
    {
        // Takes out the first match only, so a frame added twice stays listed once; the frames
        // behind it move down one index.
        const auto it = std::find(frames.begin(), frames.end(), frame);
        if (it == frames.end()) return FALSE;
        frames.erase(it);
        return TRUE;
    }
    int GetFrameCount() override { return int(frames.size()); }
    void ActivateFrame(IQelBaseAppFrame*) override {}
    int GetValue(int) override { return 0; }
    void SetValue(int, int) override {}
    IQelActionManager* GetActionManager() override { return nullptr; }
    void DeferDelete(CQelDeferredDelete*) override {}
};

} // namespace QelFrameFakes
