// The entries of a document's outline: one entry per title or body
// placeholder text of every slide, in slide order. The entry list builds
// the outline text its editor edits, keeps the slide texts in step with the
// entries the editor changes, and records the slides a command touches as
// one undo step. Promoting a body paragraph of level 0 makes it the title of
// a new slide behind its own (the paragraphs under it become that slide's
// body); demoting a title joins its slide to the slide before.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "text/edit/outlineview.h"
#include "text/edit/texteditor.h"

#include <memory>
#include <vector>

class CZorMarker;
class CZorUndoManager;
class CZorTextObject;

namespace Qel::Shape {
class Form;
}

class CZorOutlineEntries final : public IZorOutlineEntryList, public IZorOutlineEditorListener
{
public:
    explicit CZorOutlineEntries(CZorMarker& marker);
    ~CZorOutlineEntries() override;

    // A new outline text of the document's slides (null without slides);
    // the list keeps a pointer to it.
    [[nodiscard]] std::unique_ptr<CZorTextObject> BuildOutline();
    // The form whose text a body shows; null past the last.
    Qel::Shape::Form* FormOfBody(int body) const;

    // Commands of the outline editor, each one undo step over the slides
    // of the entries the selection touches: typing at the caret and a
    // format set (a paragraph set's level actions promote and demote).
    int TypeText(CZorTextOutlineEditor& editor, const CQelStringW& text);
    int ApplyFormat(CZorTextOutlineEditor& editor, const CQelParameterSet& set);

    // IZorOutlineEntryList.
    bool HasEntries(const CZorTextObject& outline) override;
    int CurrentEntry() override { return m_current; }
    void SetCurrentEntry(int body) { m_current = body; }
    CZorTextObject* SlideText(int body) override;
    void RefreshSlide(int body) override;
    // Title entries start a slide.
    bool SlideTest(int body) override;
    void BeginChange() override;
    void TouchSlides(const std::vector<int>& slides) override;
    void EndChange() override;
    int SplitEntry(int body, int paragraph) override;
    int JoinTarget(int body) override;
    void RemoveEntry(int body) override;
    void NotifyParent(UINT, WPARAM, LPARAM) override {}
    // A title entry's kind is its placeholder's (0 title, 2 centred title);
    // the first entry of a slide without a title is -1, the others 1.
    int EntryKind(int body) override;
    WORD EntrySlide(int body) override;
    // Every slide's title has the outline's slide symbol, selected or not.
    Qel::Gdiplus::Image* SlideSymbol(WORD slide, bool selected) override;
    // The presentation's first slide number.
    int NumberingBase() override;

    // IZorOutlineEditorListener: the entry's slide text takes the body.
    void EntryChanged(IZorOutlineEntry* entry, int wholeBody) override;

private:
    struct Entry;
    // Records the slides of the selection's entries as one step.
    void RecordSlidesOf(CZorTextOutlineEditor& editor);
    // Records a form's text for the step of the running change.
    void RecordForm(Qel::Shape::Form* form);
    // A new entry for a placeholder of a slide, in the outline at the body.
    int InsertEntry(int body, int slide, bool title, const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    int NextEntryId() const;

    CZorMarker& m_marker;
    CZorTextObject* m_outline = nullptr;
    // The slide symbol, read when it is first asked for.
    std::unique_ptr<Qel::Gdiplus::Image> m_symbol;
    bool m_symbolRead = false;
    std::vector<std::shared_ptr<Entry>> m_entries;
    int m_current = 0;
    int m_changes = 0;
    // The step a change records into, and the entry the last join chose.
    CZorUndoManager* m_changeManager = nullptr;
    int m_joinTarget = -1;
};
