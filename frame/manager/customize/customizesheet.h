// The customisation sheet: the frame's modeless window of user settings
// with the theme, skin and toolbar pages. While it is shown the frame is in
// customisation mode: the bars' buttons are selected instead of run, and
// dragged (customizedrag.h) to move, copy or remove them; the toolbar page
// lists the frame's commands, which are dragged from the sheet onto a bar
// (or, from the keyboard, put on the chosen toolbar with Enter).
// OK keeps the bars as they are now and stores their layout; Cancel puts
// back the layout the bars had when the sheet was shown.
//
// The toolbar page chooses, creates and deletes toolbar sets, shows and
// hides toolbars, creates, renames, deletes and resets toolbars and sets
// how buttons show their text; it applies each change at once.
#pragma once

#include "frame/core/dialogtemplates.h"
#include "frame/manager/customize/customizedrag.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQelFrameBarManager;
class CQelToolbarSetStore;
class CQelThemePage;
class CQelSkinPage;

// What the sheet needs of its frame.
class IQelCustomizeFrame
{
public:
    virtual HWND GetFrameWindow() = 0;
    virtual CQelFrameBarManager* GetCustomizeBarManager() = 0;
    // The frame's toolbar-set store (null: the frame has none).
    virtual CQelToolbarSetStore* GetToolbarSetStore() = 0;
    // Switches the frame's customisation mode.
    virtual void SetCustomizeMode(bool on) = 0;
    // The sheet closed; the frame may forget it (after the current message).
    virtual void OnCustomizeSheetClosed() = 0;
    // The commands the toolbar page offers for dragging onto bars.
    virtual std::vector<int> GetCustomizeCommands() = 0;
    // The shown name of a command.
    virtual std::u16string GetCommandName(int command) = 0;
    // The frame's options of button text: text shown, and the second label
    // option (text beside the image rather than below).
    virtual bool GetButtonTextOption() = 0;
    virtual void SetButtonTextOption(bool on) = 0;
    virtual bool GetButtonLabelOption() = 0;
    virtual void SetButtonLabelOption(bool on) = 0;
    // The frame's mode check that keeps the first toolbar from reset.
    virtual bool GetToolbarModeCheck() { return false; }
    // Posts the command that shows the sheet again (after a skin change).
    virtual void PostShowSheetCommand() = 0;
    // The skin changed: every window of the frame repaints.
    virtual void RepaintAllWindows() = 0;

protected:
    ~IQelCustomizeFrame() = default;
};

// Control ids of the sheet and its toolbar page.
constexpr int kQelCustomizeSheetTemplate = 22200;
constexpr int kQelCustomizeTabsId = 22201;
constexpr int kQelApplyButtonId = 1081;
constexpr int kQelToolbarPageTemplate = 22202;
constexpr int kQelToolbarSetCombo = 22209;
constexpr int kQelNewSetButton = 22207;
constexpr int kQelDeleteSetButton = 22204;
constexpr int kQelToolbarCheckList = 22103;
constexpr int kQelNewToolbarButton = 22101;
constexpr int kQelRenameToolbarButton = 22102;
constexpr int kQelDeleteToolbarButton = 22104;
constexpr int kQelResetToolbarButton = 22105;
constexpr int kQelResetAllButton = 22106;
constexpr int kQelLabelCombo = 22269;
constexpr int kQelCommandList = 22280;
constexpr int kQelToolbarNameTemplate = 22203;
constexpr int kQelToolbarNameEdit = 22113;
// The toolbar that is always listed as shown.
constexpr int kQelFirstToolbarId = 0x5C00;
// The frame's command that shows the sheet.
constexpr int kQelCustomizeCommand = 24103;

class CQelCustomizeSheet;

class CQelToolbarPage final : public THDPropertyPage
{
public:
    explicit CQelToolbarPage(IQelCustomizeFrame* frame);
    ~CQelToolbarPage() override;

    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;
    bool OnSetActive() override;

    // The toolbars the page lists: (id, name) in the frame's order.
    const std::vector<std::pair<int, std::u16string>>& GetToolbarList() const { return m_toolbars; }
    // The first free id of a user toolbar; -1 when every id is taken.
    int FindFreeUserToolbarId() const;
    // A toolbar the user made (not one of the set's own table).
    bool IsUserToolbar(int id) const;
    // Fills the set combo and selects the current set.
    void FillToolbarSetCombo();
    void UpdateButtons();
    // The drag of a command from the page's command list onto a bar.
    void DragCommand(int row);
    // The same without the mouse: Enter on a command of the list puts it on
    // the toolbar chosen in the page's list of toolbars.
    void AddCommandToToolbar(int row);

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    void ReloadToolbarList();
    void FillToolbarCheckList();
    // Whether the frame shows the toolbar (the first toolbar always counts
    // as shown).
    bool IsToolbarShown(int id) const;
    // The list got the focus: its checks follow the bars as the frame shows
    // them now, and the buttons are updated.
    void RereadChecks();
    void OnSetChanged();
    void OnDeleteSet();
    void OnCheckChanged();
    void OnNewToolbar();
    void OnRenameToolbar();
    void OnDeleteToolbar();
    void OnResetToolbar();
    void OnResetAll();
    void OnLabelChanged();
    void ResetToolbar(int id);
    bool FirstEntryHasKind(int kind) const;

    IQelCustomizeFrame* m_frame;
    std::vector<std::pair<int, std::u16string>> m_toolbars;
    std::unique_ptr<CQelBarCustomizeSite> m_dragSite;
};

// The name of a new or renamed toolbar: 1 to 259 characters.
class CQelToolbarNameDlg final : public TZorDialogEx
{
public:
    CQelToolbarNameDlg(std::u16string caption, std::u16string name);
    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;
    const std::u16string& GetName() const { return m_name; }

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnOK() override;

private:
    std::u16string m_caption;
    std::u16string m_name;
};

class CQelCustomizeSheet final : public THDPropertySheet
{
public:
    CQelCustomizeSheet();
    ~CQelCustomizeSheet() override;

    std::u16string GetCLSID() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;

    // Shows the sheet for the frame (algorithm of the frame's command):
    // customisation mode on, the sheet made or its page refreshed, shown.
    bool RuzuSheet(IQelCustomizeFrame* frame);
    IQelCustomizeFrame* GetFrame() const { return m_frame; }
    // Skin mode: OK, Cancel and Apply show; otherwise the single Close.
    void SetOkButtonMode(bool skinMode);
    CQelToolbarPage* GetToolbarPage() const { return m_toolbarPage.get(); }
    CQelThemePage* GetThemePage() const { return m_themePage.get(); }
    CQelSkinPage* GetSkinPage() const { return m_skinPage.get(); }
    // The bar layout as the sheet found it (kept for Cancel).
    const std::vector<BYTE>& GetSavedLayout() const { return m_savedLayout; }
    // The frame switches to another toolbar set: the layout kept is that of
    // the set left, and Cancel does not bring it back.
    void ClearSavedLayout() { m_savedLayout.clear(); }

protected:
    void OnCommand(int id, int code) override;
    void CloseSheet(int result) override;
    void OnDestroyWindow() override;

private:
    void ApplySkinIfCurrent();
    // Apply: the skin of the skin page, and the bars as they are now become
    // the state Cancel returns to.
    void ApplyChanges();

    IQelCustomizeFrame* m_frame = nullptr;
    std::unique_ptr<CQelThemePage> m_themePage;
    std::unique_ptr<CQelToolbarPage> m_toolbarPage;
    std::unique_ptr<CQelSkinPage> m_skinPage;
    std::vector<BYTE> m_savedLayout;
};

// The bars' dock layout as a record in memory, and the bars rebuilt from
// one (false, and the set's own layout, when it cannot be read).
std::vector<BYTE> QelSnapshotDockLayout(CQelFrameBarManager& manager);
bool QelRestoreDockLayout(CQelFrameBarManager& manager, const std::vector<BYTE>& record);
