// The control-item factory: bars, menus, panes and dialogs ask it for the
// item of a command id and get the item kind that the command's descriptor
// names: the frame's own kinds here, the kinds of higher layers through the
// makers they register (QelRegisterCtrlItemMaker). A type with neither (no
// descriptor, the types without a kind, 19 and 29, and types outside 2 to
// 43) gives a plain command button, never null, so no bar dereferences a
// missing item. User-defined commands (0xDB00 to 0xDBFF) get default
// descriptors for their requested type.
#pragma once

#include "frame/controls/ctrlitem.h"

#include <memory>

// Builds the item of the record's descriptor type and calls its OnCreated;
// null only when memory runs out.
std::unique_ptr<CQelFrameCtrlItem> CreateFrameCtrlItem(const CQelCommandInfo& info);
// The item of a command id from the process's registry. Type 0 builds the
// registered kind; another type builds that kind with a descriptor filled
// by ApplyUserCommandDefaults (made for the call only when the command has
// none).
std::unique_ptr<CQelFrameCtrlItem> CreateFrameCtrlItemForCommand(int id, int type);
// The same on a given registry.
std::unique_ptr<CQelFrameCtrlItem> CreateFrameCtrlItemForCommand(CQelCommandInfoRegistry& registry, int id,
                                                                 int type);
// Writes the type, the id and, for types 2 and 6, the default sizes and
// parameters of a user-defined command; false (nothing written) for an id
// outside 0xDB00 to 0xDBFF.
bool ApplyUserCommandDefaults(QelCtrlItemDesc& desc, int type, int id);

// An item kind made by a higher layer of the frame (the pickers and
// galleries): the maker of a type, registered once at start-up before any
// bar is built. A registered type takes precedence over the plain item.
using QelCtrlItemMaker = std::unique_ptr<CQelFrameCtrlItem> (*)(const CQelCommandInfo& info, int type);
void QelRegisterCtrlItemMaker(int type, QelCtrlItemMaker maker);

// The frame's close messages ("HCWM_FRAME_QUERY_CLOSE", "HCWM_FRAME_CLOSE").
UINT GetFrameQueryCloseMessage();
UINT GetFrameCloseMessage();
