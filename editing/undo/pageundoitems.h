// Undo items of the page lists and of a few settings of one page: slide
// masters, layouts and slides inserted, removed or swapped, a slide hooked
// into its layout, a master's preserve flag, a page's name and its switch
// for showing master shapes. Inserting and removing keep the page alive in
// the item, so that it can be put back; the exchanging items leave in the
// item the value they replaced, so that undo and redo alternate.
//
// ZorPageSelectionFrame and the small helpers beside it serve every item
// that changes pages or page settings.
#pragma once

#include "editing/undo/undoitem.h"
#include "foundation/memory/shareptr.h"

#include <vector>

class CZorBaseSlide;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;
class IZorDocPages;
class IZorTextEditController;
class PresentationModel;

// The page collection of the kind the site's view edits; null without a
// site, a view or such a collection.
IZorDocPages* ZorViewPages(IZorMarker& marker);
// The marker's page state must be gathered again.
void ZorMarkPageStateChanged(IZorMarker& marker);
// The text of an undo description string id of the program's string table
// (empty when it has none).
CQelStringW ZorUndoDescription(UINT id);
// Runs a page's pending load and drops its loader.
void ZorEnsurePageLoaded(CZorBaseSlide* page);
// The same for the page at the index of the view's collection, when it has
// one there.
void ZorLoadViewPageAt(IZorMarker& marker, int index);
// The in-place editing of the outline view, when the site shows the outline
// and edits its text; null otherwise.
IZorTextEditController* ZorOutlineEditing(IZorMarker& marker);

// The frame of an Apply that changes pages: notes and clears the selection
// of the view's collection; Restore selects the recorded pages (the current
// one last) and hands the noted selection back for the next Apply.
class ZorPageSelectionFrame
{
public:
    explicit ZorPageSelectionFrame(IZorMarker& marker);
    void Restore(std::vector<int32_t>& selection, int& current);
    IZorDocPages* GetPages() const { return m_pages; }

private:
    IZorDocPages* m_pages;
    std::vector<int32_t> m_selection;
    int m_current = 0;
};

// What every item here keeps beside its own fields.
class CZorPageUndoItem : public CZorUndoItem
{
public:
    int GetCode() override { return m_code; }
    int GetDescription(WCHAR* buffer, int capacity) override;

protected:
    void SetLabel(int viewMode, int code, const CQelStringW& description)
    {
        m_viewMode = viewMode;
        m_code = code;
        m_description = description;
    }

    int m_viewMode = 0;
    int m_code = 0;
    CQelStringW m_description;
};

class CZorUndoItemInsertSlideMaster final : public CZorPageUndoItem
{
public:
    // Code 76.
    static QelRefHolder<CZorUndoItemInsertSlideMaster>
    Create(const Qel::Memory::SharePtr<CZorSlideMaster>& master, int index, int viewMode);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlideMaster> m_master;
    int m_index = 0;
};

class CZorUndoItemInsertSlideLayout final : public CZorPageUndoItem
{
public:
    // Code 75.
    static QelRefHolder<CZorUndoItemInsertSlideLayout>
    Create(const Qel::Memory::SharePtr<CZorSlideLayout>& layout,
           const Qel::Memory::SharePtr<CZorSlideMaster>& master, int index, int viewMode);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlideLayout> m_layout;
    Qel::Memory::SharePtr<CZorSlideMaster> m_master;
    int m_index = 0;
};

class CZorUndoItemInsertSlidePage final : public CZorPageUndoItem
{
public:
    // Code 74; the slide collection's selection and current index are noted.
    static QelRefHolder<CZorUndoItemInsertSlidePage>
    Create(IZorMarker& marker, const Qel::Memory::SharePtr<CZorSlidePage>& slide, int index, int viewMode);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
    int m_index = 0;
    std::vector<int32_t> m_selection;
    int m_current = 0;
};

class CZorUndoItemRemoveSlideMaster final : public CZorPageUndoItem
{
public:
    // Code 88; null when the presentation does not hold the master.
    static QelRefHolder<CZorUndoItemRemoveSlideMaster>
    Create(IZorMarker& marker, const Qel::Memory::SharePtr<CZorSlideMaster>& master, int viewMode);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlideMaster> m_master;
    int m_index = 0;
};

class CZorUndoItemRemoveSlideLayout final : public CZorPageUndoItem
{
public:
    // The layout's place: the first layout of the master with the same type
    // and name, else the first of the same type, else 0; -1 when the layout
    // belongs to another master.
    static QelRefHolder<CZorUndoItemRemoveSlideLayout>
    Create(const Qel::Memory::SharePtr<CZorSlideLayout>& layout,
           const Qel::Memory::SharePtr<CZorSlideMaster>& master, int viewMode, int code,
           const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlideLayout> m_layout;
    Qel::Memory::SharePtr<CZorSlideMaster> m_master;
    int m_index = -1;
};

class CZorUndoItemRemoveSlidePage final : public CZorPageUndoItem
{
public:
    // Code 100; null when the presentation does not hold the slide.
    static QelRefHolder<CZorUndoItemRemoveSlidePage>
    Create(IZorMarker& marker, const Qel::Memory::SharePtr<CZorSlidePage>& slide, int viewMode);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
    int m_index = 0;
};

class CZorUndoItemSwapSlidePage final : public CZorPageUndoItem
{
public:
    // Code 141; keeps the slide standing at the index now, which each Apply
    // exchanges with the one standing there then.
    [[nodiscard]] static QelRefHolder<CZorUndoItemSwapSlidePage> Create(IZorMarker& marker, int index,
                                                                        int viewMode);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
    int m_index = 0;
    std::vector<int32_t> m_selection;
    int m_current = 0;
};

class CZorUndoItemSetLayoutSlidePage final : public CZorPageUndoItem
{
public:
    static QelRefHolder<CZorUndoItemSetLayoutSlidePage>
    Create(IZorMarker& marker, const Qel::Memory::SharePtr<CZorSlidePage>& slide, int viewMode, int code,
           const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
    std::vector<int32_t> m_selection;
    int m_current = 0;
};

class CZorUndoItemSlideMasterPreserve final : public CZorPageUndoItem
{
public:
    // Null without a master.
    static QelRefHolder<CZorUndoItemSlideMasterPreserve>
    Create(const Qel::Memory::SharePtr<CZorSlideMaster>& master, int viewMode, int code,
           const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlideMaster> m_master;
    int m_preserve = 0;
};

class CZorUndoItemChangeSlideName final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemChangeSlideName>
    Create(CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorBaseSlide* m_page = nullptr;
    CQelStringW m_name;
};

class CZorUndoItemRuzuMasterShapes final : public CZorPageUndoItem
{
public:
    // Masters (slide, notes, handout) record no page.
    static QelRefHolder<CZorUndoItemRuzuMasterShapes>
    Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorBaseSlide* m_page = nullptr;
    int m_flag = 0;
    std::vector<int32_t> m_selection;
    int m_current = 0;
};
