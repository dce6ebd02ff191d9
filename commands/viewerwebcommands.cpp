// The viewer's small commands: its web page, the page where the full
// program is bought, and the switch of the show's page preview.
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/ruzuhost.h"
#include "commands/ruzulinks.h"
#include "commands/viewercommands.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/launcher.h"
#include "platform/win/resource.h"

#include <memory>

namespace ZorViewerWebCommands {

constexpr UINT kHomepageAddress = 450;
constexpr UINT kBuyAddress = 9415;
constexpr int kAddressMax = 260;

// Opens the address of the string resource with the desktop's handler for
// web addresses; the address is never handed to a shell. A launch that
// fails (no program on the desktop opens web addresses) says so in a
// message naming the address, as a link of a presentation does: a button
// that seems to do nothing leaves the user guessing.
int OpenResourceAddress(UINT id)
{
    CQelStringW address;
    address.LoadShortString(QelGetProgramInstance(), id);
    if (address.IsEmpty() || address.GetLength() >= kAddressMax) return 1;
    const int result =
        QelOpenLinkTarget(GetDialogOwnerWindow(), QelLinkKind::Address, address.GetString(), nullptr);
    if (result != QEL_LINK_DECLINED && result < QEL_LINK_OPENED) RuzuShellExecuteError(address, result);
    return 1;
}

class AHomepageViewer final : public CZorAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("AHomepageViewer");
    }

protected:
    int OnExecute(CQelParameterSet&) override { return OpenResourceAddress(kHomepageAddress); }
};

class ABuyProduct final : public CZorAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ABuyProduct"); }

protected:
    int OnExecute(CQelParameterSet&) override { return OpenResourceAddress(kBuyAddress); }
};

class ASetRuzuPagePreviewViewStateViewer final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ASetRuzuPagePreviewViewStateViewer");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        // The state flips between 0 and 2; any other value counts as off.
        IZorCommandEngine* engine = GetCommandEngine();
        if (!engine) return 1;
        const int state = engine->GetPagePreviewViewState() == 2 ? 0 : 2;
        engine->SetPagePreviewViewState(state);
        // A show of the command's document follows at once.
        if (IZorFrameRuzuManager* host = GetRuzuManager()) host->SetPagePreviewViewState(state);
        return 1;
    }
};

} // namespace ZorViewerWebCommands

QelRefHolder<IQelAction> CreateHomepageViewer()
{
    return QelMakeCounted<ZorViewerWebCommands::AHomepageViewer>();
}

QelRefHolder<IQelAction> CreateBuyProduct()
{
    return QelMakeCounted<ZorViewerWebCommands::ABuyProduct>();
}

QelRefHolder<IQelAction> CreatePagePreviewViewStateViewer()
{
    return QelMakeCounted<ZorViewerWebCommands::ASetRuzuPagePreviewViewStateViewer>();
}
