/*
 * Flattens a presentation's lists into five page collections, each with a current page and a
 * selection. Fill collects raw page pointers from the presentation and Set installs them in the
 * fixed slots that GetPages later looks up by kind. The collections are snapshots that own no
 * pages, so Fill must run again after the presentation's lists change, before anyone uses the old
 * pointers.
 */
#include "document/docpages.h"

#include "document/document.h"
#include "document/notesmaster.h"
#include "document/notesslide.h"
#include "document/presentation.h"
#include "document/slidelayout.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"

#include <algorithm>

class CZorDocPagesContainer::Pages final : public IZorDocPages
{
public:
    int GetCount() override { return static_cast<int>(m_pages.size()); }
    CZorBaseSlide* GetPageAt(int index) override
    {
        // The range check also serves GetCurrentPage: after an empty Set, m_current is 0, and 0 <
        // 0 fails, so the result is null.
        return index >= 0 && index < GetCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
    }
    CZorBaseSlide* GetCurrentPage() override { return GetPageAt(m_current); }
    int GetCurrentIndex() override { return m_pages.empty() ? -1 : m_current; }
    BOOL SelectPage(int index, BOOL replace) override
    {
        if (index < 0 || index >= GetCount()) return FALSE;
        if (replace) m_selection.clear();
        // Indexes stay unique and sorted: with {1, 4} selected, adding 2 gives {1, 2, 4}, and
        // adding 4 again changes only the current page.
        if (std::find(m_selection.begin(), m_selection.end(), index) == m_selection.end()) {
            m_selection.push_back(index);
            std::sort(m_selection.begin(), m_selection.end());
        }
        m_current = index;
        return TRUE;
    }
    void ClearSelection() override { m_selection.clear(); }
    std::vector<int> GetSelection() override { return m_selection; }

    void Set(std::vector<CZorBaseSlide*> pages)
    {
        m_pages = std::move(pages);
        m_selection.clear();
        // Old indexes mean nothing in the new list, so both the current page and the selection
        // restart at the first page.
        m_current = 0;
        if (!m_pages.empty()) m_selection.push_back(0);
    }

private:
    std::vector<CZorBaseSlide*> m_pages;
    std::vector<int> m_selection;
    int m_current = 0;
};

CZorDocPagesContainer::CZorDocPagesContainer(CZorDocument* document) : m_document(document)
{
    for (auto& pages : m_pages)
        pages = std::make_unique<Pages>();
}

CZorDocPagesContainer::~CZorDocPagesContainer() = default;

void CZorDocPagesContainer::Fill()
{
    std::vector<CZorBaseSlide*> slides, notes, masters, notesMasters, handoutMasters;
    PresentationModel* presentation = m_document ? m_document->GetPresentation() : nullptr;
    if (presentation) {
        for (const auto& slide : presentation->GetSlides().GetItems()) {
            if (!slide.Get()) continue;
            slides.push_back(slide.Get());
            // Slides without notes add nothing, so a notes index is not a slide index: if only
            // slides 0 and 3 have notes, theirs are 0 and 1.
            if (CZorNotesSlide* page = slide->GetNotesSlide()) notes.push_back(page);
        }
        for (const auto& master : presentation->GetMasters().GetItems()) {
            if (!master.Get()) continue;
            masters.push_back(master.Get());
            // Layouts directly follow their master: a master with two layouts takes indexes 0 to
            // 2, and the next master is 3.
            for (const auto& layout : master->GetLayouts().GetItems())
                if (layout.Get()) masters.push_back(layout.Get());
        }
        for (const auto& master : presentation->GetNotesMasters().GetItems())
            if (master.Get()) notesMasters.push_back(master.Get());
        for (const auto& master : presentation->GetHandoutMasters().GetItems())
            if (master.Get()) handoutMasters.push_back(master.Get());
    }
    m_pages[0]->Set(std::move(slides));
    m_pages[2]->Set(std::move(notes));
    m_pages[1]->Set(std::move(masters));
    m_pages[3]->Set(std::move(notesMasters));
    m_pages[4]->Set(std::move(handoutMasters));
}

IZorDocPages* CZorDocPagesContainer::GetPages(int kind)
{
    // Kinds count from 1 and slots from 0, so kind 3 gives slot 2, the notes slides.
    return kind >= 1 && kind <= 5 ? m_pages[kind - 1].get() : nullptr;
}
