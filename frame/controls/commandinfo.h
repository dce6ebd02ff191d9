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
#include "frame/core/ctrlitemdesc.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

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
    // A record of a command id and item type alone (no name, no image).
    static std::unique_ptr<CQelDetachedCommandInfo> Bare(int commandId, uint16_t type)
    {
        QelCtrlItemDesc desc{};
        desc.id = commandId;
        desc.type = type;
        auto record = std::make_unique<CQelDetachedCommandInfo>(desc);
        record->info.id = commandId;
        return record;
    }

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
