// IZorMarker: the per-document editing facade. Every open document has one
// marker, and whatever reads, edits, prints, saves or copies the document
// reaches it through this interface: the file and clipboard filters receive
// it as their target, commands and the show take it as their document.
//
// The marker itself (CZorMarker) belongs to the editing layer, which sits
// above the file formats; the interface is declared here so that the filters
// can take it. Companions the marker hands out are declared by their own
// layers; those that do not exist yet answer null.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/print/printoutcome.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "platform/win/unknown.h"

class CZorDocPagesContainer;
class CZorPageRenderContext;
class CZorDocument;
class CZorShapeHandler;
class CZorShapeStateEditor;
class CZorUndoRecorder;
class CZorCommonViewProperties;
class IZorAutoSaveManager;
class IZorDocPages;
class IZorEngine;
class IZorMarkerSite;
class IZorPresentation;
class IZorShapeAnimationActor;
class IZorTakeOffDocumentManager;
class IZorShapeScan;
class PresentationModel;
struct IQelParameterSet;
struct IZorDocument;
struct IZorPdfProperty;
struct IZorPrintProperty;
struct ZorMarkerThemeContext;
struct ZorMarkerThemeList;
struct ZorMarkerThemeOverrideState;

namespace Qel::Property {
class PropertyBag;
}
namespace Qel::Shape {
class Form;
class Theme;
struct OptRectF;
} // namespace Qel::Shape

// {ADF27BDB-3F25-4ABB-A35D-C5BB1FDD8C0F}
constexpr IID IID_IZorMarker = {0xADF27BDB, 0x3F25, 0x4ABB, {0xA3, 0x5D, 0xC5, 0xBB, 0x1F, 0xDD, 0x8C, 0x0F}};
// {91660481-BD8E-46A8-A068-69431E744DC3}
constexpr IID IID_IQelOfficeMarker = {
    0x91660481, 0xBD8E, 0x46A8, {0xA0, 0x68, 0x69, 0x43, 0x1E, 0x74, 0x4D, 0xC3}};
// {52E14AB7-88B0-425C-BB31-1122C6A81465}
constexpr IID IID_IQelOfficeScan = {
    0x52E14AB7, 0x88B0, 0x425C, {0xBB, 0x31, 0x11, 0x22, 0xC6, 0xA8, 0x14, 0x65}};

// The undo history of a document as the filters and the marker reach it.
class IZorUndoManager
{
public:
    // Raises (flag non-zero) or lowers (flag 0) the suspension count by one;
    // nothing is recorded while the count is above zero.
    virtual void SuspendRecording(int flag) = 0;
    // Opens a nested group; answers the new nesting depth.
    virtual int EnterNested() = 0;
    // Closes the innermost nested group (or, at depth 0, the open group);
    // answers the new nesting depth.
    virtual int LeaveNested() = 0;

protected:
    ~IZorUndoManager() = default;
};

// The two numbers GetSiteOrigin fills.
struct ZorSiteOrigin
{
    LONG x = 0;
    LONG y = 0;
};

// The five words GetEditorBounds fills.
struct ZorEditorBounds
{
    DWORD words[5] = {};
};

class IZorMarker : public IUnknown
{
public:
    virtual void* GetHostObject() = 0;
    // The theme in force on the current page of the collection the current
    // view mode edits; null without a site, page or theme.
    virtual Qel::Shape::Theme* GetCurrentTheme() = 0;
    virtual void* GetSiteObjectA() = 0;
    virtual void* GetSiteObjectB() = 0;
    virtual void* GetSiteObjectC() = 0;
    virtual IZorMarker* SetSite(IZorMarkerSite* site) = 0;
    virtual IZorMarkerSite* GetSite() = 0;
    // The document's interface face (not counted); null without a document.
    virtual IZorDocument* GetDocumentInterface() = 0;
    // The preview undo manager while an action preview runs, else the
    // document's.
    virtual IZorUndoManager* GetUndoManager() = 0;
    virtual PresentationModel* GetPresentation() = 0;
    virtual CZorCommonViewProperties* GetViewProperties() = 0;
    virtual IZorEngine* GetEngine() = 0;
    virtual ZorMarkerThemeList* GetThemeList() = 0;
    virtual ZorMarkerThemeOverrideState* GetThemeOverrideState() = 0;
    virtual void* GetAuxObjectA() = 0;
    virtual void* GetAuxObjectB() = 0;
    // The actors, made on first request and owned by the marker.
    virtual IZorPresentation* GetPresentationActor() = 0;
    virtual IZorAutoSaveManager* GetAutoSaveManager() = 0;
    virtual IZorShapeAnimationActor* GetShapeAnimationActor() = 0;
    virtual CZorUndoRecorder* GetUndoRecorder() = 0;
    virtual int SetModified(int value) = 0;
    // Holds the document's file open so that other programs can read it but
    // not replace it; 1 when held.
    virtual int LockDocumentFile() = 0;
    virtual void UnlockDocumentFile(int deleteCopy) = 0;
    virtual CQelStringW& GetTempCopyPath(CQelStringW& out) = 0;
    virtual void SetTempCopyPath(const CQelStringW& path) = 0;
    virtual void GetDocumentPath(CQelStringW& out) = 0;
    virtual CQelStringW GetDocumentName() = 0;
    virtual int GetDocumentValue() = 0;
    virtual CZorShapeStateEditor* GetShapeStateEditor() = 0;
    virtual CZorShapeStateEditor* GetShapeStateEditorAlias() = 0;
    virtual CZorShapeHandler* GetShapeHandler() = 0;
    virtual IZorTakeOffDocumentManager* GetTakeOffDocumentManager() = 0;
    virtual CZorDocPagesContainer* GetPagesContainer() = 0;
    virtual IZorDocPages* GetPages(int kind) = 0;
    virtual IZorDocPages* GetCurrentPages() = 0;
    virtual void SetCurrentPagesKind(int kind) = 0;
    virtual IZorShapeScan* GetSelection() = 0;
    virtual Qel::Shape::OptRectF& GetSelectionBounds(Qel::Shape::OptRectF& out) = 0;
    virtual ZorSiteOrigin& GetSiteOrigin(ZorSiteOrigin& out) = 0;
    virtual Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
    GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) = 0;
    virtual void NotifySite() = 0;
    // 0 nothing selected, 1 table cells, 2 table text, 3 forms.
    virtual int GetSelectionMode() = 0;
    virtual void SiteCommand(int a, int b) = 0;
    virtual void SiteRequest(int a, int b, void* c) = 0;
    virtual int SiteStepForward() = 0;
    virtual int SiteStepBackward() = 0;
    // The print settings (null until the printing layer is registered).
    virtual IZorPrintProperty* GetPrintProperty() = 0;
    // Prints with the print settings, or with the PDF settings when usePdf
    // is set; whether the job ran. Flag 0 is the print command's job, which
    // tells the user itself why nothing printed (a deck without slides);
    // otherwise the caller reads the outcome and says it.
    virtual int PrintDocument(int flag, int usePdf) = 0;
    // As PrintDocument, into the target (its printer and output file), and
    // how the job ended.
    virtual PrintJobOutcome PrintDocumentTo(int flag, int usePdf, const PrintTarget& target) = 0;
    virtual int PrintToPrinter(const WCHAR* printerName) = 0;
    virtual int PrintToPdfFile(const WCHAR* path) = 0;
    virtual void* GetReservedObject() = 0;
    virtual IZorPdfProperty* GetPdfProperty() = 0;
    virtual int SiteRefresh() = 0;
    // An edit of shapes has ended: the site's edit extension, when it has
    // one, brings itself up to date.
    virtual void AfterShapeEdit() = 0;
    // A form joined the page the site edits, at the index of its forms: the
    // site's edit extension, when it has one, is told.
    virtual void NotifyFormAdded(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                 int flag) = 0;
    // A new presentation with the slide and notes sizes, the default text
    // style and a copy of the current page, kept by the marker.
    virtual Qel::Memory::SharePtr<PresentationModel>& CreatePageSnapshot() = 0;
    virtual Qel::Memory::SharePtr<PresentationModel>& GetPageSnapshot() = 0;
    virtual void ReleasePageSnapshot() = 0;
    virtual int GetGlobalParameters(IQelParameterSet* set) = 0;
    virtual int SetGlobalParameters(IQelParameterSet* set) = 0;
    virtual int BeginUndoGroup() = 0;
    virtual int EndUndoGroup() = 0;
    virtual int RuzuInks(int ruzu) = 0;
    virtual int AreInksShown() = 0;
    virtual int HasInks() = 0;
    virtual IZorShapeScan* GetEditorSelection() = 0;
    virtual ZorEditorBounds& GetEditorBounds(ZorEditorBounds& out) = 0;
    virtual Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
    GetEditorProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) = 0;
    virtual void* GetEditorObject() = 0;
    virtual void* SelectEditorForm(int index, void* form, int flag) = 0;
    virtual ZorMarkerThemeContext* GetThemeContext() = 0;
    // What the marker keeps to draw its current page (null when it keeps
    // nothing for that).
    virtual CZorPageRenderContext* GetPageRenderContext() = 0;
    // The prompt text of a placeholder type on a page type (1 slide, 2 and
    // 3 layout and master, 4 and 5 notes, 6 handout); 0 when there is none.
    virtual int GetPlaceholderPrompt(int pageType, int placeholderType, CQelStringW& out) = 0;
    virtual HMODULE GetResourceModule() = 0;

protected:
    ~IZorMarker() = default;
};
