// Tabbed parameter dialogs: a sheet shows one page at a time, and sheet and
// pages share one parameter set that the caller hands to the sheet and reads
// back after OK. Pages are made the first time their tab is selected and are
// then only hidden and shown; the first activation leaves the page's
// controls as it made them, later activations load them from the set again.
// A page that cannot apply its controls keeps the tab (and OK waits for it).
//
// This is the dialog's behaviour apart from its window: the window layer
// (the print dialog's GTK view) calls these operations for tab changes,
// keys, OK and Cancel.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"

#include <functional>
#include <vector>

class CZorPropertySheet;

class CZorPropertyPage
{
public:
    explicit CZorPropertyPage(const CQelStringW& title, const CQelStringW& helpPath = CQelStringW());
    virtual ~CZorPropertyPage() = default;
    CZorPropertyPage(const CZorPropertyPage&) = delete;
    CZorPropertyPage& operator=(const CZorPropertyPage&) = delete;

    const CQelStringW& GetTitle() const { return m_title; }
    const CQelStringW& GetHelpPath() const { return m_helpPath; }
    CZorPropertySheet* GetSheet() const { return m_sheet; }
    bool IsCreated() const { return m_created; }
    bool IsShown() const { return m_shown; }

    // Makes the page's controls from the set; false when it cannot.
    virtual bool Create(CQelParameterSet& set)
    {
        (void)set;
        return true;
    }
    // Loads the controls from the set (activations after the first).
    virtual void Load(CQelParameterSet& set) { (void)set; }
    // Writes the controls into the set; false keeps the page (its values
    // are not acceptable).
    virtual bool Apply(CQelParameterSet& set)
    {
        (void)set;
        return true;
    }
    // Whether the dialog may be cancelled.
    virtual bool CanCancel() { return true; }

private:
    friend class CZorPropertySheet;
    CQelStringW m_title;
    CQelStringW m_helpPath;
    CZorPropertySheet* m_sheet = nullptr;
    bool m_created = false;
    bool m_shown = false;
};

enum PropertySheetResult : int
{
    kSheetRunning = 0,
    kSheetOk = 1,
    kSheetCancel = 2,
};

class CZorPropertySheet
{
public:
    explicit CZorPropertySheet(const CQelStringW& helpPath = CQelStringW()) : m_helpPath(helpPath) {}
    virtual ~CZorPropertySheet() = default;
    CZorPropertySheet(const CZorPropertySheet&) = delete;
    CZorPropertySheet& operator=(const CZorPropertySheet&) = delete;

    // Appends the page (not owned) with a tab at the end.
    void AddPage(CZorPropertyPage* page);
    size_t GetPageCount() const { return m_pages.size(); }
    CZorPropertyPage* GetPage(size_t index) const
    {
        return index < m_pages.size() ? m_pages[index] : nullptr;
    }
    int GetCurrentIndex() const { return m_current; }
    CZorPropertyPage* GetCurrentPage() const { return GetPage(size_t(m_current)); }

    // Starts the run on the set: the set's item 2, when present, names the
    // start page; the start page is made and shown.
    void Begin(CQelParameterSet& set);
    CQelParameterSet& GetParameters() { return m_set; }
    // Before Begin only the index changes. Otherwise false for an index
    // outside the list, or when the current page refuses to be left (it
    // stays current) or the new page cannot be made.
    bool SelectPage(int index);
    // Ctrl+Tab and Ctrl+Shift+Tab cycle the pages (wrapping), Ctrl+1 to
    // Ctrl+9 select the first nine; true when the key was the sheet's.
    bool HandleKey(unsigned key, bool ctrl, bool shift);
    // OK: the current page must apply, then the sheet's own exchange;
    // kSheetOk, or kSheetRunning while something refuses.
    PropertySheetResult Ok();
    // Cancel: every made page must allow it.
    PropertySheetResult Cancel();

    // The sheet's help path, else the current page's.
    CQelStringW GetHelpPath() const;
    // A help button is offered when there is a help path and the help base
    // folder (or file) exists.
    bool HasHelpButton(const CQelStringW& helpBase) const;

protected:
    // The sheet's own exchange with the set after the page applied.
    virtual bool Exchange(CQelParameterSet& set)
    {
        (void)set;
        return true;
    }

private:
    std::vector<CZorPropertyPage*> m_pages;
    int m_current = 0;
    bool m_running = false;
    CQelStringW m_helpPath;
    CQelParameterSet m_set;
};

// Key codes the sheet understands.
constexpr unsigned kSheetKeyTab = 0x09;
constexpr unsigned kSheetKeyDigit1 = 0x31;
