// CZorMarker: the per-document editing facade (IZorMarker). It owns the
// document's page collections, its two undo managers (one for the document,
// one for action previews), the theme records, the page snapshot, the hold
// on the document's file and the path of its temporary copy. The views, the
// view mode, the selection and the shape editor are reached through the
// marker site; a marker without a site answers every question about them
// with nothing.
//
// The marker is also handed to the office engine through a tear-off
// (IQelOfficeMarker), which makes scan objects (CZorOfficeScan) on request.
//
// The print and PDF settings are made by the printing layer when it is
// registered (editing/marker/printservice.h), which also runs the marker's print
// operations. The undo recorder, the shape state editor and the shape
// handler are made with the marker, and so is the autosave manager
// (editing/autosave/autosavemanager.h). The presentation actor, the
// shape animation actor and the take-off document manager are made on first
// request (editing/actors).
#pragma once

#include "editing/services/markeredits.h"
#include "editing/services/markertext.h"
#include "editing/undo/undomanager.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/izorprintproperty.h"
#include "formats/marker/markerrecords.h"
#include "platform/win/refcounted.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQelParameterSet;
class CZorSlidePage;
struct PointEditRef;
struct ShapeEditForms;
namespace Qel::Property {
class PropertyBag;
}
namespace Qel::Shape::Api {
class ActionResult;
}
class CZorBaseSlide;
class CZorPresentationActor;
class CZorTextEditor;
class CZorTextObject;
class IZorTextEditController;
struct TextPosition;
class CZorShapeAnimationActor;
class CZorTakeOffDocumentManager;
class CZorAutoSaveManager;
class MarkerTableOperations;

// The office engine's marker and scan interfaces.
struct IQelMarker : IUnknown
{
protected:
    ~IQelMarker() = default;
};

struct IQelScan : IUnknown
{
protected:
    ~IQelScan() = default;
};

struct IQelOfficeScan : IQelScan
{
    virtual int ScanCheck(void* argument) = 0;            // answers 1
    virtual void* ScanObject() = 0;                       // answers null
    virtual int ScanMatch(void* first, void* second) = 0; // answers 0

protected:
    ~IQelOfficeScan() = default;
};

struct IQelOfficeMarker : IQelMarker
{
    virtual int MarkerCheck(void* argument) = 0;            // answers 1
    virtual int MarkerMatch(void* first, void* second) = 0; // answers 1
    virtual void* MarkerObject() = 0;                       // answers null
    // A new scan object on every call; the caller releases it.
    virtual IQelOfficeScan* CreateOfficeScan() = 0;
    virtual void* GetSiteObjectA() = 0;
    virtual void* GetSiteObjectC() = 0;
    virtual void* GetSiteObjectB() = 0;

protected:
    ~IQelOfficeMarker() = default;
};

class CZorMarker final : public CQelRefCounted<IZorMarkerEdits>
{
public:
    // A marker for the document (may be null); the holder has its one
    // reference.
    [[nodiscard]] static QelRefHolder<CZorMarker> Create(CZorDocument* document);

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    void* GetHostObject() override { return nullptr; }
    Qel::Shape::Theme* GetCurrentTheme() override;
    void* GetSiteObjectA() override;
    void* GetSiteObjectB() override;
    void* GetSiteObjectC() override;
    IZorMarker* SetSite(IZorMarkerSite* site) override;
    IZorMarkerSite* GetSite() override { return m_site; }
    IZorDocument* GetDocumentInterface() override;
    CZorUndoManager* GetUndoManager() override;
    PresentationModel* GetPresentation() override;
    CZorCommonViewProperties* GetViewProperties() override;
    IZorEngine* GetEngine() override;
    ZorMarkerThemeList* GetThemeList() override { return m_themeList.get(); }
    ZorMarkerThemeOverrideState* GetThemeOverrideState() override { return m_themeOverride.get(); }
    void* GetAuxObjectA() override { return nullptr; }
    void* GetAuxObjectB() override { return nullptr; }
    IZorPresentation* GetPresentationActor() override;
    IZorAutoSaveManager* GetAutoSaveManager() override;
    IZorShapeAnimationActor* GetShapeAnimationActor() override;
    CZorUndoRecorder* GetUndoRecorder() override { return m_recorder.get(); }
    int SetModified(int value) override;
    int LockDocumentFile() override;
    void UnlockDocumentFile(int deleteCopy) override;
    CQelStringW& GetTempCopyPath(CQelStringW& out) override;
    void SetTempCopyPath(const CQelStringW& path) override { m_tempCopyPath = path; }
    void GetDocumentPath(CQelStringW& out) override;
    CQelStringW GetDocumentName() override;
    int GetDocumentValue() override;
    CZorShapeStateEditor* GetShapeStateEditor() override { return m_stateEditor.get(); }
    // The view option the frame's view choice box gives the document's
    // views (an index of the box).
    void SetViewOption(int index) { m_viewOption = index; }
    int GetViewOption() const { return m_viewOption; }
    CZorShapeStateEditor* GetShapeStateEditorAlias() override { return m_stateEditor.get(); }
    CZorShapeHandler* GetShapeHandler() override { return m_shapeHandler.get(); }
    IZorTakeOffDocumentManager* GetTakeOffDocumentManager() override;
    CZorDocPagesContainer* GetPagesContainer() override { return m_pages.get(); }
    IZorDocPages* GetPages(int kind) override;
    IZorDocPages* GetCurrentPages() override;
    void SetCurrentPagesKind(int kind) override;
    IZorShapeScan* GetSelection() override;
    Qel::Shape::OptRectF& GetSelectionBounds(Qel::Shape::OptRectF& out) override;
    ZorSiteOrigin& GetSiteOrigin(ZorSiteOrigin& out) override;
    Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
    GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override;
    void NotifySite() override;
    int GetSelectionMode() override;
    void SiteCommand(int a, int b) override;
    void SiteRequest(int a, int b, void* c) override;
    int SiteStepForward() override;
    int SiteStepBackward() override;
    IZorPrintProperty* GetPrintProperty() override { return m_print.get(); }
    int PrintDocument(int flag, int usePdf) override;
    PrintJobOutcome PrintDocumentTo(int flag, int usePdf, const PrintTarget& target) override;
    int PrintToPrinter(const WCHAR* printerName) override;
    int PrintToPdfFile(const WCHAR* path) override;
    void* GetReservedObject() override { return nullptr; }
    IZorPdfProperty* GetPdfProperty() override { return m_pdf.get(); }
    int SiteRefresh() override;
    void AfterShapeEdit() override;
    void NotifyFormAdded(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int flag) override;
    Qel::Memory::SharePtr<PresentationModel>& CreatePageSnapshot() override;
    Qel::Memory::SharePtr<PresentationModel>& GetPageSnapshot() override { return m_snapshot; }
    void ReleasePageSnapshot() override;
    int GetGlobalParameters(IQelParameterSet* set) override;
    int SetGlobalParameters(IQelParameterSet* set) override;
    int BeginUndoGroup() override;
    int EndUndoGroup() override;
    int RuzuInks(int ruzu) override;
    int AreInksShown() override;
    int HasInks() override;
    IZorShapeScan* GetEditorSelection() override;
    ZorEditorBounds& GetEditorBounds(ZorEditorBounds& out) override;
    Qel::Memory::SharePtr<Qel::Property::PropertyBag>&
    GetEditorProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override;
    void* GetEditorObject() override;
    void* SelectEditorForm(int index, void* form, int flag) override;
    ZorMarkerThemeContext* GetThemeContext() override { return m_themeContext.get(); }
    CZorPageRenderContext* GetPageRenderContext() override { return m_pageRenderContext.get(); }
    int GetPlaceholderPrompt(int pageType, int placeholderType, CQelStringW& out) override;
    HMODULE GetResourceModule() override;

    // Binds the marker to a document: the previous file hold and temporary
    // copy go, the page collections are filled from the new document.
    void AttachDocument(CZorDocument* document);
    CZorDocument* GetDocument() const override { return m_document; }
    // Whether an action preview is running (the application engine must exist).
    bool IsPreviewRunning() override;
    // The table actor link, made on first call.
    // The table edits that the application's table actor runs through this
    // marker; made on the first request and kept while the marker lives.
    MarkerTableOperations* GetTableOperations() override;
    // Whether the document's file is held open.
    bool IsDocumentFileLocked() const { return m_file >= 0; }
    // The temporary copy UnlockDocumentFile(1) deletes (empty: none).
    const CQelStringW& GetHeldTempCopyPath() const { return m_tempCopyPath; }

    // Text search and replacement (editing/marker/markersearch.cpp). Pages are
    // those of the collection the current view mode edits; the comparison
    // of the searched text is the caller's, which reads the texts here.
    int GetTextPosition(ZorTextPlace& out, int useFoundRange);
    void ClearFoundRange();
    void SetFoundRange(int start, int end);
    void SelectPage(int index, int repaint);
    // The index of the top-level form of the page that is the shape or holds
    // it; -1 when none does.
    int IndexOfShapeOnPage(int pageIndex, const Qel::Shape::Form* shape);
    int GetShapeOnPage(int pageIndex, int shapeIndex, Qel::Memory::SharePtr<Qel::Shape::Form>& out);
    int CountShapesOnPage(int pageIndex);
    int GetPositionText(CQelStringW& out, Qel::Shape::Form* shape, int cellIndex);
    int GetShapeTextOnPage(int pageIndex, int shapeIndex, CQelStringW& out);
    // The next text after the cursor (or the selection, or the current
    // page's start) on the cursor's page: 1 and the cursor moved onto it, -1
    // when there is none.
    int FindNextOnPage(CQelStringW& out, ZorSearchCursor& cursor);
    // The same over the following pages too.
    int FindNextInDocument(CQelStringW& out, ZorSearchCursor& cursor, int fromFirstPage);
    int GetTextAtCursor(CQelStringW& out, ZorSearchCursor& cursor);
    int RuzuTextPosition(const ZorTextPlace& place);
    void ReplaceAtPosition(const CQelStringW& replacement, const ZorTextPlace& place);
    int ReplaceEditedSelection(const CQelStringW& replacement);
    // Replaces every match in the edited text (flags of the text finder:
    // match case, whole words); the number of replacements.
    int ReplaceAllInEditedText(const CQelStringW& search, const CQelStringW& replacement, int flags);
    // Runs a change of the edited text (a paste) so that a paragraph build
    // of the edited shape follows it in the same undo step; edit's answer.
    bool EditTextKeepingBuilds(const std::function<bool()>& edit) override;
    int GetEditPosition(TextPosition& out);
    int RedrawEditedText();

    // Text commands (editing/marker/markertextcommands.cpp). In-place editing runs
    // through the site's text edit controller.
    int IsTextEditing() override;
    // 0 when editing began; 1 for a selection of more than one shape or a
    // shape locked against text editing; 10 when nothing can be edited.
    int BeginTextEdit() override;
    int EndTextEdit(int flag) override;
    // Forwarded to the editor of the text being edited: committing the edit,
    // refreshing it, and refreshing every view of it (with the flag). 1 once
    // forwarded; 0 (and nothing forwarded) while no text is edited.
    int CommitTextEdit();
    int RefreshTextEdit();
    int RefreshAllTextEdit(int flag);
    // Typing at the caret of the edited text (the selection is replaced).
    int InsertText(const CQelStringW& text) override;
    // Deletes the selection, or the character after (forward) or before the
    // caret; 1 when the edited text was there to delete in.
    int DeleteAtCaret(int forward);
    int HasTextSelection();
    // The edited text between two offsets, else the text of the first
    // selected shape that has one.
    void GetSelectionText(CQelStringW& out, int first, int last);
    void GetShapeText(CQelStringW& out, Qel::Shape::Form* form);
    int HasTextObject(Qel::Shape::Form* form) override;
    // Gives a slide shape that may take text a new text object in the text
    // context of the current page, with the theme's text defaults; with
    // withBodyDefaults the text runs vertically. The text is laid out unless
    // relayoutFlag is set.
    int AttachTextObject(Qel::Shape::Form* shape, int relayoutFlag = 0, int withBodyDefaults = 0) override;
    // Empties the text of the selected table's selected cells.
    void ClearCellText();
    // Format commands. On a master-like page the master's title and body
    // styles or the placeholders' own styles take the set (kind 0 none, 2
    // paragraph, 4 font, 5 fill), and the pages that inherit them follow.
    // On other pages the set formats the edited text's selection (a whole
    // word at the caret when the format-whole-word option is on); a
    // paragraph set's level actions promote and demote. 0 without an edited
    // text.
    int ApplyTextFill(const CQelParameterSet& fill, int recordUndo);
    int ApplyFontFormat(const CQelParameterSet& font, int recordUndo);
    int ApplyParagraphFormat(const CQelParameterSet& paragraph, int recordUndo);
    void ApplyFormatOnMasterPage(const CQelParameterSet& set, int kind);
    // Body settings (class 0x30D5) or a combined format (0x30DC) on the
    // edited text's selection.
    int ApplyTextBodySettings(const CQelParameterSet& set, int recordUndo);
    // The format at the edited text's selection, by the set's class id (for
    // the user interface); 0 without an edited text.
    int GetTextFormat(CQelParameterSet& holder);

    // Text formats of the selection and of given shapes
    // (editing/marker/markertextformats.cpp). The selection's format by the set's
    // class: the edited text's selection, else the selected shapes' texts,
    // items on which they disagree marked as conflicts (a single item is
    // kept only while all agree). 0 without a selection.
    int GetSelectionTextFormat(CQelParameterSet& set);
    // The texts of the forms that hold contents fill the set; 1.
    int GetFormsTextFormat(const std::vector<Qel::Shape::Form*>& forms, CQelParameterSet& set);
    // The shape's own text takes the set (a group's members theirs).
    void ApplyShapeTextFormat(Qel::Shape::Form* shape, const CQelParameterSet& set);
    // A new set of the shape's body settings in the holder; 0 (the set
    // emptied) when the shape gives none.
    int GetShapeTextFormat(Qel::Shape::Form* shape, CQelParameterSet& holder);
    // The face of the selection's font in the slot of its script (East
    // Asian, complex, symbol, else Latin), a theme font reference resolved
    // through the current theme (empty without a language); the text is
    // left as it was when the selection gives no format.
    void GetSelectionFontFace(CQelStringW& out);
    // The whole text format (class 12508) of a shape for copying to others:
    // type 0 the characters' fonts and fills, 1 the paragraphs, 2 both, of
    // the edited text's selection, else of the shape's text (a table's last
    // cell); 0 for a shape locked against text editing, without text, or of
    // another type.
    int GetShapeTextFormatSet(Qel::Shape::Form* shape, CQelParameterSet& holder, int type, int number);
    // Applies such a set to the edited text's selection, else to the whole
    // text of the shape (the selected cells of a table, every member of a
    // group); a shape locked against text editing takes nothing.
    void ApplyShapeTextFormatSet(Qel::Shape::Form* shape, const CQelParameterSet& set, int type, int number);
    // The hyperlink of the edited text's caret, else of the shape's text (a
    // table's one selected cell); set, remove, and whether it only goes
    // somewhere (a jump, another presentation, a file or an address, with
    // no sound and no click highlight).
    int GetShapeHyperlink(Qel::Shape::Form* shape, CQelParameterSet& set);
    void SetShapeHyperlink(Qel::Shape::Form* shape, const CQelParameterSet& record);
    void RemoveShapeHyperlink(Qel::Shape::Form* shape);
    int HasNavigationHyperlink(Qel::Shape::Form* shape);
    // The edited text's small actions, each 1 when it ran (the edited text
    // of the one selected shape; the idle timer restarts without one): A
    // deletes the word before the caret, B types the character of the code
    // at the caret (both undo steps), C selects the word at the caret. The
    // state answers 1 while an input-method composition runs.
    int QueryTextEditState();
    // Before a command changes the edited text, an input-method composition
    // under way in it ends (what was composed so far stays as typed).
    void ReportInputMethod();
    int TextEditActionA();
    int TextEditActionB(int value);
    int TextEditActionC();
    // Body settings (class 0x30D5) on the selection: the edited text's, else
    // the selected shapes' texts (a table's selected cells).
    int ApplyTextBodyFormat(const CQelParameterSet& set, int recordUndo);
    // Deletes a word after (forward) or before the caret of the edited text.
    int DeleteWordAtCaret(int forward);
    // Hyperlinks of the edited text: the selection (or the hyperlink or
    // paragraph at the caret) takes the record set (class 0x3081); remove
    // takes them from the selection or the caret's hyperlink; get reads the
    // one at the caret.
    int SetTextHyperlink(const CQelParameterSet& record);
    int RemoveTextHyperlinks();
    int GetTextHyperlink(CQelParameterSet& out);
    // The brush set (class 0x30C8) given to the whole text of every form
    // (every cell of a table); the number of texts changed.
    int ApplyTextBrushToShapes(const std::vector<Qel::Shape::Form*>& forms, const CQelParameterSet& brush);
    // The brush of a form's first character (of a table's first cell) into
    // the set; 0 when the form has no text.
    int GetShapeTextBrush(Qel::Shape::Form* form, CQelParameterSet& out);

    // Replaces the request's old face by its new face (ZorReplaceFontKey)
    // wherever runs and styles name it (editing/marker/markerfaces.cpp).
    void ReplaceFontTypeface(const CQelParameterSet& request);

    // Brings the paragraph events of the shape on the current slide in step
    // with its text: with a non-zero flag each event follows its paragraph,
    // with 0 the events after the build's first are made again from it. 1
    // when the timeline changed (the frame hears of it), else 0.
    int UpdateTextBuildAnimation(int shapeId, int flag);
    // Editing begins on the empty text of a shape on the current slide: the
    // shape's events start from the base delay again (1000 ms) and its
    // paragraph events are brought in step with the text.
    void RestartEmptyTextBuild(int shapeId);

    // The slide view's selection deleted, grouped, ungrouped or moved in the
    // stacking order by the shape handler, each one undo step: 7 (deleting)
    // or 1 (the others) when the view is not the slide view or the
    // selection does not allow it, 10 without the page (or page data),
    // else the handler's answer; the idle save timer restarts after.
    int DeleteSelection(CZorBaseSlide* pageData);
    int GroupSelection();
    int UngroupSelection();
    int ReorderSelection(int mode, int step);

    // Restyling the shapes selected in the slide view with a property bag
    // (editing/marker/markerarrange.cpp), one undo step: 1 when the view or the
    // selection does not allow it, 10 when the page or the theme is
    // missing, else 0. The shape handler deletes, groups and orders.
    int ApplyShapeProperties(Qel::Property::PropertyBag& properties);
    // An edit of the shapes selected in the slide view (their outline, frame
    // or look), one undo step (editing/marker/markerarrange.cpp): the attached
    // connectors follow, a point edit under way follows the new outline and
    // an edited text is shown again. 1 when the view or the selection does
    // not allow it, 10 without the page, else 0.
    int EditSelectedShapes(const std::function<void(Qel::Shape::Form& form)>& edit);
    // Appends a show's pen drawings to the slide's ink; their number.
    [[nodiscard]] int SaveInks(CZorSlidePage* slide,
                               const std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& inks);
    // What the shape editor's selection holds now, as undo steps restore it;
    // null without an editor selection.
    [[nodiscard]] std::unique_ptr<ShapeEditForms> SnapshotEditorSelection() override;
    // The point the shape editor is editing, as undo steps take the view
    // back to it; null while no points are edited.
    [[nodiscard]] std::unique_ptr<PointEditRef> SnapshotPointEdit() override;

private:
    // The companions work on the marker's view-side helpers below.

    class XQelOfficeMarker final : public CQelTearOff<IQelOfficeMarker, CZorMarker>
    {
    public:
        using CQelTearOff::CQelTearOff;
        int MarkerCheck(void*) override { return 1; }
        int MarkerMatch(void*, void*) override { return 1; }
        void* MarkerObject() override { return nullptr; }
        IQelOfficeScan* CreateOfficeScan() override;
        void* GetSiteObjectA() override { return m_outer->GetSiteObjectA(); }
        void* GetSiteObjectC() override { return m_outer->GetSiteObjectC(); }
        void* GetSiteObjectB() override { return m_outer->GetSiteObjectB(); }
    };

    explicit CZorMarker(CZorDocument* document);
    ~CZorMarker();
    CZorUndoManager* CurrentUndoManager() override;
    int UpdateEditingViews(const Qel::Shape::OptRectF* area) override;
    IZorTextEditController* TextEditController() override;
    // The editor while text is being edited; null otherwise.
    CZorTextEditor* EditingEditor() override;
    IZorDocPages* PagesOfView() override;
    CZorBaseSlide* PageOfView(int index) override;
    int CurrentPageIndexOfView() override;
    // The face sets changed in the face-name table.
    int ReplaceFaceInTable(const CQelStringW& oldFace, const CQelStringW& newFace);
    struct SearchStart;
    int ReadAtSearchStart(const SearchStart& start, CQelStringW& out, ZorSearchCursor& cursor);
    bool AdvanceSearchStart(SearchStart& start);
    int FindNext(CQelStringW& out, ZorSearchCursor& cursor, bool wholeDocument, int fromFirstPage);
    CZorBaseSlide* EditedPage() override;
    int ApplyTextFormatSet(const CQelParameterSet& set, int kind, bool recordUndo, bool textBody);
    // The selection road of the format commands: every selected shape that
    // has or may take text (a group's members, a table's cells) takes the
    // set, as one undo step when asked.
    int ApplySelectionTextFormat(const CQelParameterSet& set, bool recordUndo, bool textBody);
    // One shape of the selection road (a group's members, a table's cells);
    // the number of texts that took the set.
    int ApplyTextSetToShape(Qel::Shape::Form* form, const CQelParameterSet& set, bool textBody);
    // The format commands in the outline pane.
    int ApplyOutlineTextFormat(CZorTextEditor& editor, const CQelParameterSet& set, bool recordUndo);
    // The document engine's page context follows the view's current page.
    void UpdatePageTextContext();
    // The frame of the editor's small actions (id 0: no undo step).
    int EditActionFrame(int code, UINT id, const std::function<int(CZorTextEditor&)>& action);
    // Records the edited text as an undo step before a text command: typing
    // (code and description id given) or a text change.
    void RecordTyping(CZorTextEditor& editor, int code, UINT id);
    void RecordTextCommand(CZorTextEditor& editor);
    // Repaints the edited text after a command and marks the document
    // modified.
    void FinishTextCommand();
    // A text command in a shape built paragraph by paragraph on a slide is
    // one undo step with the slide's timeline, and the build's events follow
    // the text once the command is made (editing/marker/markerbuilds.cpp). The
    // step is empty (slide null) for every other text.
    struct TextBuildStep
    {
        CZorSlidePage* slide = nullptr;
        CZorTextObject* text = nullptr;
        int shapeId = -1;
        std::u16string before;
        bool grouped = false;
    };
    TextBuildStep BeginTextBuildStep(CZorTextEditor& editor);
    void EndTextBuildStep(TextBuildStep& step);
    void NotifyTimelineChanged();
    bool EditorRange(CZorBaseSlide& page, std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& out) override;
    // 0 when the slide view's selection allows the edit (gate 1: the forms
    // can be grouped, 2: ungrouped, 0: the selection is not empty), 1 when
    // not, 10 without the page; the page and the selection's range out.
    int ArrangeState(CZorBaseSlide*& page, std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& range,
                     int gate);
    int FinishArrangement(const Qel::Shape::OptRectF& before);
    int FinishSelectionEdit(int result);
    void RefreshCurrentPages();

    // Declared so that they go in the reverse of this order.
    XQelOfficeMarker m_office{this};
    CZorDocument* m_document;
    std::unique_ptr<CZorDocPagesContainer> m_pages;
    std::unique_ptr<CZorUndoManager> m_undo;
    std::unique_ptr<CZorUndoManager> m_previewUndo;
    IZorMarkerSite* m_site = nullptr;
    std::unique_ptr<ZorMarkerThemeList> m_themeList;
    std::unique_ptr<ZorMarkerThemeOverrideState> m_themeOverride;
    std::unique_ptr<MarkerTableOperations> m_tableOperations;
    Qel::Memory::SharePtr<PresentationModel> m_snapshot;
    int m_file = -1;
    CQelStringW m_tempCopyPath;
    std::unique_ptr<ZorMarkerThemeContext> m_themeContext;
    std::unique_ptr<CZorPageRenderContext> m_pageRenderContext;
    std::unique_ptr<IZorPrintProperty> m_print;
    std::unique_ptr<IZorPdfProperty> m_pdf;
    std::unique_ptr<CZorPresentationActor> m_presentationActor;
    std::unique_ptr<CZorShapeAnimationActor> m_shapeAnimationActor;
    std::unique_ptr<CZorTakeOffDocumentManager> m_takeOffManager;
    std::unique_ptr<CZorShapeStateEditor> m_stateEditor;
    std::unique_ptr<CZorShapeHandler> m_shapeHandler;
    std::unique_ptr<CZorUndoRecorder> m_recorder;
    int m_viewOption = 0;
    std::unique_ptr<CZorAutoSaveManager> m_autoSave;
};

// The office engine's scan object: a stub bound to its marker.
class CZorOfficeScan final : public CQelRefCounted<IUnknown>
{
public:
    [[nodiscard]] static QelRefHolder<CZorOfficeScan> Create(CZorMarker* marker);

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    IQelOfficeScan* GetScanFace() { return &m_scan; }
    CZorMarker* GetMarker() const { return m_marker; }

private:
    class XQelOfficeScan final : public CQelTearOff<IQelOfficeScan, CZorOfficeScan>
    {
    public:
        using CQelTearOff::CQelTearOff;
        int ScanCheck(void*) override { return 1; }
        void* ScanObject() override { return nullptr; }
        int ScanMatch(void*, void*) override { return 0; }
    };

    explicit CZorOfficeScan(CZorMarker* marker) : m_marker(marker) {}
    ~CZorOfficeScan();

    XQelOfficeScan m_scan{this};
    CZorMarker* m_marker;
    int m_number = 0;
};
