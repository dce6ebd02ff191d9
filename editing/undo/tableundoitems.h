// Undo items of table edits and of a slide's comments. The table item keeps
// snapshots of the selected table and of the groups above it and exchanges
// them with the live forms; the comments item exchanges a slide's list of
// comments; the visible-comments item switches the comments of the view on
// and off.
#pragma once

#include "editing/undo/pageundoitems.h"
#include "shape/form/formdata.h"

#include <memory>
#include <vector>

class Comment;
struct ShapeEditForms;

class CZorUndoItemTable final : public CZorPageUndoItem
{
public:
    // Null unless exactly one table is selected. The item takes the
    // selection snapshot.
    [[nodiscard]] static QelRefHolder<CZorUndoItemTable> Create(IZorMarker& marker, int code,
                                                                const CQelStringW& description,
                                                                std::unique_ptr<ShapeEditForms> selection);
    void OnRecorded(IZorMarker* marker) override;
    // The same exchange in both directions.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemTable();
    ~CZorUndoItemTable() override;

    std::vector<Qel::Shape::DataPtr> m_forms;
    std::vector<Qel::Shape::DataPtr> m_ownerGroups;
    std::unique_ptr<ShapeEditForms> m_selection;
    int m_pageIndex = 0;
};

class CZorUndoItemComments final : public CZorPageUndoItem
{
public:
    // Keeps a copy of the comments of the slide at the index.
    static QelRefHolder<CZorUndoItemComments>
    Create(int slideIndex, const std::vector<Qel::Memory::SharePtr<Comment>>& comments, int viewMode,
           int code, const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    // 0 when the presentation has no slide at the index.
    int Apply(IZorMarker* marker, int undo) override;

private:
    int m_slideIndex = 0;
    std::vector<Qel::Memory::SharePtr<Comment>> m_comments;
};

class CZorUndoItemVisibleComments final : public CZorPageUndoItem
{
public:
    // The visibility the next Apply sets.
    [[nodiscard]] static QelRefHolder<CZorUndoItemVisibleComments> Create(int visible, int code,
                                                                          const CQelStringW& description);
    // 0 when the view has no comment editor.
    int Apply(IZorMarker* marker, int undo) override;

private:
    int m_visible = 0;
};
