// The faces through which the frame's command-state pass reaches the panes
// of the status bar: every pane control answers the command-UI face of the
// bars' items (IQelCtrlItemCommandUI, under both of its ids) and the pane
// face IQelStatusPaneUI; each kind of pane adds a face of its own with the
// operations of its kind. The frame's UpdatePaneUI is handed a pane's face
// and may ask it for the others.
#pragma once

#include "frame/controls/ctrlitem.h"

// {B01BFC0B-4B5F-40D4-9A22-D01B79DE3573}
constexpr IID IID_IQelStatusPaneUI = {
    0xB01BFC0B, 0x4B5F, 0x40D4, {0x9A, 0x22, 0xD0, 0x1B, 0x79, 0xDE, 0x35, 0x73}};
// {BE3E4DAA-3871-411E-A5E0-F1595515B804}
constexpr IID IID_IQelStatusTextPaneUI = {
    0xBE3E4DAA, 0x3871, 0x411E, {0xA5, 0xE0, 0xF1, 0x59, 0x55, 0x15, 0xB8, 0x04}};
// {18D6D57A-FC2D-4F6E-A4DF-561F4FB560F6}
constexpr IID IID_IQelStatusButtonPaneUI = {
    0x18D6D57A, 0xFC2D, 0x4F6E, {0xA4, 0xDF, 0x56, 0x1F, 0x4F, 0xB5, 0x60, 0xF6}};
// {03D6F02F-3A01-4D4F-B858-19E5637FBE47}
constexpr IID IID_IQelStatusZoomPaneUI = {
    0x03D6F02F, 0x3A01, 0x4D4F, {0xB8, 0x58, 0x19, 0xE5, 0x63, 0x7F, 0xBE, 0x47}};

// Every pane: the command-UI operations (Enable and SetCheck do nothing,
// SetText sets the text without a detail text, GetImageId is the pane id,
// IsEnabled answers 0, GetData and SetData keep a data word) and the pane's
// visibility.
struct IQelStatusPaneUI : IQelCtrlItemCommandUI
{
    [[nodiscard]] virtual HRESULT SetVisible(BOOL visible) = 0;
    [[nodiscard]] virtual BOOL IsVisible() = 0;

protected:
    ~IQelStatusPaneUI() = default;
};

// A text pane. IsEnabled and GetText answer the pane's own state here.
struct IQelStatusTextPaneUI : IQelStatusPaneUI
{
    using IQelCtrlItemCommandUI::SetText;
    [[nodiscard]] virtual HRESULT SetChecked(int state) = 0;
    virtual int GetChecked() = 0;
    [[nodiscard]] virtual HRESULT SetEnabled(BOOL enabled) = 0;
    // Whether the image is drawn.
    [[nodiscard]] virtual HRESULT SetRuzuImage(BOOL ruzu) = 0;
    virtual BOOL IsRuzuImage() = 0;
    // The image by its bitmap id.
    [[nodiscard]] virtual HRESULT SetImage(int bitmapId) = 0;
    virtual int GetImage() = 0;
    [[nodiscard]] virtual HRESULT SetText(const WCHAR* text, const WCHAR* detail) = 0;
    virtual const WCHAR* GetDetailText() = 0;

protected:
    ~IQelStatusTextPaneUI() = default;
};

// A button-group pane: the checks of its buttons.
struct IQelStatusButtonPaneUI : IQelStatusPaneUI
{
    [[nodiscard]] virtual HRESULT SetButtonCheck(int index, int state) = 0;
    virtual int IsButtonChecked(int index) = 0;

protected:
    ~IQelStatusButtonPaneUI() = default;
};

// The zoom pane: its mode and zoom.
struct IQelStatusZoomPaneUI : IQelStatusPaneUI
{
    [[nodiscard]] virtual HRESULT SetZoom(int mode, int zoom) = 0;
    virtual int GetZoomMode() = 0;
    virtual int GetZoom() = 0;

protected:
    ~IQelStatusZoomPaneUI() = default;
};
