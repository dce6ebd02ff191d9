// CZorFrameCmdUICtx: the command-UI context of the main frame. One is made
// for an update of the frame's controls (and for a colour a control reports)
// over the frame's current marker; it holds the per-update cache of the
// document's parameter sets (CZorFrameUIContext). Updating a control through
// it hands the control's command state to the action manager for the
// frame's document, with the context as the control's UI context for that
// time: the command UI the manager's update callbacks see answers the
// frame UI context's interface with the context.
#pragma once

#include "commands/frameuimanager.h"
#include "frame/core/frameutils.h"

struct IQelActionManager;
struct IZorMarker;

class CZorFrameCmdUICtx final : public CQelFrameCmdUICtx
{
public:
    CZorFrameCmdUICtx(IQelActionManager* manager, IZorMarker* marker);

    // The control is a frame control item (CQelFrameCtrlItem*); null and an
    // item without a command do nothing.
    void UpdateControl(void* control) override;
    void UpdateControlEx(void* control) override { UpdateControl(control); }

    // The cache, as the frame UI manager's handlers take it.
    CZorFrameUIContext& GetUIContext() { return m_context; }

private:
    IQelActionManager* m_manager;
    IZorMarker* m_marker;
    CZorFrameUIContext m_context;
};
