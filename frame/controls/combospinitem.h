// CQelComboSpinItem (item type 31): a combo-spin box (a font-size or length
// box) on a bar or in a menu, built like the combo box item: the item owns
// the control, places it over its rectangle with an optional caption at
// its left, shows as a button on a vertical bar, lets the user widen it by
// dragging its right edge while the frame is customised, and runs its
// command when a value is committed or stepped. Unless its descriptor
// fixes the unit, the box follows the program's default unit.
#pragma once

#include "frame/controls/combospinctrl.h"
#include "frame/controls/hostedctrlitem.h"

#include <memory>

constexpr int QEL_ITEM_COMBOSPIN = 31;
// param[3] bit 9: the box keeps its own unit.
constexpr uint32_t QEL_COMBOSPIN_FIXED_UNIT = 0x200;

// The kind-31 face of QueryItem.
class IQelComboSpinItemFace
{
public:
    virtual CQelFrameComboSpinCtrl* GetControl() = 0;
    virtual void SetDontcare(bool dontcare) = 0;

protected:
    ~IQelComboSpinItemFace() = default;
};

class CQelComboSpinItem : public CQelHostedCtrlItem, public IQelComboSpinItemFace
{
public:
    explicit CQelComboSpinItem(const CQelCommandInfo& info);
    ~CQelComboSpinItem() override;

    CQelTextControl& TextControl() override { return m_ctrl->Control(); }
    CQelFrameComboSpinCtrl* GetControl() override { return m_ctrl.get(); }
    void SetDontcare(bool dontcare) override { m_ctrl->SetDontcare(dontcare); }

    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool QueryItem(int kind, void** out) override;
    void* GetDlgItem() override { return m_ctrl.get(); }
    SIZE CalcSize() override;
    void OnValueChanged(void* source, int value) override;
    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // The height the control was created with (cy, else 50).
    int GetCreateHeight() const { return m_createHeight; }

private:
    bool FollowsDefaultUnit() const;

    std::unique_ptr<CQelFrameComboSpinCtrl> m_ctrl;
    int m_createHeight = 50;
};
