// The command UI: what a menu item, toolbar button or control of the frame
// offers a command to show its state, and the wrapper that the action
// module's update step puts around it.
#pragma once

#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"

struct IQelCommandUI : IUnknown
{
    virtual void Enable(int state) = 0;
    virtual void SetCheck(int state) = 0;
    // The item's text (menu items and buttons that show one).
    virtual void SetText(const WCHAR* text) = 0;
    // The command id the item stands for; 0 when it has none.
    virtual UINT GetId() = 0;

protected:
    ~IQelCommandUI() = default;
};

// Colour controls: the picker shows two captions and a colour with its
// opacity; the plain colour button a 0x00BBGGRR colour.
// {5C0E8A52-41D7-4C46-9E55-0D3E2B7C1A01}
constexpr IID IID_IQelColorPickerUI = {
    0x5C0E8A52, 0x41D7, 0x4C46, {0x9E, 0x55, 0x0D, 0x3E, 0x2B, 0x7C, 0x1A, 0x01}};
// {5C0E8A52-41D7-4C46-9E55-0D3E2B7C1A02}
constexpr IID IID_IQelColorButtonUI = {
    0x5C0E8A52, 0x41D7, 0x4C46, {0x9E, 0x55, 0x0D, 0x3E, 0x2B, 0x7C, 0x1A, 0x02}};

struct IQelColorPickerUI : IUnknown
{
    virtual void SetCaptions(const WCHAR* first, const WCHAR* second) = 0;
    virtual void SetColor(COLORREF color, BYTE alpha) = 0;

protected:
    ~IQelColorPickerUI() = default;
};

struct IQelColorButtonUI : IUnknown
{
    virtual void SetColor(COLORREF color) = 0;

protected:
    ~IQelColorButtonUI() = default;
};

// Stands between an update callback (or an action) and the caller's command
// UI: Enable keeps the state it is given and passes it on, the rest passes
// straight through. It lives on the stack for one update and is not counted.
class CQelCommandUIWrapper final : public CQelNotCounted<IQelCommandUI>
{
public:
    CQelCommandUIWrapper(IQelCommandUI* wrapped, int state) : m_wrapped(wrapped), m_state(state) {}

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (m_wrapped) return m_wrapped->QueryInterface(iid, out);
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    void Enable(int state) override
    {
        m_state = state;
        if (m_wrapped) m_wrapped->Enable(state);
    }
    void SetCheck(int state) override
    {
        if (m_wrapped) m_wrapped->SetCheck(state);
    }
    void SetText(const WCHAR* text) override
    {
        if (m_wrapped) m_wrapped->SetText(text);
    }
    UINT GetId() override { return m_wrapped ? m_wrapped->GetId() : 0; }

    int GetState() const { return m_state; }

private:
    IQelCommandUI* m_wrapped;
    int m_state;
};
