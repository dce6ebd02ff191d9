// CZorFileDialog: the program's open and save dialog over the dialog
// framework's file chooser (platform/ui/filedialog.h). It adds an all-files
// filter to open dialogs that lack one, keeps per-dialog lists of recent
// folders (offered beside the desktop's places) and recent files in the
// settings, puts chosen files on the desktop's recent list, and, for the
// dialog whose constructor text is resource string 9710, accepts only
// ".rbk" files.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/ui/filedialog.h"

#include <string>
#include <vector>

// A list of recent entries kept in the settings under a key, as values named
// by a pattern ("path%d", "file%d") from 1, the newest first.
class CZorRecentList
{
public:
    CZorRecentList(std::u16string key, const char* valuePattern, size_t capacity);
    // Reads the entries (missing values end the list).
    void Load();
    // Writes every entry, and clears values past the end.
    void Save() const;
    // The entry goes first; an equal entry (compared exactly) moves there;
    // the oldest drops out past the capacity.
    void Add(const std::u16string& entry);
    // The entries as given, in their order, empty ones left out and cut to
    // the capacity.
    void SetEntries(const std::vector<std::u16string>& entries);
    const std::vector<std::u16string>& GetEntries() const { return m_entries; }

private:
    std::u16string ValueName(size_t index) const;

    std::u16string m_key;
    std::string m_pattern;
    size_t m_capacity;
    std::vector<std::u16string> m_entries;
};

class CZorFileDialog
{
public:
    // kind 1 open, 0 save; the filter list as description and pattern pairs
    // separated by '|'; addAllFiles asks for the all-files filter (open
    // dialogs only, and not for the ".rbk" dialog).
    CZorFileDialog(int kind, const WCHAR* constructorText, const WCHAR* filterList, HWND owner,
                   int addAllFiles);

    void SetInitialFolder(const CQelStringW& folder) { m_folder = folder; }
    void SetFileName(const CQelStringW& name) { m_fileName = name; }
    void SetWindowTitle(const CQelStringW& title) { m_title = title; }
    void SetFilterIndex(int index) { m_filterIndex = index; }
    // The number under which the dialog's recent lists are kept.
    void SetSettingsNumber(int number) { m_settingsNumber = number; }

    // 1 when the user confirmed, 0 when cancelled.
    int DoModal();

    int GetPathCount() const { return int(m_paths.size()); }
    CQelStringW GetPathName(int index) const;
    int GetFilterIndex() const { return m_filterIndex; }
    int GetOptions() const { return m_options; }
    const std::vector<QelFileFilter>& GetFilters() const { return m_filters; }

    // Callers hide the option check boxes and the extra button; the
    // chooser has none to show.
    int ruzuOption9702 = 1;
    int ruzuOption9700 = 1;
    int ruzuButton9701 = 0;

private:
    bool IsRbkDialog() const;
    // The chosen name is acceptable (the ".rbk" rule).
    bool CheckChosen() const;
    // The chosen files' folders and paths go on the recent lists.
    void OnFileNameOK();

    int m_kind;
    std::u16string m_constructorText;
    HWND m_owner;
    std::vector<QelFileFilter> m_filters;
    CQelStringW m_folder, m_fileName, m_title;
    int m_filterIndex = 1;
    int m_settingsNumber = 0;
    int m_options = 0;
    std::vector<std::u16string> m_paths;
};
