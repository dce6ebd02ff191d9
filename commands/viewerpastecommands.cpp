// The paste options button's commands: the last paste again, keeping the
// source formatting (32948), taking the destination's (32949) or as text
// only (32950).
#include "commands/action.h"
#include "commands/actionmodule.h"
#include "commands/viewercommands.h"
#include "commands/viewerhost.h"
#include "editing/clipboard/clipboarddata.h"
#include "platform/win/resource.h"

#include <memory>

namespace ZorViewerPasteCommands {

// Must stay equal to kCmdRepasteSource, the start of the table's id range, because OnExecute
// counts the paste form from it.
constexpr UINT kFirstRepasteCommand = 32948;

class ARepasteSmartTag final : public CZorAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARepasteSmartTag");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        IZorPasteOptions* options = GetZorPasteOptions();
        const UINT id = GetCommandId();
        // The range test comes before the subtraction below: the ids are unsigned, so a smaller
        // one would wrap round instead of going negative.
        if (!options || id < kFirstRepasteCommand || id > kFirstRepasteCommand + 2) return 0;
        // The form is the id's distance from the first command: 32948 gives 0, 32949 gives 1 and
        // 32950 gives 2.
        return options->RepasteAs(GetMarker(), int(id - kFirstRepasteCommand)) ? 1 : 0;
    }
};

// Tests the same condition as OnExecute, which checks again for itself before it uses the options.
int HasPasteTarget(IQelActionManager*, const QelCommandRecord*)
{
    return GetZorPasteOptions() ? 1 : 0;
}

// One row spans both end ids, so 32949 is covered without a constant of its own.
ActionTableEntry g_pasteActions[] = {
    {kCmdRepasteSource, kCmdRepasteTextOnly, "RepasteSmartTag", "ARepasteSmartTag", nullptr, 0, 0, 0, nullptr,
     &HasPasteTarget, nullptr},
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};

ActionGroup g_pasteGroups[] = {
    {"PasteOptions", 0, g_pasteActions},
    {nullptr, 0, nullptr},
};

QelActionModuleInfo g_pasteModuleInfo = {u"QelModU.ZOR_ACTIONPASTE_MOD", {0, 0}, nullptr, nullptr};

class CZorActionPasteModule final : public CQelActionModule
{
public:
    ActionGroup* GetActionTable() override { return g_pasteGroups; }
    const QelActionModuleInfo* GetModuleInfo() override { return &g_pasteModuleInfo; }
};

} // namespace ZorViewerPasteCommands

IQelActionModule* CreateActionPasteModule()
{
    // Filled in before the module is made, since GetModuleInfo hands out a pointer to this shared
    // record.
    ZorViewerPasteCommands::g_pasteModuleInfo.resources = QelGetProgramInstance();
    // The caller takes the module's first reference.
    return std::make_unique<ZorViewerPasteCommands::CZorActionPasteModule>().release();
}

QelRefHolder<IQelAction> CreateRepasteSmartTag()
{
    return QelMakeCounted<ZorViewerPasteCommands::ARepasteSmartTag>();
}
