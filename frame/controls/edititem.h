// CQelEditItem (item type 11): a one-line text box on a bar or in a pop-up
// menu. The item owns the frame edit control, keeps it in the window the
// item is shown in, places it inside its rectangle when it is drawn, and
// selects the whole text on a click. Command handlers reach the control's
// IQelFrameEditCtrl through the item's own QueryInterface.
#pragma once

#include "frame/controls/frameeditctrl.h"
#include "frame/controls/hostedctrlitem.h"

#include <memory>

constexpr int QEL_ITEM_EDIT = 11;
// Descriptor style bit: the item draws its image and caption and the box
// stands to their right.
constexpr uint32_t QEL_EDIT_LABELLED = 0x100000;
// The width of an edit item whose descriptor gives none.
constexpr int QEL_EDIT_DEFAULT_WIDTH = 50;

// The kind-11 face of QueryItem.
class IQelEditItemFace
{
public:
    virtual CQelFrameEditCtrl* GetEditCtrl() = 0;

protected:
    ~IQelEditItemFace() = default;
};

class CQelEditItem : public CQelHostedCtrlItem, public IQelEditItemFace
{
public:
    explicit CQelEditItem(const CQelCommandInfo& info);
    ~CQelEditItem() override;

    CQelTextControl& TextControl() override { return m_edit->Control(); }
    CQelFrameEditCtrl* GetEditCtrl() override { return m_edit.get(); }

    void Draw(CHDrawCtx& ctx) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool QueryItem(int kind, void** out) override;
    void* GetDlgItem() override { return m_edit.get(); }
    SIZE CalcSize() override;
    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // Where Draw places the box inside the item rectangle.
    RECT GetEditRect();

private:
    std::unique_ptr<CQelFrameEditCtrl> m_edit;
};
