// The button-group pane of the status bar: a row of image buttons centred in
// the pane. Its records name each button's tooltip string and image strip;
// records with the Shift modifier give, in the same order, another image and
// tooltip that the buttons take while Shift is held. A button acts when it
// is pressed: it posts "HCWN_STATUS_PANE_COMMAND" to the frame window with
// the pane id and MAKELONG(button index, modifier in force).
#pragma once

#include "frame/panes/status/statusbar.h"

#include <cstdint>
#include <memory>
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

    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;
    // The pane's face, then each button's command-UI face, go to the
    // owner's UpdatePaneUI.
    void UpdateCommandUI(IQelItemVisitor* updater) override;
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
    // A button's command-UI face (null beyond the buttons): only its data
    // word works.
    IQelCtrlItemCommandUI* GetButtonCommandUI(size_t index) const;

private:
    // The command-UI face of one button.
    class CButtonCommandUI final : public CQelNotCounted<IQelCtrlItemCommandUI>
    {
    public:
        [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;
        [[nodiscard]] HRESULT Enable(BOOL enable) override
        {
            (void)enable;
            return S_OK;
        }
        [[nodiscard]] HRESULT SetCheck(int state) override
        {
            (void)state;
            return S_OK;
        }
        [[nodiscard]] HRESULT SetText(const WCHAR* text) override
        {
            (void)text;
            return S_OK;
        }
        int GetData() override { return m_data; }
        int GetImageId() override { return 0; }
        [[nodiscard]] BOOL IsEnabled() override { return FALSE; }
        const WCHAR* GetText() override { return nullptr; }
        [[nodiscard]] HRESULT SetData(int value) override
        {
            m_data = value;
            return S_OK;
        }

    private:
        int m_data = 0;
    };
    class XButtonPaneUI final : public XPaneFace<IQelStatusButtonPaneUI, CQelStatusButtonPane>
    {
    public:
        using XPaneFace::XPaneFace;
        [[nodiscard]] HRESULT SetButtonCheck(int index, int state) override
        {
            m_outer->SetButtonCheck(index, state);
            return S_OK;
        }
        int IsButtonChecked(int index) override { return m_outer->IsButtonChecked(index); }
    };

    struct Button
    {
        HBITMAP bitmap = nullptr; // owned
        int frameCount = 1;
        int frameWidth = 0;
        int frameHeight = 0;
        int checked = 0;
        std::u16string tooltip;
        RECT rect{};
        std::unique_ptr<CButtonCommandUI> commandUI = std::make_unique<CButtonCommandUI>();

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
    XButtonPaneUI m_buttonPaneUI{this};
};
