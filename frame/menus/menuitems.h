// The item kinds of the menu family that the control-item factory builds:
// latch buttons (types 3 and 10), pop-up items (type 7), drop-downs (12,
// 17, 40, 43), the chevron (15) and the caption group button (30).
#pragma once

#include "frame/controls/ctrlitem.h"

#include <memory>

// The item of the type; null for a type that is not of this family or when
// memory runs out.
std::unique_ptr<CQelFrameCtrlItem> QelCreateMenuFamilyItem(const CQelCommandInfo& info, int type);
