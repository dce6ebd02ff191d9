/*
 * Holds open documents by reference in a container and binds a template to one of them through a
 * marker. A template keeps a plain pointer; the reference belongs to the container's entry, so a
 * document must leave the container only after the marker has let go of it. Opening a file and
 * starting a new document both build a fresh document in the container first, then swap it in
 * through ReplaceDocument, so a failure leaves the current document in place. Saving hands the
 * marker on to the save functions. The list destroys templates before documents for the same
 * reason.
 */
#include "app/files/doctemplate.h"

#include "app/files/autosavestore.h"
#include "app/files/docload.h"
#include "commands/actionmanager.h"
#include "document/model/docsummary.h"
#include "document/operations/pageoperations.h"
#include "document/operations/slidefromlayout.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "editing/marker/marker.h"
#include "editing/undo/undomanager.h"
#include "formats/catalog/themecatalog.h"
#include "formats/marker/izormarker.h"
#include "formats/ooxml/drivers/themeimport.h"
#include "foundation/file/filenames.h"
#include "foundation/property/propertybag.h"
#include "platform/base/convert.h"
#include "shape/core/optrect.h"

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

namespace ZorDocTemplateImpl {

// Both counters hold the next number to give out: fetch_add returns the value before the
// increment, so the first caller gets 1 and leaves 2 behind.
std::atomic<int> g_documentNumber{1};
std::atomic<int> g_templateNumber{1};

// The command a template asks for when its document has no slide.
constexpr UINT kNoSlideCommand = 34150;

CZorDocument* DocumentOf(IZorDocument* face)
{
    return face ? face->GetDocument() : nullptr;
}

// Returns a borrowed pointer: the reference QueryInterface adds is dropped again, so the caller
// must not release it unless it already owns one on the document. Null for a null document or when
// the interface is refused.
IZorDocument* FaceOf(CZorDocument* document)
{
    IZorDocument* face = nullptr;
    if (!document || FAILED(document->QueryInterface(IID_IZorDocument, reinterpret_cast<void**>(&face))) ||
        !face)
        return nullptr;
    // The document keeps its face alive; the caller's reference is the
    // document's own.
    face->Release();
    return face;
}

// A missing path, a folder or a failing stat all give false, so Open cannot mistake a file that is
// not there for an empty one.
bool IsEmptyFile(const std::u16string& path)
{
    struct stat st
    {};
    return stat(QelUtf16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

} // namespace ZorDocTemplateImpl

int TakeDocumentNumber()
{
    return ZorDocTemplateImpl::g_documentNumber.fetch_add(1);
}

std::atomic<int>& DocumentNumberCounter()
{
    return ZorDocTemplateImpl::g_documentNumber;
}

void CZorMarkerSite::GetSiteOrigin(ZorSiteOrigin& out)
{
    out = ZorSiteOrigin{};
}

void CZorMarkerSite::GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out)
{
    out = Qel::Property::PropertyBag::CreateShared(false);
}

void CZorMarkerSite::GetSelectionBounds(Qel::Shape::OptRectF& out)
{
    out = Qel::Shape::OptRectF{};
}

CZorDocumentContainer::~CZorDocumentContainer()
{
    Clear();
}

// The list is emptied before the first Release, so code reached from a document's teardown finds
// an empty container and cannot disturb the loop.
void CZorDocumentContainer::Clear()
{
    std::vector<Entry> documents;
    documents.swap(m_documents);
    for (Entry& entry : documents)
        entry.document->Release();
}

// With two documents held, position 1 gives the first and becomes 2, 2 gives the second and
// becomes 0, and 0 then gives null. A caller can loop until the position is 0.
IZorDocument* CZorDocumentContainer::GetNextDocument(int* position)
{
    if (!position) return nullptr;
    if (*position < 1 || *position > int(m_documents.size())) {
        *position = 0;
        return nullptr;
    }
    IZorDocument* document = m_documents[size_t(*position - 1)].document;
    *position = *position < int(m_documents.size()) ? *position + 1 : 0;
    return document;
}

IZorDocument* CZorDocumentContainer::FindDocument(int number)
{
    for (const Entry& entry : m_documents)
        if (entry.number == number) return entry.document;
    return nullptr;
}

// The entry takes over the reference the document was created with; the face is only another
// pointer to it, so nothing is added. The number is spent even if the face then cannot be had.
// With noDefaults set, content and summary are left to the caller.
IZorDocument* CZorDocumentContainer::CreateDocument(int noDefaults)
{
    CZorDocumentPtr made = ::CreateDocument();
    if (!made) return nullptr;
    const int number = TakeDocumentNumber();
    made->SetSequenceNumber(number);
    CZorDocument* document = made.release();
    if (!noDefaults) {
        LoadDefaultContent(document);
        document->SetSummary(NewDocumentSummary());
    }
    IZorDocument* face = ZorDocTemplateImpl::FaceOf(document);
    if (!face) {
        document->Release();
        return nullptr;
    }
    m_documents.push_back({face, number});
    return face;
}

// Drops one entry and one reference per call, searching from the back. The entry is erased before
// Release, so the container never lists a document that may already be gone.
void CZorDocumentContainer::RemoveDocument(IZorDocument* document)
{
    for (size_t i = m_documents.size(); i-- > 0;) {
        if (m_documents[i].document != document) continue;
        m_documents.erase(m_documents.begin() + long(i));
        document->Release();
        return;
    }
}

// Takes over the caller's reference without adding one; a caller that wants to keep its own must
// AddRef first, as ReplaceDocument does. A face without a model is listed under -1.
void CZorDocumentContainer::Adopt(IZorDocument* document)
{
    // A document the open road made keeps the number it was given.
    CZorDocument* model = document ? document->GetDocument() : nullptr;
    if (document) m_documents.push_back({document, model ? model->GetSequenceNumber() : -1});
}

bool CZorDocumentContainer::Holds(IZorDocument* document) const
{
    for (const Entry& entry : m_documents)
        if (entry.document == document) return true;
    return false;
}

int CZorDocumentContainer::GetDocumentNumber(IZorDocument* document) const
{
    for (const Entry& entry : m_documents)
        if (entry.document == document) return entry.number;
    return 0;
}

// AttachDocument needs the marker and the site, both made in the initializers. The list sets
// itself and the id only after construction, so a command run from here finds no container on this
// template.
CZorDocTemplate::CZorDocTemplate(IZorDocument* document)
    : m_document(document), m_marker(CZorMarker::Create(ZorDocTemplateImpl::DocumentOf(document))),
      m_site(std::make_unique<CZorMarkerSite>())
{
    AttachDocument(document);
    ArmAutoSave(m_marker.get());
}

// m_site is declared after m_marker and would be destroyed first. Detaching it by hand keeps a
// marker that others still reference from pointing at a dead site.
CZorDocTemplate::~CZorDocTemplate()
{
    if (m_marker) {
        m_marker->SetSite(nullptr);
        m_marker.reset();
    }
}

IZorMarker* CZorDocTemplate::GetMarker()
{
    return m_marker.get();
}

CZorDocumentContainer* CZorDocTemplate::GetDocumentContainer()
{
    return m_list ? &m_list->GetContainer() : nullptr;
}

// Stores the face without taking a reference, so the container must already hold it or the caller
// must keep it alive.
void CZorDocTemplate::AttachDocument(IZorDocument* face)
{
    if (!m_marker) return;
    m_document = face;
    CZorDocument* document = ZorDocTemplateImpl::DocumentOf(face);
    if (document && document->GetPresentation() && !document->GetSummary())
        document->SetSummary(NewDocumentSummary());
    m_marker->AttachDocument(document);
    m_marker->SetSite(m_site.get());
    // Runs last because the command record carries the marker, which must already show the new
    // document. A document without a presentation is left alone, and without an engine or action
    // manager the command is skipped.
    if (document && document->GetPresentation() && document->GetSlideCount() == 0) {
        if (IZorCommandEngine* engine = GetCommandEngine())
            if (IQelActionManager* manager = engine->GetActionManager()) {
                const QelCommandRecord record{ZorDocTemplateImpl::kNoSlideCommand, m_marker.get()};
                manager->ExecuteCommand(&record);
            }
    }
}

// For example, with A held and B coming from outside, the container goes from [A] to [A, B], the
// marker moves to B, and A's removal leaves [B]. Passing the current document again attaches it
// anew and clears undo, but releases nothing.
void CZorDocTemplate::ReplaceDocument(IZorDocument* document)
{
    if (!document) return;
    CZorDocumentContainer* container = GetDocumentContainer();
    IZorDocument* old = m_document;
    // The steps recorded on the old document cannot be undone on the new one.
    if (m_marker)
        if (CZorUndoManager* undo = m_marker->GetUndoManager()) undo->Clear(-1);
    // The new document joins the container with a reference of its own when
    // it is not there yet; the old one is let go after the marker moved on.
    if (container && !container->Holds(document)) {
        document->AddRef();
        container->Adopt(document);
    }
    AttachDocument(document);
    if (container && old && old != document) container->RemoveDocument(old);
}

void CZorDocTemplate::SetDocument(IZorDocument* document)
{
    ReplaceDocument(document);
}

// CreateDocument has already listed the new document, so ReplaceDocument adds no second reference
// and only swaps it in.
void CZorDocTemplate::NewDocument()
{
    CZorDocumentContainer* container = GetDocumentContainer();
    if (!container) return;
    IZorDocument* document = container->CreateDocument(0);
    if (document) ReplaceDocument(document);
}

int CZorDocTemplate::Open(const WCHAR* path)
{
    CZorDocumentContainer* container = GetDocumentContainer();
    if (!container || !path) return 0;
    // Made without default content, since the load is to fill it.
    IZorDocument* face = container->CreateDocument(1);
    if (!face) return 0;
    GetDocSerializeToken();
    int result = LoadIntoDocument(path, ZorDocTemplateImpl::DocumentOf(face));
    // A zero-byte "vqt" file fails to load but opens as a new default document. The result is set
    // to 1 by hand because LoadDefaultContent returns 0 when it falls back on the built-in
    // presentation.
    if (!result && LowerPathExtension(std::u16string_view(path)) == u"vqt" &&
        ZorDocTemplateImpl::IsEmptyFile(path)) {
        CZorDocument* document = ZorDocTemplateImpl::DocumentOf(face);
        LoadDefaultContent(document);
        document->SetSummary(NewDocumentSummary());
        result = 1;
    }
    if (result)
        ReplaceDocument(face);
    else
        container->RemoveDocument(face);
    // Reported after a failed load too, so the progress display is brought to its end either way.
    ReportLoadDone();
    return result;
}

int CZorDocTemplate::Save(const WCHAR* path, int keepPath, int rememberPath)
{
    GetDocSerializeToken();
    return SaveThroughMarker(m_marker.get(), path, keepPath, rememberPath);
}

int CZorDocTemplate::SaveCopy(const WCHAR* path)
{
    GetDocSerializeToken();
    return SaveCopyThroughMarker(m_marker.get(), path);
}

// Needed because m_container is declared after m_templates: plain member destruction would release
// the documents while templates still pointed at them.
CZorDocTemplateList::~CZorDocTemplateList()
{
    Clear();
}

void CZorDocTemplateList::Clear()
{
    // The templates go before the documents they show.
    std::vector<std::unique_ptr<CZorDocTemplate>> templates;
    templates.swap(m_templates);
    templates.clear();
    m_container.Clear();
}

// The returned pointer is borrowed from the list. It stays valid when the vector grows, because
// the vector holds owning pointers and not the templates themselves.
CZorDocTemplate* CZorDocTemplateList::CreateDocTemplate(int noDefaults)
{
    IZorDocument* document = m_container.CreateDocument(noDefaults);
    if (!document) return nullptr;
    auto made = std::make_unique<CZorDocTemplate>(document);
    CZorDocTemplate* t = made.get();
    t->SetId(ZorDocTemplateImpl::g_templateNumber.fetch_add(1));
    m_templates.push_back(std::move(made));
    t->SetList(this);
    return t;
}

// The document is read before the template is destroyed, and is the one shown now, which may not
// be the one it was created with. The template leaves the list, then dies with its hold on the
// marker, and only then is the document released.
void CZorDocTemplateList::CloseDocTemplate(IZorDocTemplate* docTemplate)
{
    for (size_t i = m_templates.size(); i-- > 0;) {
        if (m_templates[i].get() != docTemplate) continue;
        std::unique_ptr<CZorDocTemplate> t = std::move(m_templates[i]);
        IZorDocument* document = t->GetDocument();
        m_templates.erase(m_templates.begin() + long(i));
        t.reset();
        if (document) m_container.RemoveDocument(document);
        return;
    }
}

CZorDocTemplate* CZorDocTemplateList::FindDocTemplate(IZorMarker* marker)
{
    for (const std::unique_ptr<CZorDocTemplate>& t : m_templates)
        if (t->GetMarker() == marker) return t.get();
    return nullptr;
}

// A return of 0 does not mean failure: it also covers the built-in presentation, so callers cannot
// use it to tell whether the document has content.
int LoadDefaultContent(CZorDocument* document)
{
    if (!document) return 0;
    ExternThemeManager* themes = GetExternThemeManager();
    const CQelStringW path = themes ? themes->GetDefaultThemePath() : CQelStringW();
    const int read = !path.IsEmpty() && ImportThemePackage(path.GetString(), document) ? 1 : 0;
    if (read) {
        // The theme file read stays writable for the user, who may change it.
        struct stat st
        {};
        const std::string file = QelUtf16ToUtf8(path.GetString());
        // Only the owner's write bit is added and the other bits stay: mode 0444 becomes 0644.
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            chmod(file.c_str(), st.st_mode | S_IWUSR);
        ReportLoadDone();
    }
    // Without the user's theme file the document takes the built-in default
    // presentation; either way it starts with one slide on the first layout.
    const bool themed = read || ImportDefaultPresentation(document);
    PresentationModel* presentation = document->GetPresentation();
    // A theme that brought slides of its own keeps them unchanged. Otherwise the first layout of
    // the first master is used; a master without layouts passes null on, and no slide is added if
    // none comes back.
    if (themed && presentation && presentation->GetSlides().GetCount() == 0 &&
        presentation->GetMasters().GetCount() > 0) {
        CZorSlideMaster* master = presentation->GetMasters().GetItems().front().Get();
        CZorSlideLayout* layout = master && master->GetLayouts().GetCount() > 0
                                      ? master->GetLayouts().GetItems().front().Get()
                                      : nullptr;
        if (std::unique_ptr<CZorSlidePage> slide = CreateSlideFromLayout(layout, document))
            presentation->AddSlide(Qel::Memory::SharePtr<CZorSlidePage>::Adopt(std::move(slide)));
    }
    return read;
}
