// Undo items of objects that are not plain shapes or text: a review
// comment's text, ink strokes kept on a slide, a chart's data (held by its
// plug-in) and word-art shapes. Each Apply exchanges what the item keeps
// with the live state, so undo and redo run the same step; the ink items
// remove and append the strokes instead.
#pragma once

#include "editing/undo/pageundoitems.h"
#include "foundation/memory/shareptr.h"
#include "shape/form/editresults.h"

#include <memory>
#include <vector>

class CZorSlidePage;
class Comment;
class PresentationModel;
struct ShapeEditForms;

// The text of one comment.
class CZorUndoItemEditComment final : public CZorPageUndoItem
{
public:
    // Null without a comment or a page.
    [[nodiscard]] static QelRefHolder<CZorUndoItemEditComment>
    Create(const Qel::Memory::SharePtr<Comment>& comment, CZorBaseSlide* page, int code,
           const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    // A comment being edited in the view stops being edited for the
    // exchange and is edited again afterwards.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemEditComment() = default;
    Qel::Memory::SharePtr<Comment> m_comment;
    CZorBaseSlide* m_page = nullptr;
    CQelStringW m_text;
};

// Pen drawings of a show saved onto a slide's ink (code 166): undo takes
// the last strokes off again, redo appends them with new ids.
class CZorUndoItemSaveInks final : public CZorPageUndoItem
{
public:
    static QelRefHolder<CZorUndoItemSaveInks>
    Create(PresentationModel* presentation, const Qel::Memory::SharePtr<CZorSlidePage>& slide,
           const Qel::Shape::FormHandles& inks, int code = 166,
           const CQelStringW& description = ZorUndoDescription(430));
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemSaveInks() = default;
    PresentationModel* m_presentation = nullptr;
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
    Qel::Shape::FormHandles m_inks;
};

// Ink shapes appended to the forms of the page at the index.
class CZorUndoItemAddInks final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemAddInks> Create(const Qel::Shape::FormHandles& inks,
                                                                  int pageIndex, int viewMode, int code,
                                                                  const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    // 0 when the page at the index is not a slide.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemAddInks() = default;
    Qel::Shape::FormHandles m_inks;
    int m_pageIndex = 0;
};

// A chart's data as its plug-in saves it, kept in memory.
class CZorUndoItemChangeChartProperty final : public CZorPageUndoItem
{
public:
    // Null when the form is not a chart or its plug-in cannot save its data
    // (there would be nothing to go back to).
    [[nodiscard]] static QelRefHolder<CZorUndoItemChangeChartProperty>
    Create(IZorMarker& marker, Qel::Shape::Form* chart, int pageIndex, int viewMode, int code,
           const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    // The chart saves its data and loads the kept data; the item keeps what
    // it saved. 0 when the selection holds no chart or the chart cannot
    // save or load: the chart and the kept data then stay as they were.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemChangeChartProperty();
    ~CZorUndoItemChangeChartProperty() override;
    std::vector<BYTE> m_state;
    std::unique_ptr<ShapeEditForms> m_selection;
    int m_pageIndex = 0;
};

// Word-art edits of the selected forms; the code is the edit's kind (108
// and 109 change geometry and placement, 110 the values).
class CZorUndoItemGlyphora final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemGlyphora> Create(const Qel::Shape::FormHandles& forms,
                                                                   std::unique_ptr<ShapeEditForms> selection,
                                                                   int pageIndex, int viewMode, int code);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;
    // The snapshot parts the kind asks for (the upper word's bit 0 always).
    static Qel::Type::Flag MaskOfKind(int kind);

private:
    CZorUndoItemGlyphora();
    ~CZorUndoItemGlyphora() override;
    Qel::Shape::FormHandles m_forms;
    Qel::Shape::DataList m_data;
    Qel::Shape::DataList m_ownerGroups;
    std::unique_ptr<ShapeEditForms> m_selection;
    int m_pageIndex = 0;
};
