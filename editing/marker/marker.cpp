/*
 * Answers editing requests for one document by passing them to the object that holds the answer:
 * the document, its page collections, an undo manager, the marker site, the engine or the print
 * service. Calls about views, selection and the shape editor go through m_site and do nothing or
 * give an empty answer while it is null. Undo grouping and the modified flag first ask whether an
 * action preview is running. AttachDocument drops the old file hold before it points the owned
 * parts at another document. Selection edits pass ArrangeState, then run in the shape handler,
 * then end in FinishSelectionEdit.
 */
#include "editing/marker/marker.h"

#include "document/operations/pagesnapshot.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/pages/viewproperties.h"
#include "document/render/sliderender.h"
#include "editing/actors/presentationactor.h"
#include "editing/actors/shapeanimationactor.h"
#include "editing/autosave/autosavemanager.h"
#include "editing/marker/printservice.h"
#include "editing/services/pagerendercontext.h"
#include "editing/services/selectionqueries.h"
#include "editing/shapes/markertableactor.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/markersite.h"
#include "formats/strings.h"
#include "foundation/property/propertybag.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/convert.h"
#include "platform/base/disk.h"
#include "platform/base/missingservice.h"
#include "platform/base/paths.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/core/optrect.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/form.h"
#include "shape/style/theme.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool SameIid(REFIID a, REFIID b)
{
    return std::memcmp(&a, &b, sizeof(IID)) == 0;
}

// View kinds 1 and 3 to 6 count as editing views. Kind 2, 0 and anything above 6 do not, and
// UpdateEditingViews passes over them.
bool IsEditingView(int kind)
{
    return kind == 1 || (kind >= 3 && kind <= 6);
}

// An empty path is skipped, and the result of unlink is ignored, so a file that is already gone is
// not reported.
void RemoveFile(const CQelStringW& path)
{
    if (!path.IsEmpty()) ::unlink(QelUtf16ToUtf8(path.GetString()).c_str());
}

} // namespace

QelRefHolder<CZorMarker> CZorMarker::Create(CZorDocument* document)
{
    return QelRefHolder<CZorMarker>(new CZorMarker(document));
}

// The document may be null. The undo managers, the page container and the autosave manager each
// receive it here, so a later change of document has to reach them one by one, as AttachDocument
// does.
CZorMarker::CZorMarker(CZorDocument* document)
    : m_document(document), m_pages(std::make_unique<CZorDocPagesContainer>(document)),
      m_undo(std::make_unique<CZorUndoManager>(document)),
      m_previewUndo(std::make_unique<CZorUndoManager>(document)),
      m_themeList(std::make_unique<ZorMarkerThemeList>()),
      m_themeOverride(std::make_unique<ZorMarkerThemeOverrideState>()),
      m_themeContext(std::make_unique<ZorMarkerThemeContext>()),
      m_pageRenderContext(std::make_unique<CZorPageRenderContext>())
{
    m_themeList->owner = this;
    m_themeOverride->owner = this;
    // The companions receive this while the marker is still being built. When the shape handler is
    // made, the state editor exists but m_recorder, m_autoSave, m_print and m_pdf are still null,
    // so the companions' constructors must not count on them.
    m_stateEditor = std::make_unique<CZorShapeStateEditor>(this);
    m_shapeHandler = std::make_unique<CZorShapeHandler>(this);
    m_recorder = std::make_unique<CZorUndoRecorder>(this);
    m_autoSave = std::make_unique<CZorAutoSaveManager>(this, document);
    // Without a print service both settings stay null. They are made only here, so a service
    // registered later does not give this marker any settings; users of m_print and m_pdf have to
    // test for null.
    if (IZorPrintService* print = GetZorPrintService()) {
        m_print = print->CreatePrintProperty(m_document, m_pages.get());
        m_pdf = print->CreatePdfProperty(m_document, m_pages.get());
    }
}

IZorPresentation* CZorMarker::GetPresentationActor()
{
    if (!m_presentationActor) m_presentationActor = std::make_unique<CZorPresentationActor>(this);
    return m_presentationActor.get();
}

IZorAutoSaveManager* CZorMarker::GetAutoSaveManager()
{
    if (!m_autoSave) m_autoSave = std::make_unique<CZorAutoSaveManager>(this, m_document);
    return m_autoSave.get();
}

IZorShapeAnimationActor* CZorMarker::GetShapeAnimationActor()
{
    if (!m_shapeAnimationActor) m_shapeAnimationActor = std::make_unique<CZorShapeAnimationActor>(this);
    return m_shapeAnimationActor.get();
}

IZorTakeOffDocumentManager* CZorMarker::GetTakeOffDocumentManager()
{
    if (!m_takeOffManager) m_takeOffManager = std::make_unique<CZorTakeOffDocumentManager>();
    return m_takeOffManager.get();
}

CZorMarker::~CZorMarker()
{
    // The body runs before any member is destroyed, so the file is closed and the temporary copy
    // deleted while m_tempCopyPath is still valid. With m_document null, a member that asks the
    // marker for its document during its own destruction gets null instead of a stale pointer.
    UnlockDocumentFile(1);
    m_document = nullptr;
}

HRESULT CZorMarker::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown and IZorMarker give the same pointer, so that callers can compare identities. The
    // office face is the member m_office, not an object of its own, and so it lives exactly as
    // long as the marker does.
    if (SameIid(iid, IID_IZorMarker) || SameIid(iid, IID_IUnknown))
        *out = static_cast<IZorMarker*>(this);
    else if (SameIid(iid, IID_IZorMarkerEdits))
        *out = static_cast<IZorMarkerEdits*>(this);
    else if (SameIid(iid, IID_IQelOfficeMarker))
        *out = static_cast<IQelOfficeMarker*>(&m_office);
    else
        return E_NOINTERFACE;
    // Reached only after a match. An unknown id has already returned E_NOINTERFACE with *out null
    // and the count unchanged.
    AddRef();
    return S_OK;
}

IQelOfficeScan* CZorMarker::XQelOfficeMarker::CreateOfficeScan()
{
    // The scan face carries the scan's one reference to the caller.
    return CZorOfficeScan::Create(m_outer).release()->GetScanFace();
}

void CZorMarker::AttachDocument(CZorDocument* document)
{
    // Must come before m_document changes: the open file and the temporary copy belong to the
    // previous document. LockDocumentFile is not called here, so the new document's file is not
    // held until someone asks for it.
    UnlockDocumentFile(1);
    m_document = document;
    m_pages->Fill(document);
    m_undo->SetDocument(document);
    m_previewUndo->SetDocument(document);
    if (m_autoSave) m_autoSave->SetDocument(document);
    m_themeList->owner = this;
    // The theme list object is kept across documents, so pointers from GetThemeList stay valid;
    // the flag marks its contents for a refresh.
    m_themeList->refresh = 1;
    m_themeOverride->owner = this;
    // The scheme galleries read the theme material again for the new
    // document.
    Qel::Shape::ShapeUIEngine::Instance()->MarkSchemeGalleriesForReload();
    // The settings objects are kept and pointed at the new document rather than made again. Each
    // is tested because the constructor may have left it null.
    if (IZorPrintService* print = GetZorPrintService()) {
        if (m_print) print->SetDocument(*m_print, document);
        if (m_pdf) print->SetDocument(*m_pdf, document);
    }
}

bool CZorMarker::IsPreviewRunning()
{
    IZorEngine* engine = GetZorEngine();
    return engine && engine->IsActionPreviewRunning();
}

CZorUndoManager* CZorMarker::CurrentUndoManager()
{
    // The choice is made afresh on every call. While a preview runs, steps go to the preview
    // manager, and the document's own undo history is left alone.
    return IsPreviewRunning() ? m_previewUndo.get() : m_undo.get();
}

CZorUndoManager* CZorMarker::GetUndoManager()
{
    return CurrentUndoManager();
}

// Opens a nested group in the manager that is current now. EndUndoGroup looks the manager up
// again, so both calls of a pair must fall in the same preview state to reach the same manager.
int CZorMarker::BeginUndoGroup()
{
    CZorUndoManager* manager = CurrentUndoManager();
    return manager ? manager->EnterNested() : 0;
}

int CZorMarker::EndUndoGroup()
{
    CZorUndoManager* manager = CurrentUndoManager();
    return manager ? manager->LeaveNested() : 0;
}

int CZorMarker::SetModified(int value)
{
    // Changes made by a running preview are not edits of the document. The call answers 1 as if
    // accepted, but neither the modified flag nor the idle timer is touched.
    if (IsPreviewRunning()) return 1;
    if (!m_document) return 0;
    // An edit starts the idle countdown of the autosave again.
    if (value && m_autoSave) m_autoSave->RestartIdleTimer();
    return m_document->SetModified(value);
}

IZorDocument* CZorMarker::GetDocumentInterface()
{
    if (!m_document) return nullptr;
    void* face = nullptr;
    if (m_document->QueryInterface(IID_IZorDocument, &face) != S_OK || !face) return nullptr;
    auto* document = static_cast<IZorDocument*>(face);
    document->Release(); // the face is handed out uncounted, like the document pointer
    return document;
}

PresentationModel* CZorMarker::GetPresentation()
{
    return m_document ? m_document->GetPresentation() : nullptr;
}

IZorEngine* CZorMarker::GetEngine()
{
    return GetZorEngine();
}

void* CZorMarker::GetSiteObjectA()
{
    return m_site ? m_site->GetSiteObjectA() : nullptr;
}

void* CZorMarker::GetSiteObjectB()
{
    return m_site ? m_site->GetSiteObjectB() : nullptr;
}

void* CZorMarker::GetSiteObjectC()
{
    return m_site ? m_site->GetSiteObjectC() : nullptr;
}

IZorMarker* CZorMarker::SetSite(IZorMarkerSite* site)
{
    // The site is kept as a plain pointer without a reference, so it must outlive its use here or
    // be taken off with SetSite(nullptr).
    m_site = site;
    return this;
}

void CZorMarker::GetDocumentPath(CQelStringW& out)
{
    out = m_document ? m_document->GetPath() : CQelStringW();
}

CQelStringW CZorMarker::GetDocumentName()
{
    return m_document ? m_document->GetName() : CQelStringW();
}

int CZorMarker::GetDocumentValue()
{
    return m_document ? m_document->baseWord : 0;
}

// Opens the document's file read-only and keeps the descriptor in m_file as the hold. Answers 1
// when the file is held, and 0 when the document has no path or the file cannot be opened.
int CZorMarker::LockDocumentFile()
{
    CQelStringW path;
    GetDocumentPath(path);
    if (path.IsEmpty()) return 0;
    // A second call replaces the hold instead of leaking the descriptor. The old one is closed
    // before the new open, so a failed open leaves no hold at all, with m_file at -1.
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    // O_CLOEXEC keeps child processes from inheriting the descriptor, which would keep the file
    // open after the marker closes it.
    const int fd = ::open(QelUtf16ToUtf8(path.GetString()).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return 0;
    // Advisory read locks tell other programs not to replace the file; a
    // lock that another program's own lock refuses does not stop the open.
    QelLockFileForReading(fd);
    m_file = fd;
    return 1;
}

// Closes the held file, if any, and with a non-zero deleteCopy also deletes the temporary copy.
// With 0 the copy and its path stay, so a later call with 1 can still remove it. Calling it twice
// is harmless, because both members are reset to their empty state.
void CZorMarker::UnlockDocumentFile(int deleteCopy)
{
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    if (deleteCopy && !m_tempCopyPath.IsEmpty()) {
        RemoveFile(m_tempCopyPath);
        m_tempCopyPath = CQelStringW();
    }
}

// Builds the path a temporary copy would have, from the temporary folder, the document's base name
// and an extension from the string resources. It neither creates the file nor stores the path;
// only a path given to SetTempCopyPath is deleted later.
CQelStringW& CZorMarker::GetTempCopyPath(CQelStringW& out)
{
    CQelStringW name = m_document ? m_document->GetPath() : CQelStringW();
    if (name.IsEmpty() && m_document) name = m_document->GetName();
    const WCHAR* text = name.GetString();
    int start = 0, dot = -1;
    // Finds the last separator and the last dot after it. A separator resets dot, so a dot in a
    // folder name does not count: for "/a.b/plan.v2.x" start ends at 5 and dot at 12, which gives
    // the base "plan.v2". Both slash kinds count as separators.
    for (int i = 0; i < name.GetLength(); ++i) {
        if (text[i] == u'\\' || text[i] == u'/') {
            start = i + 1;
            dot = -1;
        } else if (text[i] == u'.') {
            dot = i;
        }
    }
    // Without a dot the base runs to the end of the name. A name whose only dot comes first, such
    // as ".x", gives an empty base.
    const CQelStringW base(text + start, (dot >= 0 ? dot : name.GetLength()) - start);
    WCHAR folder[260] = {};
    // Without a temporary folder the buffer stays empty and the name stands
    // alone.
    (void)QelPathToAbsolute(u"${Temp}", folder, 260);
    int n = 0;
    while (folder[n])
        ++n;
    // One trailing separator is cut because the format below adds its own: "/tmp/" becomes "/tmp",
    // so the result does not contain "//".
    if (n > 0 && (folder[n - 1] == u'/' || folder[n - 1] == u'\\')) folder[n - 1] = 0;
    CQelStringW extension;
    extension.LoadShortString(GetResourceModule(), 222);
    out.Format(u"%s/%s.%s", folder, base.GetString(), extension.GetString());
    return out;
}

IZorDocPages* CZorMarker::GetPages(int kind)
{
    return m_pages->GetPages(kind);
}

IZorDocPages* CZorMarker::GetCurrentPages()
{
    return m_pages->GetCurrentPages();
}

void CZorMarker::SetCurrentPagesKind(int kind)
{
    m_pages->SetCurrentKind(kind);
}

Qel::Shape::Theme* CZorMarker::GetCurrentTheme()
{
    if (!m_site) return nullptr;
    // The theme follows the mode of the site's view, not the kind set by SetCurrentPagesKind. A
    // view mode that maps to kind 0 has no page collection and so gives no theme.
    const int kind = CZorFacadeDocPages::KindOfView(m_site->GetViewMode());
    IZorDocPages* pages = kind ? m_pages->GetPages(kind) : nullptr;
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    return page ? page->GetTheme().Get() : nullptr;
}

IZorShapeScan* CZorMarker::GetSelection()
{
    return m_site ? m_site->GetSelection() : nullptr;
}

Qel::Shape::OptRectF& CZorMarker::GetSelectionBounds(Qel::Shape::OptRectF& out)
{
    // Reset first, so that a caller reusing the variable does not see old bounds when there is no
    // site.
    out = Qel::Shape::OptRectF();
    if (m_site) m_site->GetSelectionBounds(out);
    return out;
}

ZorSiteOrigin& CZorMarker::GetSiteOrigin(ZorSiteOrigin& out)
{
    out = ZorSiteOrigin();
    if (m_site) m_site->GetSiteOrigin(out);
    return out;
}

Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
CZorMarker::GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out)
{
    // Without a site, out keeps whatever the caller passed in; it is not reset as in the
    // neighbouring getters. GetEditorProperties instead puts a new bag there when there is no
    // editor.
    if (m_site) m_site->GetSiteProperties(out);
    return out;
}

void CZorMarker::NotifySite()
{
    if (m_site) m_site->NotifySite();
}

// 0 nothing selected; for one table: 2 while its text is edited, 1 with a
// cell range selected; 3 any other selection.
int CZorMarker::GetSelectionMode()
{
    IZorShapeScan* selection = GetSelection();
    if (!selection || selection->GetCount() <= 0) return 0;
    // The order decides: text editing is tested before the cell range, so a table with both gives
    // 2. A single table with neither falls through to 3, like any other selection.
    if (IsSingleTableSelected(this)) {
        if (IsTextEditing()) return 2;
        if (IsTableCellRangeSelected(this)) return 1;
    }
    return 3;
}

// The editing view's common settings the document read (its slide view's).
CZorCommonViewProperties* CZorMarker::GetViewProperties()
{
    ViewProperties* properties = m_document ? m_document->GetViewProperties() : nullptr;
    SlideViewProperties* slideView = properties ? properties->GetSlideView() : nullptr;
    return slideView ? &slideView->common : nullptr;
}

void CZorMarker::SiteCommand(int a, int b)
{
    if (m_site) m_site->SiteCommand(a, b);
}

void CZorMarker::SiteRequest(int a, int b, void* c)
{
    if (m_site) m_site->SiteRequest(a, b, c);
}

int CZorMarker::SiteRefresh()
{
    SiteCommand(1, 1);
    return 1;
}

void CZorMarker::AfterShapeEdit()
{
    if (IZorEditExtension* extension = m_site ? m_site->GetEditExtension() : nullptr) extension->Update();
}

void CZorMarker::NotifyFormAdded(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int flag)
{
    if (IZorEditExtension* extension = m_site ? m_site->GetEditExtension() : nullptr)
        extension->OnFormAdded(index, form, flag);
}

// Asks every editing view of the site to update and answers how many were asked. Views of kinds 1,
// 2 and 4, for example, give 2, because kind 2 is skipped.
int CZorMarker::UpdateEditingViews(const Qel::Shape::OptRectF* area)
{
    if (!m_site) return 0;
    // A null area and an area that is not valid are treated alike: the views receive null instead
    // of a rectangle without meaning.
    const Qel::Shape::OptRectF* whole = area && area->valid ? area : nullptr;
    int updated = 0;
    for (IZorView* view = m_site->GetFirstView(); view; view = m_site->GetNextView(view)) {
        if (!IsEditingView(view->GetViewKind())) continue;
        view->Update(6, whole);
        ++updated;
    }
    return updated;
}

int CZorMarker::SiteStepForward()
{
    if (!m_site) return 0;
    // The bounds are read before and after the step, because the step may move or resize the
    // selection. The views are then updated over both areas together; with only the new bounds,
    // the old place would not be repainted.
    Qel::Shape::OptRectF before, after;
    GetSelectionBounds(before);
    m_site->StepForward();
    GetSelectionBounds(after);
    Qel::Shape::OptRectF::Unite(before, after);
    return UpdateEditingViews(&before);
}

int CZorMarker::SiteStepBackward()
{
    if (!m_site) return 0;
    // Works as in SiteStepForward: the first reading must come before the step, or the area the
    // selection leaves is lost.
    Qel::Shape::OptRectF before, after;
    GetSelectionBounds(before);
    m_site->StepBackward();
    GetSelectionBounds(after);
    Qel::Shape::OptRectF::Unite(before, after);
    return UpdateEditingViews(&before);
}

int CZorMarker::PrintDocument(int flag, int usePdf)
{
    // A print job runs in the printing layer over the marker's settings;
    // without that layer nothing can be printed, and the user is told so.
    IZorPrintService* print = GetZorPrintService();
    if (!print) {
        QelReportMissingService("print service");
        RuzuResourceMessageBox(MB_OK | MB_ICONEXCLAMATION, FormatsResourceModule(), 17614);
        return 0;
    }
    return print->Print(*this, flag, usePdf);
}

// Differs from PrintDocument in its answer: without the printing layer the user sees the same
// message, and the caller gets NotStarted.
PrintJobOutcome CZorMarker::PrintDocumentTo(int flag, int usePdf, const PrintTarget& target)
{
    IZorPrintService* print = GetZorPrintService();
    if (!print) {
        QelReportMissingService("print service");
        RuzuResourceMessageBox(MB_OK | MB_ICONEXCLAMATION, FormatsResourceModule(), 17614);
        return PrintJobOutcome::NotStarted;
    }
    return print->PrintTo(*this, flag, usePdf, target);
}

int CZorMarker::PrintToPrinter(const WCHAR* printerName)
{
    IZorPrintService* print = GetZorPrintService();
    // A missing service is only reported here, without a message box, so the caller has to tell
    // the user if that is wanted.
    return print ? print->PrintToPrinter(*this, printerName) : QelReportMissingService("print service");
}

int CZorMarker::PrintToPdfFile(const WCHAR* path)
{
    IZorPrintService* print = GetZorPrintService();
    if (!print) return QelReportMissingService("print service");
    // The PDF settings can be missing even though the service exists now, since they are made only
    // in the constructor. The test comes before the text edit is ended, so a refused call leaves
    // the edit running.
    if (!path || !GetPdfProperty()) return 0;
    // A text being edited is ended first, so that the pages print the text
    // as it stands, without the edit's state.
    if (IsTextEditing()) EndTextEdit(1);
    return print->PrintToPdf(*this, path);
}

void CZorMarker::ReleasePageSnapshot()
{
    m_snapshot.Release();
}

// Replaces the held snapshot with one of the current page. The answer refers to the member itself,
// so a later CreatePageSnapshot or ReleasePageSnapshot changes what the caller sees through it;
// copy the pointer to keep a snapshot.
Qel::Memory::SharePtr<PresentationModel>& CZorMarker::CreatePageSnapshot()
{
    IZorDocPages* pages = GetCurrentPages();
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    m_snapshot = BuildPageSnapshot(GetPresentation(), page);
    return m_snapshot;
}

// Answers 0 when the engine, its global object or the set is missing, which a caller cannot tell
// from a 0 given by the global object itself.
int CZorMarker::GetGlobalParameters(IQelParameterSet* set)
{
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    return global && set ? global->GetParameters(set) : 0;
}

int CZorMarker::SetGlobalParameters(IQelParameterSet* set)
{
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    return global && set ? global->SetParameters(set) : 0;
}

void CZorMarker::RefreshCurrentPages()
{
    IZorDocPages* pages = GetCurrentPages();
    if (!pages) return;
    for (int i = 0; i < pages->GetCount(); ++i)
        if (CZorBaseSlide* page = pages->GetPageAt(i)) RefreshPage(*page);
}

// A non-zero value shows the ink of every slide, and 0 hides it. Answers the number of editing
// views updated, so 0 does not mean that no ink was changed.
int CZorMarker::RuzuInks(int ruzu)
{
    PresentationModel* presentation = GetPresentation();
    if (presentation) {
        for (const auto& slide : presentation->GetSlides().GetItems()) {
            if (!slide.Get()) continue;
            // The slide is loaded before its ink is read, so that the setting also reaches slides
            // that have not been opened yet.
            slide->EnsureLoaded();
            for (const auto& ink : slide->GetInk())
                if (ink.Get()) ink->SetHidden(ruzu == 0);
        }
    }
    // The pages are refreshed before the views are updated, so that the views draw from pages that
    // already know the new setting.
    RefreshCurrentPages();
    return UpdateEditingViews(nullptr);
}

int CZorMarker::HasInks()
{
    PresentationModel* presentation = GetPresentation();
    if (!presentation) return 0;
    for (const auto& slide : presentation->GetSlides().GetItems())
        if (slide.Get() && slide->GetInk().GetCount() > 0) return 1;
    return 0;
}

int CZorMarker::AreInksShown()
{
    PresentationModel* presentation = GetPresentation();
    if (!presentation) return 0;
    // One ink stands for all: the first ink of the first slide that has any decides, which fits
    // RuzuInks giving every ink the same state. With 0, 3 and 2 inks on three slides, only the
    // first ink of the second slide is read.
    for (const auto& slide : presentation->GetSlides().GetItems()) {
        if (!slide.Get() || slide->GetInk().GetCount() == 0) continue;
        const auto first = slide->GetInk().GetAt(0);
        return first.Get() && !first->IsHidden() ? 1 : 0;
    }
    return 0;
}

IZorShapeScan* CZorMarker::GetEditorSelection()
{
    IZorShapeEditorInterface* editor = m_site ? m_site->GetEditorInterface() : nullptr;
    return editor ? editor->GetSelection() : nullptr;
}

ZorEditorBounds& CZorMarker::GetEditorBounds(ZorEditorBounds& out)
{
    out = ZorEditorBounds();
    if (IZorShapeEditorInterface* editor = m_site ? m_site->GetEditorInterface() : nullptr)
        editor->GetBounds(out);
    return out;
}

Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
CZorMarker::GetEditorProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out)
{
    // A caller gets a bag in out even without a site or editor, provided CreateShared succeeds, so
    // it need not handle that case apart.
    IZorShapeEditorInterface* editor = m_site ? m_site->GetEditorInterface() : nullptr;
    if (editor)
        editor->GetProperties(out);
    else
        out = Qel::Property::PropertyBag::CreateShared(false);
    return out;
}

void* CZorMarker::GetEditorObject()
{
    IZorShapeEditorInterface* editor = m_site ? m_site->GetEditorInterface() : nullptr;
    return editor ? editor->GetObject() : nullptr;
}

void* CZorMarker::SelectEditorForm(int index, void* form, int flag)
{
    IZorShapeEditorInterface* editor = m_site ? m_site->GetEditorInterface() : nullptr;
    return editor ? editor->SelectForm(index, form, flag) : nullptr;
}

// Page types outside 1 to 6 answer 0 and leave out untouched.
int CZorMarker::GetPlaceholderPrompt(int pageType, int placeholderType, CQelStringW& out)
{
    // The pages' own prompt tables (the member of the same name would call
    // itself).
    if (pageType < 1 || pageType > 6) return 0;
    return ::GetPlaceholderPrompt(pageType, placeholderType, out);
}

HMODULE CZorMarker::GetResourceModule()
{
    return FormatsResourceModule();
}

MarkerTableOperations* CZorMarker::GetTableOperations()
{
    if (!m_tableOperations) m_tableOperations = std::make_unique<MarkerTableOperations>(this);
    return m_tableOperations.get();
}

QelRefHolder<CZorOfficeScan> CZorOfficeScan::Create(CZorMarker* marker)
{
    return QelRefHolder<CZorOfficeScan>(new CZorOfficeScan(marker));
}

// The marker pointer is held without a reference, so a scan does not keep its marker alive and
// there is nothing to release here.
CZorOfficeScan::~CZorOfficeScan()
{
    m_marker = nullptr;
    m_number = 0;
}

HRESULT CZorOfficeScan::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // The scan interface is served by the member m_scan, while IUnknown gives the object itself.
    // Either way the reference is counted on this object, which owns m_scan.
    if (SameIid(iid, IID_IQelOfficeScan))
        *out = static_cast<IQelOfficeScan*>(&m_scan);
    else if (SameIid(iid, IID_IUnknown))
        *out = static_cast<IUnknown*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// The slide view's selection edits of the shape handler, gated by the slide
// view's state.
int CZorMarker::FinishSelectionEdit(int result)
{
    GetEditorObject();
    if (m_autoSave) m_autoSave->RestartIdleTimer();
    return result;
}

int CZorMarker::DeleteSelection(CZorBaseSlide* pageData)
{
    // Tested before the view and the selection, so missing page data gives 10 even where the
    // selection would have been refused with 7.
    if (!pageData) return 10;
    CZorBaseSlide* page = nullptr;
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>> range;
    // Gate 0 asks only for a selection that is not empty. A refusal of 1 is turned into 7, the
    // code callers of a deletion expect, while 10 for a missing page stays 10. The page and range
    // filled here serve only the check; the handler works on pageData.
    if (const int state = ArrangeState(page, range, 0); state != 0) return state == 1 ? 7 : state;
    return FinishSelectionEdit(m_shapeHandler ? m_shapeHandler->DeleteSelection(pageData) : 10);
}

int CZorMarker::GroupSelection()
{
    CZorBaseSlide* page = nullptr;
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>> range;
    // Gate 1 lets only forms through that can be grouped. Unlike in DeleteSelection, the state is
    // returned as it is, so a refusal gives 1.
    if (const int state = ArrangeState(page, range, 1); state != 0) return state;
    return FinishSelectionEdit(m_shapeHandler ? m_shapeHandler->GroupSelection() : 10);
}

int CZorMarker::UngroupSelection()
{
    CZorBaseSlide* page = nullptr;
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>> range;
    // Gate 2 lets only a selection through that can be ungrouped, so the handler is not called for
    // plain shapes.
    if (const int state = ArrangeState(page, range, 2); state != 0) return state;
    return FinishSelectionEdit(m_shapeHandler ? m_shapeHandler->UngroupSelection() : 10);
}

int CZorMarker::ReorderSelection(int mode, int step)
{
    CZorBaseSlide* page = nullptr;
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>> range;
    // Any selection that is not empty may be reordered, hence gate 0. The values of mode and step
    // are not checked here and go to the handler as given.
    if (const int state = ArrangeState(page, range, 0); state != 0) return state;
    return FinishSelectionEdit(m_shapeHandler ? m_shapeHandler->OrderSelection(mode, step) : 10);
}
