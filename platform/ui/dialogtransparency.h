// The dialogs' default transparency: whether the framework's dialogs are
// shown see-through over what lies behind them, and how opaque they are.
// The setting is kept in the settings store and changed in its own small
// dialog; every dialog that takes the default (IsAutoTransparent) is shown
// with it. The window system shows the opacity where the desktop composes
// its windows.
#pragma once

#include "platform/base/wintypes.h"

class CQelParamDialogEx;

class CQelDialogTransparencyManager
{
public:
    // The opacities the settings dialog offers, in percent, from the most
    // opaque.
    static constexpr int kLevels[] = {90, 80, 70, 60, 50};
    static constexpr int kDefaultOpacity = 80;
    static constexpr int kLeastOpacity = 30;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    // The opacity in percent (held to kLeastOpacity .. 100).
    int GetOpacity() const { return m_opacity; }
    void SetOpacity(int percent);
    // The opacity a dialog that takes the default is shown with (1: opaque).
    double GetWindowOpacity() const { return m_enabled ? m_opacity / 100.0 : 1.0; }

    // Reads and writes the setting (below HKEY_CURRENT_USER); a missing or
    // unreadable setting leaves the values as they are. False when it could
    // not be written.
    void Load();
    [[nodiscard]] bool Save() const;

    // The settings dialog, owned by the window (or by another dialog's
    // window): true when the user confirmed it (the new setting is kept
    // and saved).
    bool RunSettingsDialog(HWND owner);
    bool RunSettingsDialog(CQelParamDialogEx& ownerDialog);

private:
    template <typename Run>
    bool RunSettings(Run run);

    bool m_enabled = false;
    int m_opacity = kDefaultOpacity;
};

// The process's manager, loaded on first use.
CQelDialogTransparencyManager& GetDialogDefaultTransparencyManager();
