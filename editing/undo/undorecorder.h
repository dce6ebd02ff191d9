// CZorUndoRecorder: the one place where an edit becomes an undo item. Each
// operation picks the marker's undo manager (the preview manager while an
// action preview runs, else the main one; nothing is recorded without it),
// makes the item class that belongs to the edit, fills it with the state
// the document has now and adds it. The caller makes its change next to
// the call: the item exchanges the state it keeps with the live one on
// every Apply.
//
// The values most operations store beside their snapshot: the site's view
// mode (0 without a site), the current index of the marker's current page
// collection (0 without one) and the caller's code and description string
// id. An item that cannot be made clears the chosen manager's history and
// the operation answers 0; a missing collaborator records nothing.
//
// The recorder belongs to its marker (made and deleted with it); it is not
// reference counted and keeps no state between calls.
#pragma once

#include "editing/undo/undoitem.h"
#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"

#include <memory>
#include <vector>

class CQelParameterSet;
class CZorActiveSlide;
class CZorBaseSlide;
class IZorMarkerEdits;
class CZorPlaceholder;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;
class CZorTextObject;
class CZorUndoManager;
class IZorDocPages;
class Comment;
class IZorShapeScan;
struct PointEditRef;
struct ShapeEditForms;

namespace Qel::Shape {
class Form;
namespace Api {
class ActionResult;
}
} // namespace Qel::Shape

// {5C0E2B61-3F7A-4D86-9B1E-2A64C0D7E513}
constexpr IID IID_IZorUndoRecorder = {
    0x5C0E2B61, 0x3F7A, 0x4D86, {0x9B, 0x1E, 0x2A, 0x64, 0xC0, 0xD7, 0xE5, 0x13}};

// A text edit as the text code hands it over: the text being edited (the
// form whose text it is), the caret and anchor of the in-place editor (the
// anchor in words 0 and 1, the caret in words 2 and 3, as body and offset),
// whether the editor was editing, and the step's code and description id.
struct ZorTextEditRecord
{
    Qel::Shape::Form* form = nullptr;
    ZorCaretRecord caret;
    int editing = 0;
    int force = 0;
    int code = 0;
    UINT descriptionId = 0;
};

class IZorUndoRecorder : public IUnknown
{
public:
    // Operations answer what the manager's Add answers (1 recorded), 0 when
    // nothing was recorded.
    virtual int RecordStepLabel(int code, UINT id) = 0;
    virtual int RecordHyperlink(int code, UINT id) = 0;
    virtual int RecordDefaultProperty(int code, UINT id) = 0;
    virtual int RecordHeaderFooter(CZorBaseSlide* owner, int code, UINT id) = 0;
    virtual int RecordRuzuMasterShapes(CZorBaseSlide* page, int code, UINT id) = 0;
    virtual int RecordOriginalBackground(CZorBaseSlide* page, int code, UINT id) = 0;
    virtual int RecordSlideName(CZorBaseSlide* page, int code, UINT id) = 0;
    virtual int RecordRemoveSlideLayout(const Qel::Memory::SharePtr<CZorSlideLayout>& layout, int code,
                                        UINT id) = 0;
    virtual int RecordSetLayoutSlidePage(const Qel::Memory::SharePtr<CZorSlidePage>& page, int code,
                                         UINT id) = 0;
    virtual int RecordSlideMasterPreserve(const Qel::Memory::SharePtr<CZorSlideMaster>& master, int code,
                                          UINT id) = 0;
    // A placeholder's properties by the two masks (see
    // CZorUndoItemPlaceholderProperty); nothing when it is on no page.
    virtual int RecordPlaceholderProperty(CZorPlaceholder* placeholder, int stateMask, int captureMask,
                                          int code, UINT id) = 0;
    virtual int RecordBackgroundStyle(CZorBaseSlide* page, int code, UINT id) = 0;
    // The colour, font and format schemes of the page's theme.
    virtual int RecordThemeScheme(CZorBaseSlide* page, int code, UINT id) = 0;
    // A slide's, layout's or notes slide's theme override.
    virtual int RecordThemeOverride(CZorBaseSlide* page, int code, UINT id) = 0;
    virtual int RecordHideSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide, int code, UINT id) = 0;
    // One form's text (nothing for a null form).
    virtual int RecordTextProperty(Qel::Shape::Form* target, int code, UINT id) = 0;
    virtual int RecordTransition(CZorActiveSlide* target, int code, UINT id) = 0;
    virtual int RecordSetupRuzu(int code, UINT id) = 0;
    virtual int RecordCustomRuzu(int code, UINT id) = 0;
    virtual int RecordTimeline(CZorActiveSlide* owner, int code, UINT id) = 0;
    // Typing in the edited text: nothing when the editor is not editing and
    // the record's force flag is clear.
    virtual int RecordTextEdit(const ZorTextEditRecord& record) = 0;
    // The text of a form (forced; the site's editor gives the caret).
    virtual int RecordShapeText(Qel::Shape::Form* form, int code, UINT id) = 0;
    // Only while exactly one table is selected.
    virtual int RecordTable(int code, UINT id) = 0;
    virtual int RecordComments(int slideIndex, const std::vector<Qel::Memory::SharePtr<Comment>>& comments,
                               int code, UINT id) = 0;
    virtual int RecordCommentsVisible(int visible, int code, UINT id) = 0;
    // Only when the comment belongs to the current page, a slide.
    virtual int RecordEditComment(const Qel::Memory::SharePtr<Comment>& comment, int code, UINT id) = 0;
    // An edit in the outline view: only while the view's text editing is the
    // outline's; the slides its selection touches (the current one without
    // a selection).
    virtual int RecordOutline(int code, UINT id) = 0;
    // Only while exactly one chart is selected.
    virtual int RecordChartProperty(int code, UINT id) = 0;
    // Ink shapes appended to the current page (only non-empty ones count).
    // The tab stops of the one selected form's text (of a table, its
    // selected cell); nothing for more than one form.
    virtual int RecordTabStop(int code, UINT id) = 0;
    virtual int RecordAddInks(const std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& inks, int code,
                              UINT id) = 0;

protected:
    ~IZorUndoRecorder() = default;
};

class CZorUndoRecorder final : public CQelNotCounted<IZorUndoRecorder>
{
public:
    explicit CZorUndoRecorder(IZorMarkerEdits* marker) : m_marker(marker) {}
    CZorUndoRecorder(const CZorUndoRecorder&) = delete;
    CZorUndoRecorder& operator=(const CZorUndoRecorder&) = delete;
    ~CZorUndoRecorder() = default;

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    int RecordStepLabel(int code, UINT id) override;
    int RecordHyperlink(int code, UINT id) override;
    int RecordDefaultProperty(int code, UINT id) override;
    int RecordHeaderFooter(CZorBaseSlide* owner, int code, UINT id) override;
    int RecordRuzuMasterShapes(CZorBaseSlide* page, int code, UINT id) override;
    int RecordOriginalBackground(CZorBaseSlide* page, int code, UINT id) override;
    int RecordSlideName(CZorBaseSlide* page, int code, UINT id) override;
    int RecordRemoveSlideLayout(const Qel::Memory::SharePtr<CZorSlideLayout>& layout, int code,
                                UINT id) override;
    int RecordSetLayoutSlidePage(const Qel::Memory::SharePtr<CZorSlidePage>& page, int code,
                                 UINT id) override;
    int RecordSlideMasterPreserve(const Qel::Memory::SharePtr<CZorSlideMaster>& master, int code,
                                  UINT id) override;
    int RecordPlaceholderProperty(CZorPlaceholder* placeholder, int stateMask, int captureMask, int code,
                                  UINT id) override;
    int RecordBackgroundStyle(CZorBaseSlide* page, int code, UINT id) override;
    int RecordThemeScheme(CZorBaseSlide* page, int code, UINT id) override;
    int RecordThemeOverride(CZorBaseSlide* page, int code, UINT id) override;
    int RecordHideSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide, int code, UINT id) override;
    int RecordTextProperty(Qel::Shape::Form* target, int code, UINT id) override;
    int RecordTransition(CZorActiveSlide* target, int code, UINT id) override;
    int RecordSetupRuzu(int code, UINT id) override;
    int RecordCustomRuzu(int code, UINT id) override;
    int RecordTimeline(CZorActiveSlide* owner, int code, UINT id) override;
    int RecordTextEdit(const ZorTextEditRecord& record) override;
    int RecordShapeText(Qel::Shape::Form* form, int code, UINT id) override;
    int RecordTable(int code, UINT id) override;
    int RecordComments(int slideIndex, const std::vector<Qel::Memory::SharePtr<Comment>>& comments, int code,
                       UINT id) override;
    int RecordCommentsVisible(int visible, int code, UINT id) override;
    int RecordEditComment(const Qel::Memory::SharePtr<Comment>& comment, int code, UINT id) override;
    int RecordOutline(int code, UINT id) override;
    int RecordChartProperty(int code, UINT id) override;
    int RecordTabStop(int code, UINT id) override;
    int RecordAddInks(const std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& inks, int code,
                      UINT id) override;

    // Inks about to be appended to a slide's ink list (nothing when the
    // presentation does not list the slide).
    int RecordSlideInks(CZorSlidePage* slide,
                        const std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& inks, int code, UINT id);

    // Page structure steps with their fixed codes.
    int RecordInsertSlideMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master, int index);
    int RecordInsertSlideLayout(const Qel::Memory::SharePtr<CZorSlideLayout>& layout,
                                const Qel::Memory::SharePtr<CZorSlideMaster>& master, int index);
    int RecordInsertSlidePage(const Qel::Memory::SharePtr<CZorSlidePage>& page, int index);
    // Nothing when the presentation no longer holds the master or page.
    int RecordRemoveSlideMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master);
    int RecordRemoveSlidePage(const Qel::Memory::SharePtr<CZorSlidePage>& page);
    int RecordSwapSlidePage(int index);
    int RecordSetSlideLayoutType(CZorSlideLayout* target);
    // The page setup parts of the mask (see CZorUndoItemSetupPage).
    int RecordSetupPage(int mask, int code, UINT id);
    int RecordRuzuOnTitleSlide();

    // Replacing the request's old face by its new face throughout the
    // presentation (code 150).
    // The caret record and editing flag are the in-place edit's when the
    // replacement was asked for while a text was edited; its editor is
    // attached to that text again after undo and redo.
    int RecordReplaceFontTypeface(const CQelParameterSet& request,
                                  const ZorCaretRecord& caret = ZorCaretRecord(), int editing = 0);
    // Every match replaced in the text of a form of the edited page (null:
    // the first selected form), or of a form of the page at an index of the
    // view's collection; the connectors attached to it are kept when its
    // text may resize it. Nothing without a selection scan.
    int RecordReplaceAll(Qel::Shape::Form* form, int code, UINT id);
    int RecordReplaceAllInRange(Qel::Shape::Form* form, int pageIndex, int code, UINT id);
    // Word-art edits of the selected forms; the code is the kind.
    int RecordGlyphora(IZorShapeScan* scan, int code);
    // A text change of the scan's forms on the page: the forms' text and
    // placement, the touched forms' geometry and placement (may be null),
    // the owner groups' placement; with the reopen flag Apply reopens the
    // in-place editor on the text with the caret record.
    int RecordTextChange(IZorShapeScan* scan, CZorBaseSlide* page,
                         const std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>* touched,
                         const ZorCaretRecord& caret, int reopen);
    // Typing in a text object: the outline's text (the slides the outline
    // selection touches) when it is outline text, else the form that holds
    // it (a table cell's text: the selected forms). Nothing without a page
    // collection.
    int RecordTextInput(const ZorCaretRecord& caret, CZorTextObject* text, int pageIndex, int viewMode,
                        int code, UINT id);
    // Typing that replaces the selection of the scan's forms; connectors of
    // the page attached to the forms are kept too when the text may resize
    // its shape (a table, or a text that grows its shape or does not wrap).
    int RecordSelectionText(IZorShapeScan* scan, Qel::Shape::Form* textForm, const ZorCaretRecord& caret,
                            int editing, int code, UINT id);

    // A shape-library edit: the result that takes it back and makes it
    // again, and the selection before and after (any may be null; the item
    // takes them over, and they are freed here when no item is made). An
    // empty result is recorded all the same and changes nothing. The page
    // is the one the edit was made on (null: the current page of the
    // current page collection).
    int RecordShapeAction(int kind, UINT id,
                          const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
                          std::unique_ptr<ShapeEditForms> before, std::unique_ptr<ShapeEditForms> after,
                          std::unique_ptr<PointEditRef> pointEdit, CZorBaseSlide* page = nullptr);

    // The manager a recording goes to now (null: none).
    CZorUndoManager* ChooseManager();
    // The values every item keeps.
    int ViewMode();
    int CurrentPageIndex();
    // The page collection the view edits, else the marker's current one.
    IZorDocPages* CurrentPages();

private:
    // The handle of a form of the edited page (empty when it is not there).
    Qel::Memory::SharePtr<Qel::Shape::Form> EditedShare(Qel::Shape::Form* form);
    // Adds a made item to the manager (null item: history cleared, 0).
    template <class Item>
    QelRefHolder<Item> WithEditState(QelRefHolder<Item> item);
    int AddItem(CZorUndoManager* manager, QelRefHolder<IZorUndoItem> item);
    static CQelStringW Description(UINT id);

    IZorMarkerEdits* m_marker; // not owned
};
