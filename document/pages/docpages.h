// The page collections of a document, through which editors, views,
// commands, undo items and the clipboard reach its pages: one collection per
// kind of page. A collection owns no page: on every call it reads the pages
// from the lists of the document's presentation, so it never goes stale when
// pages come and go. Each keeps the page selection of its kind: the selected
// indexes in the order they were added, and one current index.
//
// The page container holds the five collections of a document; a facade
// wraps the collection of the kind a view edits; the holders tell which
// concrete collection an IZorDocPages is.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"
#include "platform/win/refcounted.h"
#include "shape/core/matrix3.h"

#include <vector>

class CZorBaseSlide;
class CZorDocument;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;
class CZorDocSlidePages;
class CZorDocSlideMasterPages;
class CZorDocNotesSlidePages;
class CZorDocNotesMasterPages;
class CZorDocHandoutMasterPages;

// The kinds of page collections, a number every part of the program names
// collections by; 0 names none.
enum ZorPagesKind : int
{
    kZorPagesSlides = 1,
    kZorPagesSlideMasters = 2, // each slide master followed by its layouts
    kZorPagesNotesSlides = 3,
    kZorPagesNotesMaster = 4,
    kZorPagesHandoutMaster = 5,
};

class IZorDocPagesVisitor
{
public:
    virtual void VisitHandoutMasterPages(CZorDocHandoutMasterPages* pages) = 0;
    virtual void VisitNotesMasterPages(CZorDocNotesMasterPages* pages) = 0;
    virtual void VisitNotesSlidePages(CZorDocNotesSlidePages* pages) = 0;
    virtual void VisitSlideMasterPages(CZorDocSlideMasterPages* pages) = 0;
    virtual void VisitSlidePages(CZorDocSlidePages* pages) = 0;
    virtual ~IZorDocPagesVisitor() = default;
};

class IZorDocPages
{
public:
    virtual int GetKind() = 0;
    // The page size in EMU ({0, 0} without a document): the slide size for
    // slides and masters, the notes size for notes pages and handouts.
    virtual Qel::Shape::SizeF& GetPageSize(Qel::Shape::SizeF& out) = 0;
    virtual int GetCount() = 0;
    // The page at the index (borrowed; the presentation's list keeps it):
    // null for an empty list; an index past the end of a non-empty list
    // throws std::out_of_range "GetAt" (the master collection answers null).
    virtual CZorBaseSlide* GetPageAt(int index) = 0;
    // The first index whose page is this very page; -1 when none.
    virtual int IndexOf(CZorBaseSlide* page) = 0;
    virtual void Accept(IZorDocPagesVisitor& visitor) = 0;
    // The selected indexes in the order they were added.
    virtual std::vector<int32_t> GetSelection() = 0;
    // Adds the index to the selection (once), then makes it current when asked.
    virtual void Select(int index, BOOL makeCurrent) = 0;
    virtual void SelectPage(CZorBaseSlide* page, BOOL makeCurrent) = 0;
    // Empties the selection; the current index stays.
    virtual void ClearSelection() = 0;
    // The current index; after pages were removed from the end it is brought
    // back to the last page.
    virtual int GetCurrentIndex() = 0;
    // The page at the current index; null when there is none (a negative
    // index included).
    virtual CZorBaseSlide* GetCurrentPage() = 0;

protected:
    ~IZorDocPages() = default;
};

// The common part of the five collections: the document and the shared
// selection state.
class CZorDocPages : public IZorDocPages
{
public:
    using CurrentIndex = Qel::Memory::SharePtr<int32_t>;
    using Selection = Qel::Memory::SharePtr<std::vector<int32_t>>;

    int IndexOf(CZorBaseSlide* page) override;
    std::vector<int32_t> GetSelection() override;
    void Select(int index, BOOL makeCurrent) override;
    void SelectPage(CZorBaseSlide* page, BOOL makeCurrent) override;
    void ClearSelection() override;
    int GetCurrentIndex() override;
    CZorBaseSlide* GetCurrentPage() override;

    virtual ~CZorDocPages();
    // The selection becomes exactly {index}, which becomes current.
    virtual void SetSingleSelection(int index);
    // A selected index is taken out when removal is allowed (the current
    // index then moves to the entry selected before it); otherwise the index
    // is added and made current.
    virtual void ToggleSelection(int index, BOOL allowRemoval);
    // The selection becomes every index between the current one and this one;
    // the current index stays.
    virtual void SelectRange(int index);

    CZorDocument* GetDocument() const { return m_document; }

protected:
    // A new current index (0) and empty selection of its own.
    explicit CZorDocPages(CZorDocument* document);
    // Shares another collection's selection state.
    CZorDocPages(CZorDocument* document, const CurrentIndex& current, const Selection& selection);
    // Makes the index current; leaving another page first loads it and tells
    // each of its shapes that it changed.
    void SetCurrent(int index);
    bool IsSelected(int index) const;
    void AddToSelection(int index);

    CZorDocument* const m_document;
    CurrentIndex m_current;
    Selection m_selection;
};

class CZorDocSlidePages final : public CZorDocPages
{
public:
    CZorDocSlidePages(CZorDocument* document, const CurrentIndex& current, const Selection& selection)
        : CZorDocPages(document, current, selection)
    {}
    int GetKind() override { return kZorPagesSlides; }
    Qel::Shape::SizeF& GetPageSize(Qel::Shape::SizeF& out) override;
    int GetCount() override;
    CZorBaseSlide* GetPageAt(int index) override;
    void Accept(IZorDocPagesVisitor& visitor) override { visitor.VisitSlidePages(this); }
};

class CZorDocSlideMasterPages final : public CZorDocPages
{
public:
    explicit CZorDocSlideMasterPages(CZorDocument* document) : CZorDocPages(document) {}
    int GetKind() override { return kZorPagesSlideMasters; }
    Qel::Shape::SizeF& GetPageSize(Qel::Shape::SizeF& out) override;
    // Masters plus all their layouts.
    int GetCount() override;
    // Null for any index the flat order cannot place.
    CZorBaseSlide* GetPageAt(int index) override;
    void Accept(IZorDocPagesVisitor& visitor) override { visitor.VisitSlideMasterPages(this); }
    // Only between pages of the current page's type (masters or layouts).
    void ToggleSelection(int index, BOOL allowRemoval) override;
    void SelectRange(int index) override;

    // The master standing at the flat index (empty on a layout or past the end).
    Qel::Memory::SharePtr<CZorSlideMaster> MasterAt(int index);
    // The layout standing at the flat index (empty on a master or past the end).
    Qel::Memory::SharePtr<CZorSlideLayout> LayoutAt(int index);
};

class CZorDocNotesSlidePages final : public CZorDocPages
{
public:
    CZorDocNotesSlidePages(CZorDocument* document, const CurrentIndex& current, const Selection& selection)
        : CZorDocPages(document, current, selection)
    {}
    int GetKind() override { return kZorPagesNotesSlides; }
    Qel::Shape::SizeF& GetPageSize(Qel::Shape::SizeF& out) override;
    // As many as slides.
    int GetCount() override;
    // The notes slide of the slide at the index; null when it has none.
    CZorBaseSlide* GetPageAt(int index) override;
    void Accept(IZorDocPagesVisitor& visitor) override { visitor.VisitNotesSlidePages(this); }
};

class CZorDocNotesMasterPages final : public CZorDocPages
{
public:
    explicit CZorDocNotesMasterPages(CZorDocument* document) : CZorDocPages(document) {}
    int GetKind() override { return kZorPagesNotesMaster; }
    Qel::Shape::SizeF& GetPageSize(Qel::Shape::SizeF& out) override;
    int GetCount() override;
    CZorBaseSlide* GetPageAt(int index) override;
    void Accept(IZorDocPagesVisitor& visitor) override { visitor.VisitNotesMasterPages(this); }
};

class CZorDocHandoutMasterPages final : public CZorDocPages
{
public:
    explicit CZorDocHandoutMasterPages(CZorDocument* document) : CZorDocPages(document) {}
    int GetKind() override { return kZorPagesHandoutMaster; }
    Qel::Shape::SizeF& GetPageSize(Qel::Shape::SizeF& out) override;
    int GetCount() override;
    CZorBaseSlide* GetPageAt(int index) override;
    void Accept(IZorDocPagesVisitor& visitor) override { visitor.VisitHandoutMasterPages(this); }
};

// The five collections of a document and the kind of the current one. The
// container is owned by the document's marker and not counted.
class CZorDocPagesContainer : public CQelNotCounted<QelNoInterface>
{
public:
    // Filled with the document (which may be null).
    explicit CZorDocPagesContainer(CZorDocument* document);
    virtual ~CZorDocPagesContainer();
    CZorDocPagesContainer(const CZorDocPagesContainer&) = delete;
    CZorDocPagesContainer& operator=(const CZorDocPagesContainer&) = delete;

    // Not a COM object: no interfaces, and the counts always answer 1.
    [[nodiscard]] virtual HRESULT QueryInterface(REFIID iid, void** out);
    virtual int GetCount() const { return static_cast<int>(m_pages.size()); }
    // 1 when the list holds a collection, else 0.
    virtual int GetStartPosition() const { return m_pages.empty() ? 0 : 1; }
    // The collection at the 1-based position, advancing the position (0
    // after the last); any other position gives null and position 0.
    virtual CZorDocPages* GetNext(int& position) const;
    // The first collection of the kind; null for a kind none answers.
    virtual CZorDocPages* GetPages(int kind) const;
    virtual CZorDocPages* GetCurrentPages() const { return GetPages(m_currentKind); }
    virtual void SetCurrentKind(int kind) { m_currentKind = kind; }
    int GetCurrentKind() const { return m_currentKind; }

    // New collections over the document, in the order slides, notes slides,
    // slide masters, notes master, handout master; slides and notes slides
    // share one selection state, every other collection has its own. The
    // current kind stays.
    void Fill(CZorDocument* document);

private:
    std::vector<Qel::Memory::SharePtr<CZorDocPages>> m_pages;
    int m_currentKind = 0;
};

// The collection of the kind a view edits, wrapped for one call: every
// operation goes to the wrapped collection, which must not be null.
class CZorFacadeDocPages final : public IZorDocPages
{
public:
    // The kind of page a view edits (its view kind, 1 to 11) as the marker,
    // the shape handler, the undo items and the clipboard map it...
    CZorFacadeDocPages(int viewKind, const CZorDocPagesContainer& container);
    // ...and as the frame's view commands map it (no collection for 8 to 11).
    enum class ViewCommands
    {
        Map
    };
    CZorFacadeDocPages(ViewCommands, int viewKind, const CZorDocPagesContainer& container);
    explicit CZorFacadeDocPages(IZorDocPages* pages) : m_pages(pages) {}

    // The collection kind the two mappings give a view kind; 0 for none.
    static int KindOfView(int viewKind);
    static int KindOfViewForCommands(int viewKind);

    IZorDocPages* GetWrapped() const { return m_pages; }

    int GetKind() override { return m_pages->GetKind(); }
    Qel::Shape::SizeF& GetPageSize(Qel::Shape::SizeF& out) override { return m_pages->GetPageSize(out); }
    int GetCount() override { return m_pages->GetCount(); }
    CZorBaseSlide* GetPageAt(int index) override { return m_pages->GetPageAt(index); }
    int IndexOf(CZorBaseSlide* page) override { return m_pages->IndexOf(page); }
    void Accept(IZorDocPagesVisitor& visitor) override { m_pages->Accept(visitor); }
    std::vector<int32_t> GetSelection() override { return m_pages->GetSelection(); }
    void Select(int index, BOOL makeCurrent) override { m_pages->Select(index, makeCurrent); }
    void SelectPage(CZorBaseSlide* page, BOOL makeCurrent) override
    {
        m_pages->SelectPage(page, makeCurrent);
    }
    void ClearSelection() override { m_pages->ClearSelection(); }
    int GetCurrentIndex() override { return m_pages->GetCurrentIndex(); }
    CZorBaseSlide* GetCurrentPage() override { return m_pages->GetCurrentPage(); }

private:
    IZorDocPages* m_pages;
};

// A visitor that remembers nothing; the typed holders remember the
// collection of their kind.
class CZorDocPagesHolder : public IZorDocPagesVisitor
{
public:
    void VisitHandoutMasterPages(CZorDocHandoutMasterPages*) override {}
    void VisitNotesMasterPages(CZorDocNotesMasterPages*) override {}
    void VisitNotesSlidePages(CZorDocNotesSlidePages*) override {}
    void VisitSlideMasterPages(CZorDocSlideMasterPages*) override {}
    void VisitSlidePages(CZorDocSlidePages*) override {}
    ~CZorDocPagesHolder() override { m_held = nullptr; }

    CZorDocPages* Get() const { return m_held; }

protected:
    CZorDocPages* m_held = nullptr;
};

class CZorDocSlidePagesHolder final : public CZorDocPagesHolder
{
public:
    void VisitSlidePages(CZorDocSlidePages* pages) override;
    CZorDocSlidePages* GetSlidePages() const;
};

class CZorDocSlideMasterPagesHolder final : public CZorDocPagesHolder
{
public:
    void VisitSlideMasterPages(CZorDocSlideMasterPages* pages) override;
    CZorDocSlideMasterPages* GetMasterPages() const;
};

// The slide collection behind an IZorDocPages (a facade is looked through);
// null for any other collection.
CZorDocSlidePages* AsSlidePages(IZorDocPages* pages);
CZorDocSlideMasterPages* AsSlideMasterPages(IZorDocPages* pages);

// Typed accessors over a facade; empty when it wraps no collection of the
// right kind. SlideAt throws std::out_of_range "GetAt" past the end of a
// non-empty slide list.
Qel::Memory::SharePtr<CZorSlidePage> SlideAt(const CZorFacadeDocPages& facade, int index);
Qel::Memory::SharePtr<CZorSlideMaster> MasterAt(const CZorFacadeDocPages& facade, int index);
Qel::Memory::SharePtr<CZorSlideLayout> LayoutAt(const CZorFacadeDocPages& facade, int index);
