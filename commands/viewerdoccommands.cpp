// The viewer's document commands: "RunShowsViewer" takes a set of
// presentations to show and "OpenDocumentViewer" runs the open-documents
// workflow, and both hand the paths to the host's open road
// (IZorViewerHost::OpenForViewing); "OpenPasswordViewer" asks for a
// document's open password.
#include "commands/viewercommands.h"

#include "commands/actionmanager.h"
#include "commands/viewerhost.h"
#include "document/pages/document.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/string/qelstring.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace ZorViewerDocCommands {

std::atomic<IZorViewerHost*> g_host{nullptr};

constexpr DWORD kPasswordSet = 12437;

CZorDocument* DocumentOf(IZorDocument* face)
{
    return face ? face->GetDocument() : nullptr;
}

CZorDocument* MarkerDocument(IZorMarker* marker)
{
    return marker ? DocumentOf(marker->GetDocumentInterface()) : nullptr;
}

// The paths of item 0x7000 of a set (an array of strings).
std::vector<std::u16string> PathsOf(CQelParameterSet& set)
{
    std::vector<std::u16string> result;
    CQelParameterArrayPtr paths;
    if (!set || !set->HasItem(ZorOpenDocumentsKey::Paths) ||
        !ParamGetArray(set, ZorOpenDocumentsKey::Paths, paths) || !paths)
        return result;
    for (int i = 0; i < paths->GetCount(); ++i) {
        ParameterItem item{};
        if (paths->GetAt(i, &item) && item.type == PARAM_STRING && item.value.bstrVal)
            result.emplace_back(item.value.bstrVal);
    }
    return result;
}

// The paths to the host's open road; 0 when nothing is given or no host is
// there.
int ViewPaths(const std::vector<std::u16string>& paths, const ZorViewOptions& options)
{
    IZorViewerHost* host = GetZorViewerHost();
    return paths.empty() || !host ? 0 : host->OpenForViewing(paths, options);
}

// The run-shows command with its set: the paths (item 0x7000) and the
// automatic play (item 0x7001), which is what the command records.
class ARunShowsViewer final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override;

protected:
    DWORD OnGetParameterSetId() override { return ZorViewerSetId::RunShows; }
    int OnGetParameters(CQelParameterSet& set) override
    {
        m_paths = PathsOf(set);
        m_options.autoPlay =
            set && set->HasItem(ZorRunShowsKey::AutoPlay) && ParamGetInt(set, ZorRunShowsKey::AutoPlay) != 0;
        return m_paths.empty() ? 0 : 1;
    }
    int OnExecute(CQelParameterSet&) override
    {
        const std::vector<std::u16string> paths = std::move(m_paths);
        m_paths.clear();
        return ViewPaths(paths, m_options);
    }

private:
    std::vector<std::u16string> m_paths;
    ZorViewOptions m_options;
};

class AOpenDocumentViewer final : public CZorAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override;

protected:
    DWORD OnGetParameterSetId() override { return ZorViewerSetId::OpenDocuments; }
    int OnConfirm(CQelParameterSet& set) override
    {
        IZorViewerHost* host = GetZorViewerHost();
        return host && host->RunOpenDocumentWorkflow(set.Get()) ? 1 : 2;
    }
    // The chosen files go to the open road (the menu's and the toolbar's
    // "Open..." as much as the command line's open dialog).
    int OnExecute(CQelParameterSet& set) override
    {
        const std::vector<std::u16string> paths = PathsOf(set);
        return ViewPaths(paths, ZorViewOptions{});
    }
};

class AOpenPasswordViewer final : public CZorAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override;

protected:
    DWORD OnGetParameterSetId() override { return kPasswordSet; }
    int OnGetParameters(CQelParameterSet& set) override
    {
        CZorDocument* document = MarkerDocument(GetMarker());
        if (!document) return 0;
        const CQelStringW password = document->GetOpenPassword();
        ParamSetString(set, 0x4000, password.GetString());
        ParamSetString(set, ZorPasswordSetKey::Path, document->GetPath().GetString());
        return 1;
    }
    int OnConfirm(CQelParameterSet& set) override
    {
        IZorViewerHost* host = GetZorViewerHost();
        if (!host) return 2;
        const WCHAR* path = ParamGetString(set, ZorPasswordSetKey::Path);
        CQelStringW password;
        const int answer = host->AskOpenPassword(path ? path : u"", password);
        if (answer == 1) ParamSetString(set, ZorPasswordSetKey::Password, password.GetString());
        return answer == 1 ? 1 : 2;
    }
    int OnExecute(CQelParameterSet& set) override
    {
        CZorDocument* document = MarkerDocument(GetMarker());
        if (!document || !set->HasItem(ZorPasswordSetKey::Password)) return 0;
        const WCHAR* password = ParamGetString(set, ZorPasswordSetKey::Password);
        document->SetOpenPassword(password ? password : u"");
        return 1;
    }
};

} // namespace ZorViewerDocCommands

void SetZorViewerHost(IZorViewerHost* host)
{
    ZorViewerDocCommands::g_host.store(host);
}

IZorViewerHost* GetZorViewerHost()
{
    return ZorViewerDocCommands::g_host.load();
}

IZorDocument* OpenViewerDocument(const WCHAR* path, const WCHAR* password, bool printOnly)
{
    IZorViewerHost* host = GetZorViewerHost();
    return host ? host->OpenViewerDocument(path, password, printOnly) : nullptr;
}

const QelRuntimeClass* ZorViewerDocCommands::ARunShowsViewer::GetRuntimeClass() const
{
    return FindViewerActionClass("ARunShowsViewer");
}

const QelRuntimeClass* ZorViewerDocCommands::AOpenDocumentViewer::GetRuntimeClass() const
{
    return FindViewerActionClass("AOpenDocumentViewer");
}

const QelRuntimeClass* ZorViewerDocCommands::AOpenPasswordViewer::GetRuntimeClass() const
{
    return FindViewerActionClass("AOpenPasswordViewer");
}

QelRefHolder<IQelAction> CreateRunShowsViewer()
{
    return QelMakeCounted<ZorViewerDocCommands::ARunShowsViewer>();
}

QelRefHolder<IQelAction> CreateOpenDocumentViewer()
{
    return QelMakeCounted<ZorViewerDocCommands::AOpenDocumentViewer>();
}

QelRefHolder<IQelAction> CreateOpenPasswordViewer()
{
    return QelMakeCounted<ZorViewerDocCommands::AOpenPasswordViewer>();
}
