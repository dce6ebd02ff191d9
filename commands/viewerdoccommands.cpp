// The viewer's document commands: "RunShowsViewer" opens the presentations
// the command line named and hands them to the frame's show host,
// "OpenDocumentViewer" runs the open-documents workflow, and
// "OpenPasswordViewer" asks for a document's open password.
#include "commands/viewercommands.h"

#include "commands/actionmanager.h"
#include "commands/ruzuhost.h"
#include "commands/ruzuuiproperty.h"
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

constexpr DWORD kShowsSet = 12469;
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

// The file name part of a path (after the last '\' or '/').
std::u16string FileNamePart(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsEncryptedFile(const WCHAR* path)
{
    sd::CSDInfo info;
    return GetSDDocInfo(path, &info) && info.encrypted;
}

// One document per opened path, each held by one reference.
struct ShowItem
{
    std::u16string name;
    CZorDocument* document = nullptr;
};

void ReleaseItems(std::vector<ShowItem>& items)
{
    for (ShowItem& item : items)
        if (item.document) item.document->Release();
    items.clear();
}

class ARunShowsViewer final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override;
    ~ARunShowsViewer() override { ReleaseItems(m_items); }

protected:
    DWORD OnGetParameterSetId() override { return ZorViewerSetId::RunShows; }
    int OnGetParameters(CQelParameterSet& set) override;
    int OnExecute(CQelParameterSet& set) override;

private:
    CQelParameterSet m_shows;
    std::vector<ShowItem> m_items;
    int m_autoPlay = 0;
};

int ARunShowsViewer::OnGetParameters(CQelParameterSet& set)
{
    if (!set || !set->HasItem(ZorRunShowsKey::Documents)) return 0;
    CQelParameterSet nested;
    if (!ParamGetSubSet(set, ZorRunShowsKey::Documents, nested) || !nested ||
        !nested->HasItem(ZorOpenDocumentsKey::Paths))
        return 0;
    CQelParameterArrayPtr paths;
    if (!ParamGetArray(nested, ZorOpenDocumentsKey::Paths, paths) || !paths || paths->GetCount() <= 0)
        return 0;
    const int autoPlay =
        set->HasItem(ZorRunShowsKey::AutoPlay) ? int(ParamGetInt(set, ZorRunShowsKey::AutoPlay)) : 0;
    m_autoPlay = autoPlay;

    CQelParameterSet shows;
    shows.Attach(CreateParameterSet(kShowsSet));
    if (!shows) return 0;
    m_shows = shows.Get();
    ReleaseItems(m_items);

    IZorViewerHost* host = GetZorViewerHost();
    CQelStringW password;
    std::vector<ShowItem> items;
    bool stopped = false;
    for (int i = 0; i < paths->GetCount(); ++i) {
        ParameterItem item{};
        if (!paths->GetAt(i, &item) || item.type != PARAM_STRING || !item.value.bstrVal) continue;
        const std::u16string path = item.value.bstrVal;
        IZorDocument* face = OpenViewerDocument(path.c_str(), password.GetString());
        // The first document's password is tried for the later ones of an
        // automatic-play run; when it does not open an encrypted one, the
        // user is asked for that document's own.
        if (!face && autoPlay && !password.IsEmpty() && IsEncryptedFile(path.c_str()))
            face = OpenViewerDocument(path.c_str(), u"");
        CZorDocument* document = DocumentOf(face);
        if (!document) {
            if (face) face->Release();
            if (autoPlay) {
                stopped = true;
                break;
            }
            continue;
        }
        if (autoPlay && i == 0) password = document->GetOpenPassword();
        items.push_back({FileNamePart(path), document});
        if (i == 0 && host) {
            IZorFrame* frame = host->GetMainFrame();
            IZorDocTemplate* docTemplate = frame ? frame->GetDocTemplate() : nullptr;
            if (docTemplate) docTemplate->SetDocument(face);
        }
    }
    if (autoPlay && host) host->SetOpenPassword(u"");
    if (stopped || items.empty()) {
        ReleaseItems(items);
        return 0;
    }
    // The list of shows names each document by its place in the held list
    // (counted from 1).
    Stsa::CZorRuzuUIShowsConfig list;
    for (size_t i = 0; i < items.size(); ++i)
        list.AddEntry(Stsa::CZorRuzuUIShowsItem(CQelStringW(items[i].name.c_str()), DWORD(i + 1)));
    if (!list.SaveTo(m_shows)) {
        ReleaseItems(items);
        return 0;
    }
    m_items = std::move(items);
    return 1;
}

int ARunShowsViewer::OnExecute(CQelParameterSet&)
{
    if (!m_shows || m_items.empty()) return 0;
    Stsa::CZorRuzuUIShowsConfig list;
    if (!list.LoadFrom(m_shows)) return 0;
    // The documents in the list's order; a handle that names no held
    // document is passed over.
    std::vector<CZorDocument*> documents;
    for (const Stsa::CZorRuzuUIShowsItem& entry : list.GetEntries()) {
        const DWORD handle = entry.GetDocument();
        if (handle >= 1 && handle <= m_items.size()) documents.push_back(m_items[handle - 1].document);
    }
    if (documents.empty()) return 0;
    IZorFrameRuzuManager* host = FindRuzuHostOfMarker(GetMarker());
    if (!host) return 0;
    // Automatic play starts the show at once; otherwise the frame shows the
    // documents and the presenter starts the show.
    if (m_autoPlay) return host->RunShows(1, documents, documents);
    return host->OpenShows(documents);
}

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
