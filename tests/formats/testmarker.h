// A marker for the filter tests: it serves a document and an undo manager
// that counts suspensions, keeps whether the slides' ink shows, and answers
// everything else with nothing.
#pragma once

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/memory/shareptr.h"

#include <cstring>
#include <vector>

namespace FormatsTest {

class TestUndoManager final : public IZorUndoManager
{
public:
    void SuspendRecording(int flag) override
    {
        // A nonzero flag adds one and zero takes one away, so balanced pairs end at 0.
        // SuspendRecording(1) then SuspendRecording(0) leaves suspended at 0 and calls at 2, which
        // tells a balanced run from one that never suspended.
        suspended += flag ? 1 : -1;
        ++calls;
    }
    int EnterNested() override { return 0; }
    int LeaveNested() override { return 0; }
    int suspended = 0;
    int calls = 0;
};

class TestMarker final : public IZorMarker
{
public:
    // The pointer is stored without taking a reference, so the test keeps the document alive as
    // long as the marker is used. With null, the document getters answer null and the path is
    // empty.
    explicit TestMarker(CZorDocument* document = nullptr) : document(document) {}

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        // The ids are compared as raw bytes, and IZorMarker's is the one id accepted; a base
        // interface's id gets E_NOINTERFACE as well.
        if (std::memcmp(&iid, &IID_IZorMarker, sizeof iid) != 0) return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    // The count is fixed: AddRef does not prolong the marker's life and Release does not end it.
    // Its owner is the test, which can therefore keep it on the stack or as a member.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void* GetHostObject() override { return nullptr; }
    Qel::Shape::Theme* GetCurrentTheme() override { return nullptr; }
    void* GetSiteObjectA() override { return nullptr; }
    void* GetSiteObjectB() override { return nullptr; }
    void* GetSiteObjectC() override { return nullptr; }
    IZorMarker* SetSite(IZorMarkerSite*) override { return this; }
    IZorMarkerSite* GetSite() override { return nullptr; }
    IZorDocument* GetDocumentInterface() override
    {
        if (!document) return nullptr;
        void* face = nullptr;
        if (FAILED(document->QueryInterface(IID_IZorDocument, &face))) return nullptr;
        // The marker holds the document already: the face lends it.
        document->Release();
        // The cast from void* holds because the pointer was obtained for IID_IZorDocument, the
        // same interface. The caller gets no reference of its own and must not release it.
        return static_cast<IZorDocument*>(face);
    }
    IZorUndoManager* GetUndoManager() override { return &undo; }
    PresentationModel* GetPresentation() override { return document ? document->GetPresentation() : nullptr; }
    CZorCommonViewProperties* GetViewProperties() override { return nullptr; }
    // Looked up on each call rather than stored, so the answer follows the engine registered at
    // that moment, such as a live TestEngine.
    IZorEngine* GetEngine() override { return GetZorEngine(); }
    ZorMarkerThemeList* GetThemeList() override { return nullptr; }
    ZorMarkerThemeOverrideState* GetThemeOverrideState() override { return nullptr; }
    void* GetAuxObjectA() override { return nullptr; }
    void* GetAuxObjectB() override { return nullptr; }
    IZorPresentation* GetPresentationActor() override { return nullptr; }
    IZorAutoSaveManager* GetAutoSaveManager() override { return nullptr; }
    IZorShapeAnimationActor* GetShapeAnimationActor() override { return nullptr; }
    CZorUndoRecorder* GetUndoRecorder() override { return nullptr; }
    int SetModified(int) override { return 0; }
    int LockDocumentFile() override { return 0; }
    void UnlockDocumentFile(int) override {}
    // The caller's string comes back with whatever it held before, as do the other getters that
    // fill an out argument and return it.
    CQelStringW& GetTempCopyPath(CQelStringW& out) override { return out; }
    void SetTempCopyPath(const CQelStringW&) override {}
    // Unlike GetTempCopyPath, this one overwrites the argument: without a document the caller's
    // old text is replaced by an empty string.
    void GetDocumentPath(CQelStringW& out) override { out = document ? document->GetPath() : CQelStringW(); }
    CQelStringW GetDocumentName() override { return {}; }
    int GetDocumentValue() override { return 0; }
    CZorShapeStateEditor* GetShapeStateEditor() override { return nullptr; }
    CZorShapeStateEditor* GetShapeStateEditorAlias() override { return nullptr; }
    CZorShapeHandler* GetShapeHandler() override { return nullptr; }
    IZorTakeOffDocumentManager* GetTakeOffDocumentManager() override { return nullptr; }
    CZorDocPagesContainer* GetPagesContainer() override { return nullptr; }
    IZorDocPages* GetPages(int) override { return nullptr; }
    IZorDocPages* GetCurrentPages() override { return nullptr; }
    void SetCurrentPagesKind(int) override {}
    IZorShapeScan* GetSelection() override { return nullptr; }
    Qel::Shape::OptRectF& GetSelectionBounds(Qel::Shape::OptRectF& out) override { return out; }
    ZorSiteOrigin& GetSiteOrigin(ZorSiteOrigin& out) override { return out; }
    Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
    GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override
    {
        return out;
    }
    void NotifySite() override {}
    int GetSelectionMode() override { return 0; }
    void SiteCommand(int, int) override {}
    void SiteRequest(int, int, void*) override {}
    int SiteStepForward() override { return 0; }
    int SiteStepBackward() override { return 0; }
    IZorPrintProperty* GetPrintProperty() override { return nullptr; }
    int PrintDocument(int, int) override { return 0; }
    PrintJobOutcome PrintDocumentTo(int, int, const PrintTarget&) override
    {
        return PrintJobOutcome::NotStarted;
    }
    int PrintToPrinter(const WCHAR*) override { return 0; }
    int PrintToPdfFile(const WCHAR* path) override
    {
        // Only the path is kept and no file is written. A null path is stored as an empty string,
        // so pdfPath then looks as it did before the first call.
        pdfPath = path ? path : u"";
        return 0;
    }
    void* GetReservedObject() override { return nullptr; }
    IZorPdfProperty* GetPdfProperty() override { return nullptr; }
    int SiteRefresh() override { return 0; }
    void AfterShapeEdit() override {}
    void NotifyFormAdded(int, const Qel::Memory::SharePtr<Qel::Shape::Form>&, int) override {}
    // Creates nothing: it returns the same member as GetPageSnapshot, by reference, so an
    // assignment through either is seen by both. ReleasePageSnapshot leaves it in place.
    Qel::Memory::SharePtr<PresentationModel>& CreatePageSnapshot() override { return snapshot; }
    Qel::Memory::SharePtr<PresentationModel>& GetPageSnapshot() override { return snapshot; }
    void ReleasePageSnapshot() override {}
    int GetGlobalParameters(IQelParameterSet*) override { return 0; }
    int SetGlobalParameters(IQelParameterSet*) override { return 0; }
    int BeginUndoGroup() override { return 0; }
    int EndUndoGroup() override { return 0; }
    int RuzuInks(int shown) override
    {
        // The value is recorded as passed, and calls that change nothing are recorded too, while
        // inksShown is reduced to 0 or 1. RuzuInks(5) adds 5 here and leaves inksShown at 1.
        inkChanges.push_back(shown);
        inksShown = shown ? 1 : 0;
        return 1;
    }
    int AreInksShown() override { return inksShown; }
    // Fixed at 0 and independent of inksShown, so it stays 0 after RuzuInks(1).
    int HasInks() override { return 0; }
    IZorShapeScan* GetEditorSelection() override { return nullptr; }
    ZorEditorBounds& GetEditorBounds(ZorEditorBounds& out) override { return out; }
    Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
    GetEditorProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override
    {
        return out;
    }
    void* GetEditorObject() override { return nullptr; }
    void* SelectEditorForm(int, void*, int) override { return nullptr; }
    ZorMarkerThemeContext* GetThemeContext() override { return nullptr; }
    CZorPageRenderContext* GetPageRenderContext() override { return nullptr; }
    int GetPlaceholderPrompt(int, int, CQelStringW&) override { return 0; }
    HMODULE GetResourceModule() override { return nullptr; }

    CZorDocument* document;
    TestUndoManager undo;
    Qel::Memory::SharePtr<PresentationModel> snapshot;
    CQelStringW pdfPath;
    // Whether the slides' kept ink shows, and each change asked for.
    int inksShown = 0;
    std::vector<int> inkChanges;
};

} // namespace FormatsTest
