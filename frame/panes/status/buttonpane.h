// The button-group pane of the status bar: a row of image buttons centred in
// the pane. Its records name each button's tooltip string and image strip;
// records with the Shift modifier give, in the same order, another image and
// tooltip that the buttons take while Shift is held. A button acts when it
// is pressed: it posts "HCWN_STATUS_PANE_COMMAND" to the frame window with
// the pane id and MAKELONG(button index, modifier in force).
#pragma once

#include "frame/panes/status/statusbar.h"

#include <cstdint>
#include <string>
#include <vector>

// One record of a button-group pane.
struct StatusButtonRecord
{
    int32_t stringId = 0; // the tooltip's string
    int32_t modifier = 0; // 0, or QEL_STATUS_MODIFIER_SHIFT for the Shift set
    int32_t bitmapId = 0; // a strip of square frames
};

// What StatusPaneInfo::records points to for a button-group pane. The
// records of modifier 0 come first.
using StatusButtonRecords = std::vector<StatusButtonRecord>;

constexpr int32_t QEL_STATUS_MODIFIER_SHIFT = 4;

class CQelStatusButtonPane : public CQelStatusPaneCtrl
{
public:
    // The room a button takes beyond its image.
    static constexpr int kButtonMargin = 9;

    CQelStatusButtonPane(CQelStatusBar* bar, const StatusPaneInfo& info);
    ~CQelStatusButtonPane() override;

    void DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD state) override;
    void SetRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool OnKeyMessage(UINT message, WPARAM key, LPARAM flags) override;
    void KillFocus() override;
    bool IsEnabled() override { return true; }
    void SetButtonCheck(int index, int state) override;
    int IsButtonChecked(int index) override;

    size_t GetButtonCount() const { return m_buttons.size(); }
    RECT GetButtonRect(size_t index) const;
    const std::u16string& GetButtonTooltip(size_t index) const;
    int GetCurrentModifier() const { return m_currentModifier; }
    int GetModifierMask() const { return m_modifierMask; }
    // Shows the records of the modifier (0 or Shift): images, tooltips and
    // the pane's width follow, and the bar lays out again.
    void SwitchModifier(int modifier);
    // A button's command: what a press of the button at index posts. False
    // (nothing posted) for an index beyond the records or a record of
    // another modifier.
    bool PostButtonCommand(int index);

private:
    struct Button
    {
        HBITMAP bitmap = nullptr; // owned
        int frameCount = 1;
        int frameWidth = 0;
        int frameHeight = 0;
        int checked = 0;
        std::u16string tooltip;
        RECT rect{};

        int Width() const { return frameWidth + kButtonMargin; }
    };
    void LoadImage(Button& button, const StatusButtonRecord& record);
    int HitButton(int x, int y) const;
    void ShowTooltip(int index);

    std::vector<StatusButtonRecord> m_records;
    std::vector<Button> m_buttons;
    int m_modifierMask = 0;
    int m_currentModifier = 0;
    int m_hot = -1;
    int m_pressed = -1;
};
