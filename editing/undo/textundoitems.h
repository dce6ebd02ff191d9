// Undo items of text edits. They undo by snapshot: at record time the item
// keeps a copy of everything the edit may change (the edited forms' text
// and placement, the placement and geometry of the forms the edit moved
// along, the placement of the groups above the edited forms) and each Apply
// exchanges the copies with the live state, so undo and redo run the same
// exchange. The faces of the text font manager's face-name table are kept
// too, as replacing a typeface renames them in place.
//
// CZorTextUndoItem is a text operation of the marker (formatting a
// selection, for one); CZorUndoItemInputText is typing that replaces a
// selection; CZorUndoItemTextProperty is one form's text;
// CZorUndoItemReplaceFontTypeface replaces one face by another throughout
// the presentation.
#pragma once

#include "editing/undo/pageundoitems.h"
#include "foundation/memory/shareptr.h"
#include "shape/form/editresults.h"

#include "text/fonts/facenametable.h"
#include "text/model/textdocument.h"

#include <memory>
#include <utility>
#include <vector>

class CQelParameterSet;
class CZorBaseSlide;
class CZorTextEditor;
class CZorTextObject;
class IZorTextStyles;
class PresentationModel;
struct ShapeEditForms;

namespace Qel::Shape {
class ContentsSite;
struct OptRectF;
} // namespace Qel::Shape
namespace Qel::Shape::Table {
class Table;
}

// The input state of the in-place text editor (its editing record), as a
// typing step keeps it.
struct ZorEditorInputState
{
    DWORD words[7] = {};
};

// The caret record of an editor: the anchor of its selection in words 0 and
// 1 and the caret in words 2 and 3 (body, offset); value is 0.
ZorCaretRecord ZorCaretOfEditor(CZorTextEditor& editor);

// The faces of every face set of the process's face-name table. Sets are
// only ever appended, so exchanging the faces of the sets both sides hold
// brings the table back; sets added since are left as they are.
class ZorFaceTableCopy
{
public:
    void Capture();
    void Exchange();
    bool IsEmpty() const { return m_lists.empty(); }

private:
    std::vector<std::pair<FaceTableKey, std::vector<FaceMap>>> m_lists;
};

// What the text items share: the snapshots and the editor state to bring
// back.
class CZorTextSnapshotItem : public CZorPageUndoItem
{
public:
    // The scan's forms (a group's members in its place) take a snapshot of
    // their text and placement; the touched forms of their geometry and
    // placement; the groups above the forms of their placement. With the
    // reopen flag and a table as first form, the table's selected cell is
    // noted so that Apply edits it again.
    void Init(CZorBaseSlide* page, const Qel::Shape::FormHandles& forms,
              const Qel::Shape::FormHandles& touched, std::unique_ptr<ShapeEditForms> selection,
              const ZorCaretRecord& caret, int reopen, int pageIndex, int viewMode);
    // Typing that replaced a selection keeps the editor's input state, which
    // Apply gives the editor back when it edits the text again.
    void KeepInputState(const CZorTextEditor& editor);
    const std::shared_ptr<const ZorEditorInputState>& GetInputState() const { return m_inputState; }
    void OnRecorded(IZorMarker* marker) override;
    // 0 only without a page (nothing changed). The exchange done, the item
    // answers 1 whatever editor the view has to reopen.
    int Apply(IZorMarker* marker, int undo) override;

    CZorBaseSlide* GetPage() const { return m_page; }
    int GetSnapshotCount() const { return int(m_text.size()); }

protected:
    CZorTextSnapshotItem();
    ~CZorTextSnapshotItem() override;

    // Plain snapshots of the forms themselves (typing, replacing) rather
    // than of each group member.
    bool m_plainForms = false;

    // Exchanges the text snapshots, then the touched forms' and the owner
    // groups'.
    void SwapSnapshots();
    // The placeholders whose text the step left empty show their prompt,
    // but for a text being edited again.
    void ShowPromptsOfEmptyTexts(IZorMarker& marker);
    // The recorded table cell selected again (when the text is a cell's)
    // and the text the step edits; null when there is none.
    Qel::Shape::ContentsSite* EditedText();
    // The view mode, the site's selection cleared (its listener told with
    // notify), the page selected and the views told the update value; then
    // the snapshots exchanged.
    void ExchangeAfterTellingViews(IZorMarker& marker, bool notify, int update);

    CZorBaseSlide* m_page = nullptr;
    Qel::Shape::DataList m_text;
    Qel::Shape::DataList m_touched;
    Qel::Shape::DataList m_ownerGroups;
    Qel::Shape::FormHandles m_forms; // keeps the snapshotted forms alive
    Qel::Memory::SharePtr<Qel::Shape::Form> m_textForm;
    Qel::Shape::Table::Table* m_table = nullptr;
    int m_row = 0;
    int m_column = 0;
    std::unique_ptr<ShapeEditForms> m_selection;
    ZorFaceTableCopy m_faces;
    ZorCaretRecord m_caret;
    int m_reopen = 0;
    int m_pageIndex = 0;
    std::shared_ptr<const ZorEditorInputState> m_inputState;

private:
    void Reopen(IZorMarker& marker);
};

// A text operation of the marker: code 134.
class CZorTextUndoItem final : public CZorTextSnapshotItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorTextUndoItem> Create();

private:
    CZorTextUndoItem();
};

// Typing, with the caller's code: into a selection of the view (the
// selection comes back with the text) or, in the outline view, into the
// text of a slide's form (the outline's entry takes that text again).
class CZorUndoItemInputText final : public CZorTextSnapshotItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemInputText> Create(int code, const CQelStringW& description);
    // The typing went into the text of the form in the outline view.
    void UseTextObjectRoute() { m_textObjectRoute = true; }
    bool IsTextObjectRoute() const { return m_textObjectRoute; }
    // The exchange done, 1 whatever editor the view has. The caret goes to
    // the recorded place; on undo the range from the anchor is selected too
    // when anchor and caret stand at different offsets.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemInputText() = default;
    // The outline view's entry of the placeholder takes its text again.
    void RebuildOutlineEntry(IZorMarker& marker);

    bool m_textObjectRoute = false;
};

// Every match of a search replaced in one form's text, with the caller's
// code; the view's editor is not reopened.
class CZorUndoItemTextReplaceAll final : public CZorTextSnapshotItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemTextReplaceAll> Create(int code,
                                                                         const CQelStringW& description);
    // The views are told before the exchange; the selection comes back
    // after it, the outline views are told and every page's picture is made
    // again. 0 only without a page.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemTextReplaceAll() = default;
};

// The tab stops of one form's text (a table's selected cell): the 20-entry
// array and the count, exchanged as a whole.
class CZorUndoItemTabStop final : public CZorPageUndoItem
{
public:
    // Null unless the form has a text document.
    [[nodiscard]] static QelRefHolder<CZorUndoItemTabStop>
    Create(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, std::unique_ptr<ShapeEditForms> selection,
           int pageIndex, int viewMode, int code, const CQelStringW& description);
    // 0 when the view has no text editor or the text can no longer be
    // found (nothing changed). A kept count above 20 is not written back.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemTabStop();
    ~CZorUndoItemTabStop() override;
    CZorTextDocument* FindDocument();

    Qel::Memory::SharePtr<Qel::Shape::Form> m_form;
    std::unique_ptr<ShapeEditForms> m_selection;
    int m_cellIndex = 0;
    bool m_table = false;
    int m_row = 0;
    int m_column = 0;
    std::vector<ZorTabStop> m_stops;
    WORD m_count = 0;
    int m_pageIndex = 0;
};

// A text change made while an action preview runs (into the preview
// history). A previewed format of a master's title or body placeholder, or
// of a layout's placeholder, goes into the list style that placeholder
// draws with: the item keeps a copy of that style (the master's title or
// body style, the placeholder's own list style on a layout), puts it back
// once and gives it up. Any other text (the form's, or a table's selected
// cell's) is kept as a copy and exchanged with the live one. It keeps no
// page index.
class CZorUndoItemTextPreview final : public CZorPageUndoItem
{
public:
    // Null unless the form has a text.
    [[nodiscard]] static QelRefHolder<CZorUndoItemTextPreview>
    Create(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    // 0 when the text cannot be found, the view has no text editing, or the
    // kept list style was given back already.
    int Apply(IZorMarker* marker, int undo) override;

    // Which list style the item keeps.
    enum class KeptStyle
    {
        None,
        MasterTitle,   // the slide master's title style
        MasterBody,    // the slide or notes master's body style
        PlaceholderOwn // the list style of the layout placeholder's text body
    };
    KeptStyle GetKeptStyle() const { return m_kept; }

private:
    CZorUndoItemTextPreview();
    ~CZorUndoItemTextPreview() override;
    void PutStyleBack();

    CZorBaseSlide* m_page = nullptr;
    Qel::Memory::SharePtr<Qel::Shape::Form> m_form;
    int m_cellIndex = 0;
    std::unique_ptr<CZorTextObject> m_copy;
    KeptStyle m_kept = KeptStyle::None;
    // The kept style (null for a layout placeholder that had none).
    std::unique_ptr<IZorTextStyles> m_style;
};

// An edit in the outline view: the texts of the slides its selection
// touches and the face sets, with the page selection of the view.
class CZorUndoItemOutlineData final : public CZorPageUndoItem
{
public:
    // The texts of the forms on the slides first to last of the
    // presentation; selected: the outline editor's selection covered those
    // entries (the step selects them again while the editor is active).
    [[nodiscard]] static QelRefHolder<CZorUndoItemOutlineData>
    Create(PresentationModel& presentation, int firstSlide, int lastSlide, bool selected,
           std::vector<int32_t> selectedPages, int pageIndex, int viewMode, int code,
           const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemOutlineData();
    ~CZorUndoItemOutlineData() override;

    std::vector<CZorBaseSlide*> m_slides;
    Qel::Shape::FormHandles m_forms;
    Qel::Shape::DataList m_texts;
    ZorFaceTableCopy m_faces;
    std::vector<int32_t> m_selectedPages;
    int m_pageIndex = 0;
    // The outline editor's selection (first and last entry); -1 for none.
    int m_firstEntry = -1;
    int m_lastEntry = -1;
};

// One form's text and placement.
class CZorUndoItemTextProperty final : public CZorPageUndoItem
{
public:
    // The item keeps the form alive through the handle when it has one.
    static QelRefHolder<CZorUndoItemTextProperty>
    Create(Qel::Shape::Form* form, const Qel::Memory::SharePtr<Qel::Shape::Form>& handle, int pageIndex,
           int viewMode, int code, const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemTextProperty() = default;
    Qel::Memory::SharePtr<Qel::Shape::Form> m_form;
    Qel::Shape::DataList m_data;
    int m_pageIndex = 0;
};

// One face replaced by another in every master's and layout's text and in
// the face-name table (code 150). Undo puts the old face back, redo the new
// one.
class CZorUndoItemReplaceFontTypeface final : public CZorPageUndoItem
{
public:
    // The request names the old face and the new one (ZorReplaceFontKey).
    // With the editing flag, the edited text's form and the caret record:
    // Apply attaches the editor to that text again.
    [[nodiscard]] static QelRefHolder<CZorUndoItemReplaceFontTypeface>
    Create(PresentationModel* presentation, const CQelParameterSet& request,
           std::unique_ptr<ShapeEditForms> selection, int pageIndex, int viewMode,
           const Qel::Memory::SharePtr<Qel::Shape::Form>& edited = {}, const ZorCaretRecord& caret = {},
           int editing = 0);
    int Apply(IZorMarker* marker, int undo) override;

private:
    void ReopenEdit(IZorMarker& marker);
    CZorUndoItemReplaceFontTypeface();
    ~CZorUndoItemReplaceFontTypeface() override;
    CQelStringW m_oldFace;
    CQelStringW m_newFace;
    ZorFaceTableCopy m_faces;
    // The texts of every page's forms: the replacement lays them out again
    // with new face sets and writes them afresh.
    Qel::Shape::DataList m_texts;
    Qel::Shape::FormHandles m_forms;
    std::unique_ptr<ShapeEditForms> m_selection;
    int m_pageIndex = 0;
    Qel::Memory::SharePtr<Qel::Shape::Form> m_edited;
    ZorCaretRecord m_caret;
    int m_editing = 0;
};
