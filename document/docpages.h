// The page collections of a document, as its marker hands them to views and
// commands: the slides, the slide masters with their layouts (each master
// followed by its layouts), the notes slides, the notes masters and the
// handout masters. Each collection keeps a current page and a selection.
//
// The collections list the pages of the document's presentation when they
// are filled; the pages stay owned by the presentation. A caller that
// changes the presentation's lists fills the container again.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

class CZorBaseSlide;
class CZorDocument;

class IZorDocPages
{
public:
    virtual int GetCount() = 0;
    // The page at an index; null outside the collection.
    virtual CZorBaseSlide* GetPageAt(int index) = 0;
    virtual CZorBaseSlide* GetCurrentPage() = 0;
    // -1 when the collection is empty.
    virtual int GetCurrentIndex() = 0;
    // Makes the page at the index current and selects it, alone when replace
    // is set; FALSE outside the collection.
    virtual BOOL SelectPage(int index, BOOL replace) = 0;
    virtual void ClearSelection() = 0;
    // The selected indexes in ascending order.
    virtual std::vector<int> GetSelection() = 0;

protected:
    ~IZorDocPages() = default;
};

class CZorDocPagesContainer
{
public:
    explicit CZorDocPagesContainer(CZorDocument* document);
    ~CZorDocPagesContainer();
    CZorDocPagesContainer(const CZorDocPagesContainer&) = delete;
    CZorDocPagesContainer& operator=(const CZorDocPagesContainer&) = delete;

    void SetDocument(CZorDocument* document) { m_document = document; }
    // Builds the five collections from the document's presentation, in the
    // order slides, notes slides, slide masters with layouts, notes masters,
    // handout masters; each starts with its first page current.
    void Fill();
    // The collection of a kind (ZorPagesKind, 1 to 5); null for another kind.
    IZorDocPages* GetPages(int kind);
    int GetCurrentKind() const { return m_currentKind; }
    void SetCurrentKind(int kind) { m_currentKind = kind; }

private:
    class Pages;

    CZorDocument* m_document;
    std::unique_ptr<Pages> m_pages[5];
    int m_currentKind = 1;
};
