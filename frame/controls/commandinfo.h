// The command information registry: for every command id that a bar, menu,
// pane or dialog shows, the facts an item needs before it is built: the
// command's display name, its image index in the current toolbar image set
// and, for commands that are not plain buttons, the item descriptor (which
// item kind to build, its size and style). One registry per process, made
// on first use, filled with the descriptor tables at start-up; records are
// made on demand and live until the process ends, so items may keep
// pointers to them.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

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

// One record per command id.
struct CQelCommandInfo
{
    int32_t id = 0;
    int32_t imageIndex = 0;
    // The display name: the command's string resource up to its first line
    // feed (the rest of the resource is the command's prompt and tip),
    // at most 1023 characters; empty when there is none.
    CQelStringW name;
    // The first descriptor of the tables with this id; null when none. A
    // detached record (CreateCommandInfoFromDesc) owns a private copy.
    QelCtrlItemDesc* desc = nullptr;
};

// A record made from a descriptor that is not in the tables: its desc is
// the private copy it holds.
struct CQelDetachedCommandInfo
{
    explicit CQelDetachedCommandInfo(const QelCtrlItemDesc& source) : desc(source) { info.desc = &desc; }
    CQelDetachedCommandInfo(const CQelDetachedCommandInfo&) = delete;
    CQelDetachedCommandInfo& operator=(const CQelDetachedCommandInfo&) = delete;

    CQelCommandInfo info;
    QelCtrlItemDesc desc;
};

class CQelCommandInfoRegistry
{
public:
    // Names are loaded from the module's string resources.
    explicit CQelCommandInfoRegistry(HMODULE resourceModule);
    ~CQelCommandInfoRegistry();
    CQelCommandInfoRegistry(const CQelCommandInfoRegistry&) = delete;
    CQelCommandInfoRegistry& operator=(const CQelCommandInfoRegistry&) = delete;

    // Empties the descriptor list, then takes every row of the frame's
    // built-in table and of the application's table (the default toolbar
    // sets' item descriptors), each up to its row with id 0. Records made
    // before keep their descriptors. True.
    bool LoadCtrlItemDescs();
    // Appends the rows of another table up to its row with id 0 (first
    // match wins, so rows loaded earlier take precedence).
    void AppendCtrlItemDescs(const QelCtrlItemDesc* table);
    // The record of the id, made on first request; never null.
    CQelCommandInfo* FindOrCreateCommandInfo(int id);
    // A record for a descriptor that is not in the tables, with a private
    // copy of the descriptor; not entered in the registry.
    std::unique_ptr<CQelDetachedCommandInfo> CreateCommandInfoFromDesc(const QelCtrlItemDesc& desc);

    HMODULE GetResourceModule() const { return m_module; }
    size_t GetRecordCount() const { return m_records.size(); }
    size_t GetDescCount() const { return m_descs.size(); }
    const QelCtrlItemDesc* FindDesc(int id) const;

    // The display name and image index of a command as a new record would
    // get them.
    CQelStringW LoadCommandName(int id) const;
    static int LookUpImageIndex(int id);

private:
    CQelCommandInfo* CreateCommandInfo(int id);

    HMODULE m_module;
    std::vector<std::unique_ptr<CQelCommandInfo>> m_records;
    std::vector<const QelCtrlItemDesc*> m_descs;
};

// The process's registry, made on the first call with the program's
// resource module; freed at process exit.
CQelCommandInfoRegistry* GetCommandInfoRegistry();

// The frame's built-in descriptor table (ends with a row of id 0).
const QelCtrlItemDesc* GetFrameCtrlItemDescs();
