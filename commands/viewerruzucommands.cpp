// The show's page commands: "RuzuPage" moves the show's navigator (first,
// next, previous, last, onto the following hidden slide) and shows the page;
// "RuzuGoto" hands a step to the show's views; "RuzuGoToNavigatorPage" goes
// to a page of the show by its index; "RuzuPauseResume" pauses and resumes;
// "RuzuQuitRunRuzu" ends the show and returns to the frame.
#include "commands/action.h"
#include "commands/ruzuhost.h"
#include "commands/viewercommands.h"
#include "foundation/params/qelparameterset.h"

namespace ZorViewerRuzuCommands {

// Notification codes of the show's views.
constexpr int kShowPage = 3;
constexpr int kPause = 7;
constexpr int kResume = 8;
constexpr int kNextStep = 9;
constexpr int kPreviousStep = 10;
constexpr int kNextStepPastTransition = 11;

constexpr UINT kFirstNavigatorPage = 35073;
constexpr UINT kLastNavigatorPage = 35327;
constexpr DWORD kPageItem = 0x7000;

struct RuzuTarget
{
    IZorFrameRuzuManager* host = nullptr;
    IZorRuzuMarker* marker = nullptr;
    IZorRuzuViewContainer* views = nullptr;
};

RuzuTarget TargetOf(IZorMarker* marker)
{
    RuzuTarget target;
    target.host = FindRuzuHostOfMarker(marker);
    if (!target.host) return target;
    target.marker = target.host->GetRuzuMarker();
    target.views = target.host->GetViewContainer();
    return target;
}

void Broadcast(const RuzuTarget& target, int code)
{
    if (target.views && target.marker) target.views->Broadcast(target.marker, code, nullptr);
}

class ARuzuPage final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuPage"); }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuTarget target = TargetOf(GetMarker());
        if (!target.marker) return 0;
        int moved = 0;
        switch (GetCommandId()) {
        case 34505:
            moved = target.marker->GoToNextPage();
            // Past the end page (of a show that does not loop) the show ends.
            if (!moved) {
                target.host->EndRuzu(1);
                return 1;
            }
            break;
        case 34506:
            moved = target.marker->GoToPreviousPage();
            break;
        case 34507:
            moved = target.marker->GoToFirstPage();
            break;
        case 34508:
            moved = target.marker->GoToLastPage();
            break;
        case 34509:
            moved = target.marker->GoToFollowingPage();
            break;
        default:
            return 0;
        }
        if (moved) Broadcast(target, kShowPage);
        return moved;
    }
};

class ARuzuGoto final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuGoto"); }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuTarget target = TargetOf(GetMarker());
        if (!target.marker) return 0;
        const UINT id = GetCommandId();
        Broadcast(target, id == 34501 ? kNextStep : id == 34502 ? kPreviousStep : kNextStepPastTransition);
        return 1;
    }
};

// The page index comes in item 0x7000 of the parameter set; a command id of
// the page list (35073 + index, for the first 255 pages) names it without
// a set. An index outside the show does nothing.
class ARuzuGoToNavigatorPage final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuGoToNavigatorPage");
    }

protected:
    int OnExecute(CQelParameterSet& set) override
    {
        const RuzuTarget target = TargetOf(GetMarker());
        if (!target.marker) return 0;
        const UINT id = GetCommandId();
        long index = -1;
        if (set && set->HasItem(kPageItem))
            index = ParamGetInt(set, kPageItem);
        else if (id >= kFirstNavigatorPage && id <= kLastNavigatorPage)
            index = long(id - kFirstNavigatorPage);
        if (index < 0 || index >= target.marker->GetPageTotal()) return 0;
        if (!target.marker->GoToPageAt(int(index))) return 0;
        Broadcast(target, kShowPage);
        return 1;
    }
};

class ARuzuPauseResume final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuPauseResume");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuTarget target = TargetOf(GetMarker());
        if (!target.marker) return 0;
        const bool pause = GetCommandId() == 34503;
        target.marker->SetPaused(pause ? 1 : 0);
        Broadcast(target, pause ? kPause : kResume);
        return 1;
    }
};

class ARuzuQuitRunRuzu final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuQuitRunRuzu");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        IZorFrameRuzuManager* host = FindRuzuHostOfMarker(GetMarker());
        if (!host || !host->GetRuzuMarker()) return 0;
        host->EndRuzu(1);
        return 1;
    }
};

} // namespace ZorViewerRuzuCommands

IQelAction* CreateRuzuPage()
{
    return new ZorViewerRuzuCommands::ARuzuPage;
}

IQelAction* CreateRuzuGoto()
{
    return new ZorViewerRuzuCommands::ARuzuGoto;
}

IQelAction* CreateRuzuGoToNavigatorPage()
{
    return new ZorViewerRuzuCommands::ARuzuGoToNavigatorPage;
}

IQelAction* CreateRuzuPauseResume()
{
    return new ZorViewerRuzuCommands::ARuzuPauseResume;
}

IQelAction* CreateRuzuQuitRunRuzu()
{
    return new ZorViewerRuzuCommands::ARuzuQuitRunRuzu;
}
