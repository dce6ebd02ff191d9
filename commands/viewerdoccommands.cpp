// The viewer's document commands: "RunShowsViewer" opens the presentations
// of its set, makes the first the main frame's document and plays them all
// full screen through the frame's show host; "OpenDocumentViewer" runs the
// open-documents workflow and then the run-shows command on the chosen
// files; "OpenPasswordViewer" asks for a document's open password.
#include "commands/viewercommands.h"

#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/ruzuhost.h"
#include "commands/ruzuuiproperty.h"
#include "commands/viewerhost.h"
#include "document/pages/document.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/file/filenames.h"
#include "foundation/string/qelstring.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace ZorViewerDocCommands {

std::atomic<IZorViewerHost*> g_host{nullptr};

constexpr DWORD kPasswordSet = 12437;
// The list of shows the run-shows command keeps between its steps.
constexpr DWORD kShowsSet = 12469;

CZorDocument* DocumentOf(IZorDocument* face)
{
    return face ? face->GetDocument() : nullptr;
}

CZorDocument* MarkerDocument(IZorMarker* marker)
{
    return marker ? DocumentOf(marker->GetDocumentInterface()) : nullptr;
}

// The paths of item 0x7000 of an open-documents set (an array of strings);
// empty when the set, the item or the array is missing.
std::vector<std::u16string> PathsOf(const CQelParameterSet& set)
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

// The handles the run-shows command gives the documents it opened: numbers
// of its own, so that a list read back from its set names only documents
// it still holds.
DWORD NextShowHandle()
{
    static std::atomic<DWORD> next{0};
    DWORD handle = ++next;
    if (handle == 0) handle = ++next;
    return handle;
}

// The run-shows command. Its set (12480) holds the open-documents set
// (12393) under 0x7000 and the automatic play under 0x7001. GetParameters
// opens the documents and records them in the list of shows (set 12469);
// Execute plays the recorded documents through the show host of the frame
// that shows the command's document.
class ARunShowsViewer final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override;

protected:
    DWORD OnGetParameterSetId() override { return ZorViewerSetId::RunShows; }
    int OnGetParameters(CQelParameterSet& set) override
    {
        CQelParameterSet nested;
        if (!set || !set->HasItem(ZorRunShowsKey::Documents) ||
            !ParamGetSubSet(set, ZorRunShowsKey::Documents, nested) || !nested)
            return 0;
        const std::vector<std::u16string> paths = PathsOf(nested);
        if (paths.empty()) return 0;
        const bool autoPlay =
            set->HasItem(ZorRunShowsKey::AutoPlay) && ParamGetInt(set, ZorRunShowsKey::AutoPlay) != 0;
        CQelParameterSet shows;
        shows.Attach(CreateParameterSet(kShowsSet));
        if (!shows) return 0;
        // The list of an earlier run goes with its documents.
        m_shows = CQelParameterSet();
        m_opened.clear();
        IZorViewerHost* host = GetZorViewerHost();
        if (!host) return 0;
        Stsa::CZorRuzuUIShowsConfig list;
        std::vector<Opened> opened;
        CQelStringW password;
        bool attached = false;
        for (size_t i = 0; i < paths.size(); ++i) {
            QelRefHolder<IZorDocument> face(
                host->OpenViewerDocument(paths[i].c_str(), password.GetString(), false));
            // When the first document's password does not open an encrypted
            // later one, the user is asked for that document's own.
            if (!face && autoPlay && !password.IsEmpty() && host->IsEncryptedFile(paths[i].c_str()))
                face.reset(host->OpenViewerDocument(paths[i].c_str(), u"", false));
            CZorDocument* document = DocumentOf(face.get());
            if (!document) {
                // A run that plays at once shows all of its documents or
                // nothing; otherwise the path is passed over (it was named
                // in its message).
                if (autoPlay) {
                    host->SetOpenPassword(nullptr);
                    return 0;
                }
                continue;
            }
            // Every later document of an automatic-play run is opened with
            // the first one's password.
            if (autoPlay && i == 0) password = document->GetOpenPassword();
            CQelStringW name(paths[i].c_str());
            StripToFileName(name);
            const DWORD handle = NextShowHandle();
            list.AddEntry(Stsa::CZorRuzuUIShowsItem(name, handle));
            // The first document that opened becomes the frame's: the window
            // shows it under the show, whatever paths before it failed.
            if (!attached) {
                IZorFrame* frame = host->GetMainFrame();
                if (IZorDocTemplate* docTemplate = frame ? frame->GetDocTemplate() : nullptr)
                    docTemplate->SetDocument(face.get());
                attached = true;
            }
            opened.push_back({handle, std::move(face)});
        }
        if (autoPlay) host->SetOpenPassword(nullptr);
        if (opened.empty() || !list.SaveTo(shows)) return 0;
        m_shows = shows;
        m_opened = std::move(opened);
        return 1;
    }
    int OnExecute(CQelParameterSet&) override
    {
        if (!m_shows) return 0;
        Stsa::CZorRuzuUIShowsConfig list;
        if (!list.LoadFrom(m_shows)) return 0;
        std::vector<CZorDocument*> documents;
        for (const Stsa::CZorRuzuUIShowsItem& entry : list.GetEntries())
            for (const Opened& held : m_opened)
                if (held.handle == entry.GetDocument())
                    if (CZorDocument* document = DocumentOf(held.face.get())) documents.push_back(document);
        IZorFrameRuzuManager* shows = GetRuzuManager();
        if (documents.empty() || !shows || !shows->OpenShows(documents)) return 0;
        // The host keeps the documents (the window's list of decks names
        // them) and the window shows the frame's document, behind the show.
        IZorViewerHost* host = GetZorViewerHost();
        if (IZorFrame* frame = host ? host->GetMainFrame() : nullptr) frame->ShowCurrentDocument();
        // Decks without a slide have nothing to play: the window shows the
        // first ("No slides").
        bool anySlide = false;
        for (CZorDocument* document : documents)
            anySlide = anySlide || document->GetSlideCount() > 0;
        const int result = anySlide ? shows->RunShows(1, documents, documents) : 1;
        // From here the template and the host hold the documents.
        m_opened.clear();
        return result;
    }

private:
    struct Opened
    {
        DWORD handle = 0;
        QelRefHolder<IZorDocument> face;
    };
    // The list of shows of the last GetParameters, and the documents it
    // names, each held by the reference it was opened with.
    CQelParameterSet m_shows;
    std::vector<Opened> m_opened;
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
    // The chosen files are played as the command line's are: the menu's
    // and the toolbar's "Open..." run the run-shows command on them.
    int OnExecute(CQelParameterSet& set) override
    {
        return RunShowsCommand(GetSite(), GetMarker(), set.Get(), 0);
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

int RunShowsCommand(IQelActionManager* manager, IZorMarker* marker, IQelParameterSet* documents, int autoPlay)
{
    if (!manager)
        if (IZorCommandEngine* engine = GetCommandEngine()) manager = engine->GetActionManager();
    if (!manager || !marker || !documents) return 0;
    const QelCommandRecord record{kCmdRunShowsViewer, marker};
    IQelAction* action = manager->GetAction(&record);
    if (!action) return 0;
    int result = 0;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorViewerSetId::RunShows));
    if (set && ParamSetSubSet(set, ZorRunShowsKey::Documents, documents) &&
        ParamSetInt(set, ZorRunShowsKey::AutoPlay, autoPlay ? 1 : 0, PARAM_UINT8) &&
        action->GetParameters(set.Get()))
        result = action->Execute(set.Get());
    manager->ReleaseAction(action);
    return result;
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
