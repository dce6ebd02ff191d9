/*
 * Updates one frame control at a time by letting the action manager work out its command state.
 * UpdateControl wraps the control in a command UI on the stack and passes it on with the command's
 * record; Enable, SetCheck and SetText calls then go through it to the control. The manager and
 * the marker are borrowed pointers and must outlive the context.
 */
#include "app/window/framecmduictx.h"

#include "commands/actionmanager.h"
#include "commands/commandui.h"
#include "frame/controls/ctrlitem.h"

namespace {

// The command UI of one control for one update: the state goes to the
// control, and the frame UI context is found through it.
class ControlCommandUI final : public CQelNotCounted<IQelCommandUI>
{
public:
    ControlCommandUI(CQelFrameCtrlItem& item, IZorFrameUICtx& context) : m_item(item), m_context(context) {}

    // Adds no reference to what it hands out: the command UI is a local of UpdateControl and the
    // context a member of the object being used, so neither pointer may be kept after the update.
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IZorFrameUICtx)) {
            *out = &m_context;
            return S_OK;
        }
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IQelCommandUI*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    void Enable(int state) override
    {
        // A control without a command UI ignores the call; a non-zero state becomes TRUE.
        if (IQelCtrlItemCommandUI* ui = m_item.GetCommandUI())
            m_failed |= FAILED(ui->Enable(state ? TRUE : FALSE));
    }
    void SetCheck(int state) override
    {
        if (IQelCtrlItemCommandUI* ui = m_item.GetCommandUI()) m_failed |= FAILED(ui->SetCheck(state));
    }
    void SetText(const WCHAR* text) override
    {
        if (IQelCtrlItemCommandUI* ui = m_item.GetCommandUI()) m_failed |= FAILED(ui->SetText(text));
    }
    UINT GetId() override { return UINT(m_item.GetCommandId()); }

private:
    CQelFrameCtrlItem& m_item;
    IZorFrameUICtx& m_context;
    bool m_failed = false;
};

} // namespace

CZorFrameCmdUICtx::CZorFrameCmdUICtx(IQelActionManager* manager, IZorMarker* marker)
    : m_manager(manager), m_marker(marker), m_context(marker)
{}

void CZorFrameCmdUICtx::UpdateControl(void* control)
{
    auto* item = static_cast<CQelFrameCtrlItem*>(control);
    if (!item || !m_manager || item->GetCommandId() <= 0) return;
    ControlCommandUI ui(*item, m_context);
    const QelCommandRecord record{UINT(item->GetCommandId()), m_marker};
    m_manager->UpdateCommandUI(&record, &ui);
}
