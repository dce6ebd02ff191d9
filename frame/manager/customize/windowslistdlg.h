// The windows list: a modal dialog listing the windows of every frame of
// the application; one is brought to the front, the selected ones are
// arranged side by side. Each frame answers for its own windows through
// its window-list interface.
#pragma once

#include "frame/core/dialogtemplates.h"

#include <functional>
#include <string>
#include <vector>

class IQelFrameWindowListManager;

struct QelFrameWindowRecord
{
    IQelFrameWindowListManager* frame = nullptr;
    HWND window = nullptr;
    std::u16string title;
    std::u16string second;
    bool active = false;
    int level = 0;
};

class IQelFrameWindowListManager
{
public:
    // Appends the frame's windows.
    virtual void ListWindows(std::vector<QelFrameWindowRecord>& out) = 0;
    virtual void ActivateWindow(HWND window) = 0;
    virtual void SecondWindowOperation(HWND window) { (void)window; }
    virtual void ThirdWindowOperation(HWND window) { (void)window; }
    virtual void FourthWindowOperation(HWND window) { (void)window; }
    // Whether the window takes part in arranging.
    virtual bool CanArrange(HWND window)
    {
        (void)window;
        return true;
    }
    // The frame's own window.
    virtual HWND GetFrameWindow() = 0;

protected:
    ~IQelFrameWindowListManager() = default;
};

// A frame's window list of one window (the frame's own): activation posts
// WM_ACTIVATE, brings it forward and restores it when minimised.
class CQelSingleWindowListManager final : public IQelFrameWindowListManager
{
public:
    explicit CQelSingleWindowListManager(HWND window, std::function<std::u16string()> title = {})
        : m_window(window), m_title(std::move(title))
    {}
    void ListWindows(std::vector<QelFrameWindowRecord>& out) override;
    void ActivateWindow(HWND window) override;
    HWND GetFrameWindow() override { return m_window; }

private:
    HWND m_window;
    std::function<std::u16string()> m_title;
};

constexpr int kQelWindowsList = 22114;
constexpr int kQelWindowsActivate = 22115;
constexpr int kQelWindowsBringButton = 22167;
constexpr int kQelWindowsTileVertical = 22118;
constexpr int kQelWindowsTileHorizontal = 22119;
constexpr int kQelWindowsExtraButton = 22117;

// Arranges the windows (mode 1 or 0) on the monitor under the pointer; an
// empty list arranges every window of the application.
using QelTileWindowsHandler = std::function<void(int mode, const std::vector<HWND>& windows)>;

class CQelWindowsListDlg final : public TZorDialogEx
{
public:
    // frames: the application's frames in order; buttonSet: bit 0 shows
    // 22167, bit 1 22119, bit 2 22118, bit 4 22117.
    CQelWindowsListDlg(std::vector<IQelFrameWindowListManager*> frames, UINT buttonSet,
                       QelTileWindowsHandler tile);
    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;

    const std::vector<QelFrameWindowRecord>& GetRecords() const { return m_records; }
    void FillList();
    void UpdateButtons();

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    void Arrange(int mode);
    void BringSelected();

    std::vector<IQelFrameWindowListManager*> m_frames;
    UINT m_buttonSet;
    QelTileWindowsHandler m_tile;
    std::vector<QelFrameWindowRecord> m_records;
};
