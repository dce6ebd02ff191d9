// The static tables a toolbox is built from: the rows of a command panel's
// layout, the width levels of a toolbox section, the sections (entries) of
// a toolbox page and the page table of the frame's tab controller. Every
// table is data of the program (not owned by the objects that read it).
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>

class CQelFrameCtrlItem;
struct QelCtrlItemDesc;

// What an element's row may ask once its control is made: the row's owner
// gives the control what the row does not hold (the text of an item the
// user put into a workspace) and may remember it.
class IQelPanelItemConfig
{
public:
    virtual void ConfigureControl(CQelFrameCtrlItem* control) = 0;

protected:
    ~IQelPanelItemConfig() = default;
};

// One row of a panel layout. A row of kind 2 to 5 or 8 opens a group: for
// such a row `id` holds the group's flags (bit 0 fill column by column,
// bit 1 no top offset, bit 4 split extra width), `stringId` its rows and
// `setStyle` its columns. Every other row is an element (see
// CreatePanelElement); a kind-8 row is also the group's separator element.
struct QelPanelLayoutRecord
{
    int32_t kind;
    int32_t id;       // command id of the element's item (spacer: width)
    int32_t stringId; // caption string, 0 for none (spacer: height)
    uint32_t setStyle;
    uint32_t clearStyle;
    const QelCtrlItemDesc* desc; // kind 12: the item's descriptor
    int32_t extra;
    // Told of the element's control once it is made (null: nobody).
    IQelPanelItemConfig* config = nullptr;
};

// Panel element kinds.
constexpr int QEL_PANEL_EMPTY = 0;
constexpr int QEL_PANEL_SPACER = 1;
constexpr int QEL_PANEL_GROUP_LARGE = 2;
constexpr int QEL_PANEL_GROUP_SMALL = 3;
constexpr int QEL_PANEL_GROUP_SMALL2 = 4;
constexpr int QEL_PANEL_GROUP_SMALL2_BY_COLUMN = 5;
constexpr int QEL_PANEL_LABEL = 7;
constexpr int QEL_PANEL_SEPARATOR = 8;
constexpr int QEL_PANEL_PICKER_CAPTION = 9;
constexpr int QEL_PANEL_PICKER_BUTTONS = 10;
constexpr int QEL_PANEL_GALLERY = 11;
constexpr int QEL_PANEL_FROM_DESC = 12;
constexpr int QEL_PANEL_ITEM = 13;

// Group flags (the `id` of a group row).
constexpr int32_t QEL_PANEL_FILL_BY_COLUMN = 0x1;
constexpr int32_t QEL_PANEL_NO_TOP_OFFSET = 0x2;
constexpr int32_t QEL_PANEL_SPLIT_EXTRA = 0x10;

// Item element styles (setStyle / clearStyle).
constexpr uint32_t QEL_PANEL_STYLE_TEXT = 0x10000000;
constexpr uint32_t QEL_PANEL_STYLE_NO_IMAGE = 0x20000000;

// One width level of a toolbox section: its level value (sections keep
// their levels in ascending order of it), flags (bit 1: the default
// level, bit 2: the caption may stand past the section) and its panel
// layout.
struct QelToolboxLevel
{
    int32_t level;
    uint32_t flags;
    int32_t rowCount;
    const QelPanelLayoutRecord* rows;
};
constexpr uint32_t QEL_TOOLBOX_LEVEL_DEFAULT = 0x2;
// The level's panel makes no room for the section's caption: a section
// narrower than its caption shows the caption on past its right edge (the
// last such section of the toolbox; any other one shortens it).
constexpr uint32_t QEL_TOOLBOX_LEVEL_CAPTION_BEYOND = 0x4;

// One section of a toolbox page: an id (above 4096: the command of the
// section's caption button), the caption string and the section's levels.
// An entry with a negative id ends a page's list.
struct QelToolboxEntry
{
    int32_t id;
    int32_t captionId;
    int32_t levelCount;
    const QelToolboxLevel* levels;
};

// One page of the tab controller's table: the page id (the command id of
// its tab), two values kept with it and the page's sections. A row with an
// id of 0 or less ends the table.
struct QelToolboxPageRecord
{
    int32_t pageId;
    int32_t value1;
    int32_t value2;
    const QelToolboxEntry* entries;
};

// The frame's bar ids of the menu tab bar and the toolbox.
constexpr int QEL_MENU_TAB_BAR_ID = 0x5C00;
constexpr int QEL_TOOLBOX_BAR_ID = 0x5C01;
