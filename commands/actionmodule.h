// Action modules describe their commands by static tables: a group table
// whose rows each point to an action table. The table formats and the
// module's table operation live here; the rest of the module (the manager's
// look-ups, texts, enable and command-UI handling) comes with the commands.
#pragma once

#include "platform/base/wintypes.h"

// The state callbacks of an entry. Their site, command record and command UI
// are the commands layer's types.
using ActionEnableFn = int (*)(void* site, void* record);
using ActionUpdateFn = void (*)(void* site, void* record, void* commandUI);

// One command, or a range of commands named by the action name followed by
// the offset from the first id. An entry whose first id is 0 ends a table.
struct ActionTableEntry
{
    UINT firstId;
    UINT lastId; // 0 for a single id
    const char* actionName;
    const char* className;
    const char* subModule; // the library that creates the action (flag 0x2), else null
    DWORD flags;           // only the low 24 bits are published
    DWORD condition0;      // bit 31: disabled at run time
    DWORD condition1;      // low byte: conditions the engine checks
    void* runtimeClass;    // filled on first creation
    ActionEnableFn enable;
    ActionUpdateFn update;
};

// A named group of entries; a row whose entries pointer is null ends the
// group table.
struct ActionGroup
{
    const char* name;
    UINT captionId;
    ActionTableEntry* entries;
};

class CQelActionModule
{
public:
    virtual ~CQelActionModule() = default;
    // The module's group table: static, the same address on every call. The
    // base class relocates ids and marks entries in place.
    virtual ActionGroup* GetActionTable() = 0;
};

// The viewer's one module: the group "SlideRuzu" with its 46 commands.
class CZorActionRuzuModule : public CQelActionModule
{
public:
    ActionGroup* GetActionTable() override;
};
