/*
 * Runs the tab, key, OK and Cancel logic of a paged dialog over one shared parameter set. Begin
 * stores the set and sends the start page through SelectPage, which applies the page being left
 * before it creates or loads the next, so the next page sees those edits. Ok therefore applies
 * just the current page before the sheet's own exchange.
 */
#include "print/dialog/propertysheet.h"

#include "platform/base/convert.h"

#include <sys/stat.h>

CZorPropertyPage::CZorPropertyPage(const CQelStringW& title, const CQelStringW& helpPath)
    : m_title(title), m_helpPath(helpPath)
{}

void CZorPropertySheet::AddPage(CZorPropertyPage* page)
{
    if (!page) return;
    page->m_sheet = this;
    m_pages.push_back(page);
}

void CZorPropertySheet::Begin(CQelParameterSet& set)
{
    m_set = set;
    if (m_set && m_set->HasItem(2)) m_current = int(ParamGetInt(m_set, 2));
    m_running = true;
    const int start = m_current;
    // The start page is selected as a tab change from nowhere.
    m_current = -1;
    // SelectPage before Begin stores its index unchecked, so a start index outside the list is
    // caught here and falls back to the first page.
    if (!SelectPage(start) && !m_pages.empty()) {
        m_current = -1;
        SelectPage(0);
    }
}

bool CZorPropertySheet::SelectPage(int index)
{
    if (!m_running) {
        m_current = index;
        return true;
    }
    if (index < 0 || size_t(index) >= m_pages.size()) return false;
    // An index of -1 turns into a huge size_t and gives null here, so the first selection has no
    // page to apply.
    CZorPropertyPage* current = GetCurrentPage();
    CZorPropertyPage* next = m_pages[size_t(index)];
    if (current && current != next && current->m_created && current->m_shown) {
        if (!current->Apply(m_set)) return false;
        current->m_shown = false;
    }
    const int previous = m_current;
    m_current = index;
    if (!next->m_created) {
        if (!next->Create(m_set)) {
            // The old page was already applied and marked hidden, so both index and mark go back.
            m_current = previous;
            if (current) current->m_shown = true;
            return false;
        }
        next->m_created = true;
        next->m_shown = true;
        return true;
    }
    if (!next->m_shown) {
        next->m_shown = true;
        next->Load(m_set);
    }
    return true;
}

bool CZorPropertySheet::HandleKey(unsigned key, bool ctrl, bool shift)
{
    if (!ctrl) return false;
    const int count = int(m_pages.size());
    if (key == kSheetKeyTab) {
        // With three pages, going back from 0 gives (0 + 2) % 3 = 2. Adding count keeps the
        // remainder from going negative.
        if (count > 0) SelectPage(shift ? (m_current + count - 1) % count : (m_current + 1) % count);
        return true;
    }
    if (!shift && key >= kSheetKeyDigit1 && key < kSheetKeyDigit1 + 9) {
        const int index = int(key - kSheetKeyDigit1);
        // Ctrl+3 gives index 2. A digit beyond the last page is still consumed.
        if (index < count) SelectPage(index);
        return true;
    }
    return false;
}

PropertySheetResult CZorPropertySheet::Ok()
{
    CZorPropertyPage* page = GetCurrentPage();
    if (page && page->m_created && !page->Apply(m_set)) return kSheetRunning;
    if (!Exchange(m_set)) return kSheetRunning;
    m_running = false;
    return kSheetOk;
}

PropertySheetResult CZorPropertySheet::Cancel()
{
    // Pages whose tab was never opened are not asked.
    for (CZorPropertyPage* page : m_pages)
        if (page->m_created && !page->CanCancel()) return kSheetRunning;
    m_running = false;
    return kSheetCancel;
}

CQelStringW CZorPropertySheet::GetHelpPath() const
{
    if (!m_helpPath.IsEmpty()) return m_helpPath;
    CZorPropertyPage* page = GetCurrentPage();
    return page ? page->GetHelpPath() : CQelStringW();
}

bool CZorPropertySheet::HasHelpButton(const CQelStringW& helpBase) const
{
    if (GetHelpPath().IsEmpty() || helpBase.IsEmpty()) return false;
    struct stat st
    {};
    return stat(QelUtf16ToUtf8(std::u16string(helpBase.GetString())).c_str(), &st) == 0;
}
