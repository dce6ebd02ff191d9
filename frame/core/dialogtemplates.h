// The two dialog templates of the frame's dialogs over the framework's
// parameter dialog: TZorDialogEx, a dialog with a help button, a context
// help map and a class id, and THDPropertySheet with its THDPropertyPage
// pages, a tabbed sheet that switches pages by tab, Ctrl+Tab and Ctrl+digit
// and asks its pages before it changes page, takes OK or cancels.
#pragma once

#include "platform/ui/paramdialog.h"

#include <functional>
#include <string>
#include <vector>

// The help button's control id.
constexpr int kQelHelpButtonId = 20490;

// A (control id, help id) pair of a context help map; a map ends with {0, 0}.
struct QelHelpIdPair
{
    int32_t controlId;
    int32_t helpId;
};

// Who shows help topics (a path below the help base). The default handler
// opens the topic's file of the program's help folder when it is there and
// otherwise says that no help is installed for it.
using QelHelpTopicHandler = std::function<void(const std::u16string& topic)>;
void QelSetHelpTopicHandler(QelHelpTopicHandler handler);
void QelShowHelpTopic(const std::u16string& topic);
// Whether a help topic can be shown: a handler is set, or the topic's page
// is installed below the data folder's "help".
bool QelHasHelpTopic(const std::u16string& topic);

// The text of a string id from the module's string table: the block
// id / 16 + 1 holds 16 counted entries. The text's length; 0 (and the text
// left as it was) when the block or the entry is missing.
int LoadResourceStdString(UINT stringId, HMODULE module, std::u16string& text);
// The program's text of a string id (empty when there is none).
std::u16string QelLoadText(UINT stringId);
// The text with its escapes \n, \t and \\ expanded.
std::u16string QelExpandEscapes(const std::u16string& text);
// The program's text of a string id with its escapes expanded.
std::u16string QelDialogText(UINT stringId);

class TZorDialogEx : public CQelParamDialogEx
{
public:
    using CQelParamDialogEx::CQelParamDialogEx;

    // The dialog's class id ("{...}").
    virtual std::u16string GetCLSID() const { return {}; }
    // The dialog's help topic (empty: none).
    virtual std::u16string GetHelpTopicPath() const { return {}; }
    // The context help map, ended by {0, 0} (null: none).
    virtual const QelHelpIdPair* GetHelpIdMap() const { return nullptr; }
    // The help id of a control, 0 when the map has none.
    int FindHelpId(int controlId) const;

    // The window messages the template handles itself: the touch gestures
    // (handed to the gesture engine), the window going (the engine forgets
    // its gestures; not handled), the help button's click and the
    // context-help request (lParam: the control id under the pointer).
    // True when handled.
    virtual bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    void OnCommand(int id, int code) override;
    bool OnGestureMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroyWindow() override;
    virtual void OnHelpButton();
    // Shows the help of the control (through the help id map); true when
    // the control has a help id.
    virtual bool OnContextHelp(int controlId);
};

class THDPropertySheet;

class THDPropertyPage : public TZorDialogEx
{
public:
    using TZorDialogEx::TZorDialogEx;

    THDPropertySheet* GetSheet() const { return m_sheet; }
    void SetSheet(THDPropertySheet* sheet) { m_sheet = sheet; }
    std::u16string GetTitle() const;

    // The page operations the sheet calls. OnApply: the page takes its
    // controls' values (false refuses). OnSetActive: the page is shown; the
    // first activation leaves the controls, later ones refill them.
    // OnKillActivePage: the page is left (false refuses). OnQueryCancel:
    // the sheet is cancelled (false refuses).
    virtual bool OnApply() { return true; }
    virtual bool OnSetActive();
    virtual bool OnKillActivePage() { return OnApply(); }
    virtual bool OnQueryCancel() { return true; }
    // Moves the values between the controls and the page's data
    // (save: from the controls).
    virtual bool DoDataExchange(bool save)
    {
        (void)save;
        return true;
    }
    // The control that had the focus when the page was left (0: none).
    int GetRememberedFocus() const { return m_rememberedFocus; }
    void RememberFocus(int id) { m_rememberedFocus = id; }

protected:
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateKey(UINT virtualKey, UINT modifiers) override;

private:
    THDPropertySheet* m_sheet = nullptr;
    bool m_activated = false;
    int m_rememberedFocus = 0;
};

class THDPropertySheet : public TZorDialogEx
{
public:
    using TZorDialogEx::TZorDialogEx;

    // Appends the page (a null page changes nothing); the sheet becomes its
    // owner and a tab with its title is added at the end.
    void AddPage(THDPropertyPage* page);
    // Removes the tab and the page; an index out of range changes nothing.
    void RemovePage(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    THDPropertyPage* GetPage(int index) const;
    int GetPageIndex(const THDPropertyPage* page) const;
    THDPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_current; }
    // 1 when the page is current, 0 when the current page refused to be
    // left or the index is out of range.
    int SetActivePage(int index);
    // The id of the sheet's tab control (its first control of that kind);
    // 0 when there is none.
    int GetTabControlId() const;

    // OK: every made page must accept its apply, then the sheet's data
    // exchange; Cancel: every page must accept the cancel. Each ends the
    // sheet (and closes a modeless one); false when refused.
    virtual bool SheetOK();
    virtual bool SheetCancel();
    // Sheet keys: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+1 to Ctrl+9, Tab from the
    // tab control into the page, and F3 and F4, which go on to the current
    // page as WM_KEYDOWN; true when taken.
    bool SheetKey(UINT virtualKey, UINT modifiers);
    // The topic the sheet's Help opens: the sheet's own, else the current
    // page's (empty: none).
    std::u16string GetSheetHelpTopic() const;

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnOK() override { SheetOK(); }
    void OnCancel() override { SheetCancel(); }
    bool PreTranslateKey(UINT virtualKey, UINT modifiers) override { return SheetKey(virtualKey, modifiers); }
    // Help opens the sheet's topic, or else the current page's; nothing
    // when neither has one.
    void OnHelpButton() override;
    // The sheet's own data exchange at OK.
    virtual bool DoDataExchange(bool save)
    {
        (void)save;
        return true;
    }
    // What ends the sheet after OK or Cancel (a modal sheet ends its loop,
    // a modeless one hides).
    virtual void CloseSheet(int result);

private:
    std::vector<THDPropertyPage*> m_pages; // not owned
    int m_current = -1;
};
