// Theme sets: a name for four choices of the working environment (toolbar
// set, skin, hotkey set, workspace orientation). The store keeps them and
// writes the user's ones to the settings store; the free operations apply
// the parts of a theme set to a frame.
#pragma once

#include "frame/manager/bars/barmanager.h"

#include <memory>
#include <string>
#include <vector>

struct QelThemeSetEntry
{
    std::u16string name;
    std::u16string toolbarSet;
    int skin = 0;
    std::u16string hotkeySet;
    int orientation = 0; // 0 horizontal, 1 vertical
    int flags = 0;       // bit 0: built-in (never written, never deleted)
};

class CQelThemeSetStore
{
public:
    void AddThemeSet(const std::u16string& name, const std::u16string& toolbarSet, int skin,
                     const std::u16string& hotkeySet);
    void AddEntry(QelThemeSetEntry entry) { m_entries.push_back(std::make_unique<QelThemeSetEntry>(entry)); }
    // False for an index outside the list.
    bool RemoveThemeSet(int index);
    int GetCount() const { return int(m_entries.size()); }
    const QelThemeSetEntry* GetEntry(int index) const;
    void SetRegistryPath(std::u16string path) { m_registryPath = std::move(path); }
    // Writes the user's entries, numbered from 0, and their count below the
    // registry path; false when there is no path or a write failed.
    bool SaveThemeSets() const;
    // Whether a theme set names the value in the category: "ToolbarSet" (a
    // toolbar set's name) or "HotKeySet" (a hotkey set's name); false for
    // any other category.
    bool IsThemeSetValue(const std::u16string& category, const std::u16string& value) const;

private:
    std::vector<std::unique_ptr<QelThemeSetEntry>> m_entries;
    std::u16string m_registryPath;
};

CQelThemeSetStore& QelGetThemeSetStore();

// Makes the named set the manager's default toolbar set (the frame switches
// to it when the user works in the default set); false when it is the
// default already.
bool QelSelectDefaultToolbarSet(CQelFrameBarManager& manager, const std::u16string& name);
// The workspace's orientation changes while the user works in the default
// toolbar set (a theme set's orientation belongs to it); true.
bool QelSetWorkspaceOrientationForDefaultSet(CQelFrameBarManager& manager, int orientation);
// The same on the application's first frame, the frame theme sets apply to
// (false, and true for the orientation, without one).
bool QelSelectDefaultToolbarSet(const std::u16string& name);
bool QelSetWorkspaceOrientationForDefaultSet(int orientation);
// Makes the skin current and posts "QEL_THEME_CHANGED" to every window;
// false when it was current already. The drawing cache is emptied in every
// case.
bool QelSelectSkin(int skin);
