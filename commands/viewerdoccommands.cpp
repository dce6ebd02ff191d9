// The viewer's document commands and the open road: "RunShowsViewer" takes
// the presentations the command line named and "OpenDocumentViewer" runs
// the open-documents workflow, and both hand the paths to OpenForViewing,
// which opens them and gives them to the frame's show host;
// "OpenPasswordViewer" asks for a document's open password.
#include "commands/viewercommands.h"

#include "commands/actionmanager.h"
#include "commands/ruzuhost.h"
#include "commands/viewerhost.h"
#include "document/document.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/sdinfo.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <atomic>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace ZorViewerDocCommands {

std::atomic<IZorViewerHost*> g_host{nullptr};

constexpr DWORD kPasswordSet = 12437;
constexpr UINT kMissingPathText = 360;
constexpr UINT kLongPathText = 419;
constexpr size_t kMaxPath = 260;

void ShowMessage(const CQelStringW& text)
{
    if (GetPresetMessageBoxAnswer(MB_ICONEXCLAMATION)) return;
    QelMessageBox(GetDialogOwnerWindow(), text.GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

CZorDocument* DocumentOf(IZorDocument* face)
{
    return face ? face->GetDocument() : nullptr;
}

CZorDocument* MarkerDocument(IZorMarker* marker)
{
    return marker ? DocumentOf(marker->GetDocumentInterface()) : nullptr;
}

bool IsEncryptedFile(const WCHAR* path)
{
    sd::CSDInfo info;
    return GetSDDocInfo(path, &info) && info.encrypted;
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

// The command line's road to OpenForViewing: the set holds the paths
// (item 0x7000) and the automatic play (item 0x7001), which is what the
// command records.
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
        return paths.empty() ? 0 : OpenForViewing(paths, m_options);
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
        return paths.empty() ? 0 : OpenForViewing(paths, ZorViewOptions{});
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

IZorDocument* OpenViewerDocument(const WCHAR* path, const WCHAR* password)
{
    using namespace ZorViewerDocCommands;
    const std::u16string text = path ? path : u"";
    struct stat st
    {};
    if (text.empty() || stat(QelUtf16ToUtf8(text).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        CQelStringW format;
        format.LoadShortString(QelGetProgramInstance(), kMissingPathText);
        CQelStringW message;
        message.Format(format.GetString(), text.c_str());
        ShowMessage(message);
        return nullptr;
    }
    if (text.size() >= kMaxPath) {
        CQelStringW message;
        message.LoadShortString(QelGetProgramInstance(), kLongPathText);
        ShowMessage(message);
        return nullptr;
    }
    IZorViewerHost* host = GetZorViewerHost();
    IZorDocument* face = host ? host->OpenNativeDocument(text.c_str(), password ? password : u"") : nullptr;
    return face;
}

int OpenForViewing(const std::vector<std::u16string>& paths, const ZorViewOptions& options)
{
    using namespace ZorViewerDocCommands;
    IZorViewerHost* host = GetZorViewerHost();
    IZorFrame* frame = host ? host->GetMainFrame() : nullptr;
    IZorFrameRuzuManager* shows = frame ? frame->GetRuzuManager() : nullptr;
    if (!shows) return 0;
    // Each document is held by one reference until the show host keeps it.
    struct Held
    {
        std::vector<CZorDocument*> documents;
        ~Held()
        {
            for (CZorDocument* document : documents)
                document->Release();
        }
    } held;
    CQelStringW password;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::u16string& path = paths[i];
        IZorDocument* face = OpenViewerDocument(path.c_str(), password.GetString());
        // The first document's password is tried for the later ones of an
        // automatic-play run; when it does not open an encrypted one, the
        // user is asked for that document's own.
        if (!face && options.autoPlay && !password.IsEmpty() && IsEncryptedFile(path.c_str()))
            face = OpenViewerDocument(path.c_str(), u"");
        CZorDocument* document = DocumentOf(face);
        if (!document) {
            if (face) face->Release();
            if (options.autoPlay) break;
            continue;
        }
        if (options.autoPlay && i == 0) password = document->GetOpenPassword();
        held.documents.push_back(document);
        if (i == 0)
            if (IZorDocTemplate* docTemplate = frame->GetDocTemplate()) docTemplate->SetDocument(face);
    }
    if (options.autoPlay) host->SetOpenPassword(u"");
    // A document that does not open ends an automatic-play run.
    if (held.documents.empty() || (options.autoPlay && held.documents.size() != paths.size())) return 0;
    // Automatic play starts the show at once; otherwise the frame shows the
    // documents and the presenter starts the show.
    if (options.autoPlay) return shows->RunShows(1, held.documents, held.documents);
    return shows->OpenShows(held.documents);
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
