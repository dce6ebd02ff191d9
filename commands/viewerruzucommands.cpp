// The show's navigation commands and its synchronisation command. The page
// and jump commands move the show's navigator, put the views' default
// tools back, show the new page and let the document's slide selection
// follow ("RuzuSync"); "RuzuGoto" hands a step to the show's views;
// "RuzuPauseResume", "RuzuAutoTransition", "RuzuQuit" and "RuzuQuitRunRuzu"
// pause, switch automatic advance, and end the show.
#include "commands/action.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/ruzutools.h"
#include "commands/viewercommands.h"
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/slidepage.h"
#include "editing/pageviews.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"

#include <vector>

namespace ZorViewerRuzuCommands {

constexpr UINT kFirstNavigatorPage = kRuzuActionFirstNavigatorPage;
constexpr UINT kFirstNavigatorDocument = kRuzuActionFirstNavigatorDocument;
constexpr UINT kFirstDocumentPage = kRuzuActionFirstDocumentPage;
constexpr UINT kFirstPageCommand = kRuzuActionFirstPage;
constexpr UINT kArrowCommand = kRuzuActionCursorArrow;
constexpr DWORD kPageItem = ZorRuzuCommandKey::Page;
constexpr int kBreakMode = 4;
constexpr int kArrowMode = 2;

// What most commands need of the running show, each found afresh.
struct RuzuTarget
{
    IZorFrameRuzuManager* host = nullptr;
    IZorRuzuMarker* marker = nullptr;
    IZorRuzuViewContainer* views = nullptr;

    bool Complete() const { return host && marker && views; }
};

RuzuTarget TargetOf(IZorFrameRuzuManager* host)
{
    RuzuTarget target;
    target.host = host;
    if (!host) return target;
    target.marker = host->GetRuzuMarker();
    target.views = host->GetViewContainer();
    return target;
}

// The end page carries no slide: the views' tools end there and the plain
// arrow shows, unless a view already is in arrow mode.
void InstallArrowOnEndPage(const RuzuTarget& target)
{
    std::vector<IZorRuzuView*> views;
    target.views->GetViewsOf(views, target.marker);
    for (IZorRuzuView* view : views) {
        auto* tools = dynamic_cast<IZorRuzuToolHolder*>(view ? view->GetStateEditorHolder() : nullptr);
        if (!tools) continue;
        IZorRuzuStateEditor* current = tools->GetCurrentEditor();
        if (current && current->GetMode() == kArrowMode) continue;
        tools->SetArrowTool(kArrowCommand, nullptr, target.marker->GetArrowMode(), 1);
    }
}

bool OnEndPage(IZorRuzuPage* page)
{
    return page && !page->GetSlide();
}

// "RuzuGoToNavigatorPage", "RuzuGoToNavigatorDocument",
// "RuzuGoToDocumentPage" and "RuzuLastWorkingPage": a jump chosen in a
// menu, by a hyperlink or from the history. An index the show does not
// hold leaves the page where it is; the page is shown again all the same.
class ARuzuJump : public CZorRuzuAction
{
protected:
    virtual void Move(IZorRuzuMarker& marker, CQelParameterSet& set) = 0;

    int OnExecute(CQelParameterSet& set) override
    {
        const RuzuTarget target = TargetOf(GetRuzuManager());
        if (!target.Complete() || !target.marker->GetCurrentPage()) return 0;
        EndMemoEditing();
        RestoreDefaultEditors();
        Move(*target.marker, set);
        NotifyViews(kRuzuNotifyShowPage);
        RunRuzuSync(0);
        return 1;
    }

    // The index of the command's range; the set's item 0x7000 names one
    // when present (the show's typed slide numbers reach past the range).
    long IndexOf(UINT first, CQelParameterSet& set) const
    {
        if (set && set->HasItem(kPageItem)) return ParamGetInt(set, kPageItem);
        return long(GetCommandId()) - long(first);
    }
};

class ARuzuGoToNavigatorPage final : public ARuzuJump
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuGoToNavigatorPage");
    }

protected:
    void Move(IZorRuzuMarker& marker, CQelParameterSet& set) override
    {
        const long index = IndexOf(kFirstNavigatorPage, set);
        if (index >= 0 && index <= 0x7FFFFFFF) marker.GoToPage(int(index));
    }
};

class ARuzuGoToNavigatorDocument final : public ARuzuJump
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuGoToNavigatorDocument");
    }

protected:
    void Move(IZorRuzuMarker& marker, CQelParameterSet&) override
    {
        marker.GoToDocument(int(GetCommandId() - kFirstNavigatorDocument));
    }
};

class ARuzuGoToDocumentPage final : public ARuzuJump
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuGoToDocumentPage");
    }

protected:
    void Move(IZorRuzuMarker& marker, CQelParameterSet&) override
    {
        marker.GoToDocumentPage(int(GetCommandId() - kFirstDocumentPage));
    }
};

class ARuzuLastWorkingPage final : public ARuzuJump
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuLastWorkingPage");
    }

protected:
    void Move(IZorRuzuMarker& marker, CQelParameterSet&) override { marker.GoToLastViewedPage(); }
};

// "RuzuPage": next, previous, first, last, and onto the following slide
// when it is not hidden. Past the end page the show ends.
class ARuzuPage final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuPage"); }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuTarget target = TargetOf(GetRuzuManager());
        if (!target.Complete() || !target.marker->GetCurrentPage()) return 0;
        EndMemoEditing();
        RestoreDefaultEditors();
        bool outOfPages = false;
        switch (GetCommandId()) {
        case kRuzuActionNextPage:
            outOfPages = !target.marker->GoToNextPage();
            NotifyViews(kRuzuNotifyMovedForward);
            break;
        case kRuzuActionPreviousPage:
            if (!target.marker->GoToPreviousPage()) return 0;
            NotifyViews(kRuzuNotifyMovedBackward);
            break;
        case kRuzuActionFirstPage:
            target.marker->GoToFirstPage();
            break;
        case kRuzuActionLastPage:
            target.marker->GoToLastPage();
            break;
        case kRuzuActionFollowingPage:
            target.marker->GoToFollowingPage();
            break;
        default:
            return 0;
        }
        IZorRuzuPage* page = target.marker->GetCurrentPage();
        if (!page) return 0;
        if (OnEndPage(page)) InstallArrowOnEndPage(target);
        NotifyViews(kRuzuNotifyShowPage);
        RunRuzuSync(0);
        if (outOfPages) target.host->EndRuzu(1);
        return 1;
    }
};

// "RuzuPreviewHandlerPage": the page steps of a show in a preview window,
// which starts over at the first page instead of ending.
class ARuzuPreviewHandlerPage final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuPreviewHandlerPage");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuTarget target = TargetOf(GetRuzuManager());
        if (!target.Complete()) return 0;
        EndMemoEditing();
        bool outOfPages = false;
        switch (GetCommandId()) {
        case kRuzuActionPreviewNextPage:
            outOfPages = !target.marker->GoToNextPage();
            NotifyViews(kRuzuNotifyMovedForward);
            break;
        case kRuzuActionPreviewPreviousPage:
            if (!target.marker->GoToPreviousPage()) return 0;
            NotifyViews(kRuzuNotifyMovedBackward);
            break;
        default:
            return 0;
        }
        IZorRuzuPage* page = target.marker->GetCurrentPage();
        if (!page) return 0;
        if (OnEndPage(page)) InstallArrowOnEndPage(target);
        NotifyViews(kRuzuNotifyShowPage);
        RunRuzuSync(0);
        if (outOfPages) RunCommand(kFirstPageCommand);
        return 1;
    }
};

class ARuzuPreviewHandlerCopy final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuPreviewHandlerCopy");
    }
};

// "RuzuGoto": the views' own forward and backward steps (which may play the
// page's next build rather than turn the page). A break screen ends first.
class ARuzuGoto final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuGoto"); }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuTarget target = TargetOf(GetRuzuManager());
        IZorRuzuView* view = target.host ? target.host->GetActiveView() : nullptr;
        IZorRuzuStateEditorHolder* holder = view ? view->GetStateEditorHolder() : nullptr;
        if (!target.Complete() || !holder) return 0;
        int code = 0;
        switch (GetCommandId()) {
        case kRuzuActionNextStep:
            code = kRuzuNotifyNextStep;
            break;
        case kRuzuActionPreviousStep:
            code = kRuzuNotifyPreviousStep;
            break;
        case kRuzuActionNextStepPastTransition:
            code = kRuzuNotifyNextStepPastTransition;
            break;
        default:
            return 0;
        }
        IZorRuzuStateEditor* current = holder->GetCurrentEditor();
        if (current && current->GetMode() == kBreakMode)
            if (auto* tools = dynamic_cast<IZorRuzuToolHolder*>(holder)) tools->ExitCurrentTool();
        // Straight to the show's views, which play the step.
        target.views->Broadcast(target.marker, code, nullptr);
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
        const RuzuTarget target = TargetOf(GetRuzuManager());
        if (!target.Complete()) return 0;
        switch (GetCommandId()) {
        case kRuzuActionPause:
            target.marker->Pause();
            NotifyViews(kRuzuNotifyPause);
            return 1;
        case kZorResumeRuzuCommand:
            target.marker->Resume();
            NotifyViews(kRuzuNotifyResume);
            return 1;
        default:
            return 0;
        }
    }
};

// "RuzuAutoTransition": switches automatic advance, on a slide that has an
// advance time.
class ARuzuAutoTransition final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuAutoTransition");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuTarget target = TargetOf(GetRuzuManager());
        if (!target.Complete() || !target.marker->CanAdvanceAutomatically()) return 0;
        if (target.marker->IsAutoAdvanceEnabled()) {
            target.marker->DisableAutoAdvance();
            NotifyViews(kRuzuNotifyAutoAdvanceOff);
        } else {
            target.marker->EnableAutoAdvance();
            NotifyViews(kRuzuNotifyAutoAdvanceOn);
        }
        return 1;
    }
};

class ARuzuQuit final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuQuit"); }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        IZorFrameRuzuManager* host = GetRuzuManager();
        if (!host) return 0;
        host->QuitRuzu();
        return 1;
    }
};

// "RuzuQuitRunRuzu": ends the show; the document's slide selection first
// goes to the last slide shown.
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
        const RuzuTarget target = TargetOf(GetRuzuManager());
        if (!target.Complete()) return 0;
        IZorRuzuView* view = target.host->GetActiveView();
        const int kind = view ? view->GetKind() : 0;
        if (view && (kind < 0 || kind > 3)) RunRuzuSync(1);
        target.host->EndRuzu(1);
        return 1;
    }
};

// "RuzuSync": the document's slide selection becomes the slide the show is
// on, and the document's views follow.
class ARuzuSync final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuSync"); }

protected:
    DWORD OnGetParameterSetId() override { return kZorRuzuSyncSet; }

    int OnExecute(CQelParameterSet& set) override
    {
        IZorMarker* document = GetMarker();
        IZorDocPages* slides = document ? document->GetPages(1) : nullptr;
        if (!slides) return 0;
        // Both values of the set (ordinary and closing sync) do the same.
        if (set && set->HasItem(kZorRuzuSyncItem)) ParamGetInt(set, kZorRuzuSyncItem);
        IZorFrameRuzuManager* host = GetRuzuManager();
        IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
        IZorRuzuPage* page = marker ? marker->GetCurrentPage() : nullptr;
        CZorSlidePage* slide = page ? page->GetSlide() : nullptr;
        if (!slide) return 0;
        // The slide may have left the document since the show started.
        const int index = slides->IndexOf(slide);
        if (index < 0) return 0;
        slides->ClearSelection();
        slides->Select(index, TRUE);
        UpdateAllViews(*document, 0);
        return 1;
    }
};

} // namespace ZorViewerRuzuCommands

QelRefHolder<IQelAction> CreateRuzuPage()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuPage>();
}

QelRefHolder<IQelAction> CreateRuzuGoto()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuGoto>();
}

QelRefHolder<IQelAction> CreateRuzuGoToNavigatorPage()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuGoToNavigatorPage>();
}

QelRefHolder<IQelAction> CreateRuzuGoToNavigatorDocument()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuGoToNavigatorDocument>();
}

QelRefHolder<IQelAction> CreateRuzuGoToDocumentPage()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuGoToDocumentPage>();
}

QelRefHolder<IQelAction> CreateRuzuLastWorkingPage()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuLastWorkingPage>();
}

QelRefHolder<IQelAction> CreateRuzuPreviewHandlerPage()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuPreviewHandlerPage>();
}

QelRefHolder<IQelAction> CreateRuzuPreviewHandlerCopy()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuPreviewHandlerCopy>();
}

QelRefHolder<IQelAction> CreateRuzuPauseResume()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuPauseResume>();
}

QelRefHolder<IQelAction> CreateRuzuAutoTransition()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuAutoTransition>();
}

QelRefHolder<IQelAction> CreateRuzuQuit()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuQuit>();
}

QelRefHolder<IQelAction> CreateRuzuQuitRunRuzu()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuQuitRunRuzu>();
}

QelRefHolder<IQelAction> CreateRuzuSync()
{
    return QelMakeCounted<ZorViewerRuzuCommands::ARuzuSync>();
}
