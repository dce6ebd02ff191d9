// The item descriptor of the frame's static tables: which item kind a
// command's bar or menu item is, its size and style. The command
// information registry (frame/controls/commandinfo.h) looks them up; the
// built-in toolbar set (frame/core/stores/imageset.h) brings its own.
#pragma once

#include <cstdint>

// An item descriptor, a plain 60-byte record of the static tables.
struct QelCtrlItemDesc
{
    // The command id; 0 ends a table; -1 an entry that opens a group or
    // sub-menu; another negative id a second item of the command -id.
    int32_t id;
    int32_t cx;    // width in pixels; 0: the item measures itself
    int32_t cy;    // height (drop-downs: their list's height); 0: measured
    uint16_t type; // item kind 2 to 43; anything else: a plain item
    uint16_t reserved;
    // 0x10000000 image and text, 0x20000000 text only (neither: image
    // only), 0x80000000 large, 0x08000000 runs on button down; the low bits
    // belong to the item kind.
    uint32_t style;
    uint32_t param[10];
};
static_assert(sizeof(QelCtrlItemDesc) == 60);

constexpr uint32_t QEL_ITEM_IMAGE_AND_TEXT = 0x10000000;
constexpr uint32_t QEL_ITEM_TEXT_ONLY = 0x20000000;
constexpr uint32_t QEL_ITEM_LARGE = 0x80000000;
constexpr uint32_t QEL_ITEM_RUN_ON_PRESS = 0x08000000;
