// CQelFaceItem: an item that stands for a part of a bar which is not itself
// an item (a gallery, a section's caption) when the frame's command-state
// pass visits the bar: it carries the part's command id and answers with the
// part's own command face.
#pragma once

#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"

#include <cstdint>
#include <memory>

class CQelFaceItem final : public CQelFrameCtrlItem
{
public:
    CQelFaceItem(int commandId, IQelCtrlItemCommandUI* face) : CQelFaceItem(MakeInfo(commandId), face) {}
    IQelCtrlItemCommandUI* GetCommandUI() override { return m_face; }

private:
    static std::unique_ptr<CQelDetachedCommandInfo> MakeInfo(int commandId)
    {
        return CQelDetachedCommandInfo::Bare(commandId, 1);
    }
    CQelFaceItem(std::unique_ptr<CQelDetachedCommandInfo> info, IQelCtrlItemCommandUI* face)
        : CQelFrameCtrlItem(info->info), m_detached(std::move(info)), m_face(face)
    {}

    std::unique_ptr<CQelDetachedCommandInfo> m_detached;
    IQelCtrlItemCommandUI* m_face;
};
