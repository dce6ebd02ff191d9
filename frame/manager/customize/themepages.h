// The theme and skin pages of the customisation sheet. The theme page
// chooses a theme set (a skin, a toolbar set, a hotkey set and a layout
// mode under one name), changes each part, saves the current combination
// under a new name and deletes the user's theme sets. The skin page chooses
// the skin with a preview the previewed skin draws; the choice takes effect
// on OK or Apply.
#pragma once

#include "frame/core/dialogtemplates.h"
#include "platform/ui/skinmanager.h"

#include <string>
#include <vector>

class IQelCustomizeFrame;
class CQelCustomizeSheet;

// A skin of the framework: its number and name.
struct QelSkinInfo
{
    int number;
    std::u16string name;
};
std::vector<QelSkinInfo> EnumSkinInfo();

constexpr int kQelThemePageTemplate = 22214;
constexpr int kQelThemeSetCombo = 22206;
constexpr int kQelThemeSkinCombo = 22207;
constexpr int kQelThemeToolbarSetCombo = 22208;
constexpr int kQelThemeHotkeyCombo = 22209;
constexpr int kQelThemeLayoutCombo = 22211;
constexpr int kQelThemeSaveButton = 22210;
constexpr int kQelThemeDeleteButton = 22204;

constexpr int kQelSkinPageTemplate = 22215;
constexpr int kQelSkinCombo = 22207;
constexpr int kQelSkinPreview = 22004;
// The menu whose first submenu the preview shows open.
constexpr int kQelSkinPreviewMenuId = 22217;
// The mock dialog the preview shows.
constexpr int kQelSkinPreviewDialogTemplate = 22216;
constexpr int kQelSkinSettingsButton = 22220;
constexpr int kQelSkinTransparencyButton = 22204;

class CQelThemePage final : public THDPropertyPage
{
public:
    explicit CQelThemePage(IQelCustomizeFrame* frame);
    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;
    bool OnSetActive() override;
    // Refills the combos and selects the current values and the theme set
    // that matches them (none: the combo shows "Custom").
    void Refresh();

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    void OnThemeSetChosen();
    void OnSave();
    void OnDelete();
    int CurrentLayoutMode() const;
    std::u16string CurrentToolbarSet() const;
    std::u16string SelectedText(int id) const;
    void ApplyHotkeySet(const std::u16string& name);
    void ApplyToolbarSet(const std::u16string& name);
    void ApplyLayoutMode(int mode);
    // Makes the skin current; when it changed, the sheet is hidden and the
    // frame shows it again drawn in the new skin.
    void ApplySkin(int number);

    IQelCustomizeFrame* m_frame;
    bool m_refreshLock = false;
};

class CQelSkinPage final : public THDPropertyPage, private IQelSkinSettingsListener
{
public:
    explicit CQelSkinPage(IQelCustomizeFrame* frame);
    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;
    bool OnSetActive() override;
    bool OnKillActivePage() override;
    // Makes the selected skin current; true when it changed.
    bool ApplySkinFromPage();
    int GetPreviewSkin() const { return m_previewSkin; }
    // The skin the preview draws; nothing when it is the preview's already.
    void SetPreviewSkin(int number);

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnDrawItem(int id, CHDrawCtx& ctx, const RECT& rect) override;

private:
    void FillSkinList();
    // The previewed skin's settings dialog: whether its skin is current,
    // apply (through ApplySkinFromPage when it is not, else every window
    // of the thread repaints with the settings), redraw the preview.
    bool IsCurrentSkin() override;
    void ApplySettings() override;
    void RedrawPreview() override;

    IQelCustomizeFrame* m_frame;
    int m_previewSkin = -1;
};

// The preview control's border style that frames it: a one-pixel line
// along its edge, in the skin's field-border colour, that the preview's
// fill leaves.
constexpr int kQelPreviewFramedBorder = 7;

// Draws the preview of a skin into the rectangle (the control's client area,
// with its border style): a mock main window with its caption, a command
// strip with two tabs, scroll bars, an open menu and a dialog, in the
// skin's colours.
void QelDrawSkinPreview(CHDrawCtx& ctx, const RECT& rect, int skin, const std::u16string& title,
                        int borderStyle = 0);
