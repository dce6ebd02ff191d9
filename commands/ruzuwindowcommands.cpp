// The show's window commands: the help for the show's keys, the show's
// context menu (the show is paused afterwards), and the taskbar command.
#include "commands/action.h"
#include "commands/dialogex.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/viewercommands.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

namespace ZorRuzuWindowCommands {

constexpr UINT kPauseCommand = kRuzuActionPause;
constexpr int kMenuFlags = 2;
constexpr int kMenuFlagsSeveralDocuments = 38;

class ARuzuHelp final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuHelp"); }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        IZorFrameRuzuManager* host = GetRuzuManager();
        if (!host || !host->GetActiveView()) return 0;
        // Modal over the show; without a display it answers at once.
        CZorSlideRuzuHelpDlg dialog(GetDialogOwnerWindow());
        dialog.DoModal();
        return 1;
    }
};

class ARuzuSlideRuzuPopupMenu final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuSlideRuzuPopupMenu");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        IZorFrameRuzuManager* host = GetRuzuManager();
        IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
        if (!marker) return 0;
        const int flags = marker->GetDocumentCount() < 2 ? kMenuFlags : kMenuFlagsSeveralDocuments;
        host->RuzuContextMenu(0, flags, POINT{-1, -1}, nullptr);
        // Paused after the menu: a command chosen from it resumes the show
        // first; a dismissed menu leaves it paused.
        RunCommand(kPauseCommand);
        return 1;
    }
};

// The desktop has no taskbar window to bring forward: the command does
// nothing and, as with a missing taskbar, answers 1. It needs no show.
class ARuzuTrayWindow final : public CZorAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuTrayWindow");
    }

protected:
    int OnExecute(CQelParameterSet&) override { return 1; }
};

} // namespace ZorRuzuWindowCommands

QelRefHolder<IQelAction> CreateRuzuHelp()
{
    return QelMakeCounted<ZorRuzuWindowCommands::ARuzuHelp>();
}

QelRefHolder<IQelAction> CreateRuzuSlideRuzuPopupMenu()
{
    return QelMakeCounted<ZorRuzuWindowCommands::ARuzuSlideRuzuPopupMenu>();
}

QelRefHolder<IQelAction> CreateRuzuTrayWindow()
{
    return QelMakeCounted<ZorRuzuWindowCommands::ARuzuTrayWindow>();
}
