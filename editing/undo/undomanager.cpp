#include "editing/undo/undomanager.h"

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "editing/undo/undoitem.h"
#include "formats/engine/optionkeys.h"
#include "formats/engine/zorengine.h"
#include "platform/base/error.h"
#include "platform/base/qelassert.h"

#include <new>

namespace {

// The step limit shared by every manager: 0 not read yet, -1 none.
int g_undoStepLimit = 0;

constexpr int kUndoMergeCode = 0x73707363; // 'csps'

int ReadUndoStepLimit()
{
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    LONG value = -1;
    if (!global || !global->GetOption(kOptionGroupEdit, ZorEditOption::UndoCount, &value)) value = -1;
    // Above 256 taken as unsigned (every negative value too): no limit.
    return static_cast<ULONG>(value) > 256 ? -1 : int(value);
}

} // namespace

CZorUndoManager::~CZorUndoManager()
{
    Clear(-1);
}

IZorDocument* CZorUndoManager::GetOwnerInterface()
{
    if (!m_document) return nullptr;
    void* face = nullptr;
    if (m_document->QueryInterface(IID_IZorDocument, &face) != S_OK || !face) return nullptr;
    auto* document = static_cast<IZorDocument*>(face);
    document->Release(); // handed out uncounted, like the document pointer
    return document;
}

void CZorUndoManager::AdjustCounter(int flag)
{
    m_counter += flag ? 1 : -1;
}

int CZorUndoManager::EnterNested()
{
    return ++m_pending;
}

int CZorUndoManager::LeaveNested()
{
    // Every LeaveNested matches an EnterNested.
    QEL_ASSERT(m_pending > 0 || m_depth > 0);
    if (m_pending > 0)
        --m_pending;
    else
        --m_depth;
    return m_depth + m_pending;
}

void CZorUndoManager::AdjustBatch(int flag)
{
    m_batch += flag ? 1 : -1;
}

int CZorUndoManager::GetLinkAt(int index) const
{
    return index >= 0 && index < int(m_elements.size()) ? m_elements[size_t(index)].link : -1;
}

IZorUndoItem* CZorUndoManager::GetItemAt(int index) const
{
    return index >= 0 && index < int(m_elements.size()) ? m_elements[size_t(index)].item : nullptr;
}

int CZorUndoManager::PreviousStepStart(int from) const
{
    for (int i = from; i >= 0; --i)
        if (i < int(m_elements.size()) && m_elements[size_t(i)].link == 0) return i;
    return -1;
}

void CZorUndoManager::RemoveRange(int from, int to)
{
    if (from < 0) from = 0;
    if (to > int(m_elements.size())) to = int(m_elements.size());
    if (from >= to) return;
    // Take the items out first: an item's destructor may reach the manager.
    std::vector<IZorUndoItem*> released;
    released.reserve(size_t(to - from));
    for (int i = from; i < to; ++i)
        released.push_back(m_elements[size_t(i)].item);
    m_elements.erase(m_elements.begin() + from, m_elements.begin() + to);
    // Newest first: a later item may hold a page that lives on a page an
    // earlier one holds (a slide on the layout of a master inserted before
    // it), and must let it go while that page still exists.
    for (auto it = released.rbegin(); it != released.rend(); ++it)
        if (*it) (*it)->Release();
}

bool CZorUndoManager::StoreAt(const Element& element)
{
    try {
        if (m_position < int(m_elements.size()))
            m_elements[size_t(m_position)] = element;
        else
            m_elements.push_back(element);
        return true;
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return false;
    }
}

void CZorUndoManager::CheckPositions() const
{
    // Done steps below the position, undone ones up to the top; elements
    // above the top wait to be released.
    QEL_ASSERT(m_position >= 0 && m_position <= m_top && m_top <= int(m_elements.size()));
}

void CZorUndoManager::EnforceLimit()
{
    if (g_undoStepLimit == 0) g_undoStepLimit = ReadUndoStepLimit();
    if (g_undoStepLimit < 0) return;
    if (m_position < m_top) return;
    if (CountUndoGroups() >= g_undoStepLimit) Clear(1);
}

int CZorUndoManager::Add(QelRefHolder<IZorUndoItem> item, IZorMarker* marker)
{
    if (!item) return 0;
    // A new step ends the offer of the last paste's options.
    if (IZorEngine* engine = GetZorEngine()) engine->DropSmartTag();
    int result = 1;
    // While recording is suspended the item is dropped (with its holder).
    if (m_counter <= 0) {
        if (marker) {
            marker->SetModified(1);
            item->OnRecorded(marker);
        }
        // The stored item that may absorb the newcomer.
        int candidate = -1;
        if (m_position > 0 && m_top > 0 && m_position <= m_top) {
            if (item->GetCode() == kUndoMergeCode) {
                for (int i = m_position - 1; i >= 0; --i)
                    if (m_elements[size_t(i)].link == m_depth) {
                        candidate = i;
                        break;
                    }
            } else {
                candidate = m_position - 1;
            }
        }
        int merged = 0;
        if (candidate >= 0 && m_elements[size_t(candidate)].link == m_depth &&
            m_elements[size_t(candidate)].item)
            merged = m_elements[size_t(candidate)].item->Merge(GetOwnerInterface(), item.get());
        // A new edit cuts the redo range off.
        RemoveRange(m_position, int(m_elements.size()));
        m_top = m_position;
        // An absorbed item is dropped with its holder.
        if (!merged) {
            EnforceLimit();
            if (g_undoStepLimit == 0) return 1;
            const Element element{item.get(), m_depth};
            if (!StoreAt(element)) {
                Clear(-1);
                if (!StoreAt(element)) return 0;
            }
            // The history keeps the item's reference from here on.
            static_cast<void>(item.release());
            ++m_position;
            m_top = m_position;
        }
    }
    if (m_pending != 0) {
        m_depth += m_pending;
        m_pending = 0;
    }
    CheckPositions();
    return result;
}

int CZorUndoManager::AddSeparator()
{
    QelRefHolder<IZorUndoItem> item;
    try {
        item = CZorUndoItemNull::Create();
    } catch (const std::bad_alloc&) {
        Clear(-1);
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return 0;
    }
    return Add(std::move(item), nullptr);
}

int CZorUndoManager::Undo(IZorMarker* marker, int n)
{
    int target = m_position;
    for (int i = 0; i < n; ++i) {
        const int start = PreviousStepStart(target - 1);
        if (start < 0) break;
        target = start;
    }
    AdjustCounter(1);
    m_state = 1;
    int result = 1;
    {
        // The items' text relayouts run once per page when the step ends.
        TextLayoutHold hold;
        while (target < m_position) {
            if (!(m_position > 0 && m_top > 0 && m_position <= m_top)) break;
            --m_position;
            IZorUndoItem* item = m_elements[size_t(m_position)].item;
            if (!item || !item->Undo(marker)) {
                Clear(-1);
                result = 0;
                break;
            }
        }
    }
    m_state = 0;
    AdjustCounter(0);
    CheckPositions();
    return result;
}

int CZorUndoManager::Redo(IZorMarker* marker, int n)
{
    int target = m_position;
    if (n > 0) {
        int i = target + 1;
        while (n > 0) {
            while (i < m_top && m_elements[size_t(i)].link != 0)
                ++i;
            if (i >= m_top) {
                target = m_top;
                break;
            }
            target = i;
            --n;
            ++i;
        }
    }
    AdjustCounter(1);
    m_state = 2;
    int result = 0;
    {
        TextLayoutHold hold;
        while (m_position < target) {
            IZorUndoItem* item = m_elements[size_t(m_position)].item;
            result = item ? item->Redo(marker) : 0;
            if (!result) break;
            ++m_position;
        }
    }
    m_state = 0;
    AdjustCounter(0);
    CheckPositions();
    return result;
}

void CZorUndoManager::Clear(int n)
{
    if (n == -1) {
        RemoveRange(0, int(m_elements.size()));
        m_elements.shrink_to_fit();
        m_position = m_top = 0;
        return;
    }
    if (n <= 0) return;
    int count = m_top;
    int passed = 0;
    for (int i = 1; i < m_top; ++i)
        if (m_elements[size_t(i)].link == 0 && ++passed == n) {
            count = i;
            break;
        }
    RemoveRange(0, count);
    m_position -= count;
    m_top -= count;
    if (m_position < 0) m_position = 0;
    if (m_top < 0) m_top = 0;
    CheckPositions();
}

int CZorUndoManager::DropLast(int n)
{
    int target = m_position;
    for (int i = 0; i < n; ++i) {
        const int start = PreviousStepStart(target - 1);
        if (start < 0) break;
        target = start;
    }
    if (target < m_position) {
        // Only the dropped elements go; redo elements above them stay in the
        // array (released when the history is next cut or cleared).
        RemoveRange(target, m_position);
        m_position = target;
    }
    m_top = m_position;
    CheckPositions();
    return 1;
}

int CZorUndoManager::JoinLast(int n)
{
    if (n <= 0 || m_batch > 0) return 1;
    int end = m_position;
    for (int i = 0; i < n; ++i) {
        const int start = PreviousStepStart(end - 1);
        if (start <= 0) break; // no step before it to join
        for (int k = start; k < end; ++k)
            ++m_elements[size_t(k)].link;
        end = start;
    }
    return 1;
}

IZorUndoItem* CZorUndoManager::GetCurrentItem() const
{
    if (m_top <= 0 || m_position <= 0) return nullptr;
    if (m_state == 1 || m_state == 2) {
        if (m_position < int(m_elements.size()) && m_elements[size_t(m_position)].link == 0) return nullptr;
    } else if (m_depth == 0) {
        return nullptr;
    }
    const int start = PreviousStepStart(m_position - 1);
    return start >= 0 ? m_elements[size_t(start)].item : nullptr;
}

int CZorUndoManager::CountUndoGroups() const
{
    int count = 0;
    for (int i = 0; i < m_position && i < int(m_elements.size()); ++i)
        if (m_elements[size_t(i)].link == 0) ++count;
    return count;
}

int CZorUndoManager::CountRedoGroups() const
{
    int count = 0;
    if (m_position < m_top && m_elements[size_t(m_position)].link == 0) ++count;
    for (int i = m_position + 1; i < m_top; ++i)
        if (m_elements[size_t(i)].link == 0) ++count;
    return count;
}

int CZorUndoManager::LastGroupStart() const
{
    return PreviousStepStart(m_position - 1) + 1;
}

IZorUndoItem* CZorUndoManager::GetUndoItem(int* pos) const
{
    if (!pos || *pos <= 0 || *pos > int(m_elements.size())) return nullptr;
    IZorUndoItem* item = m_elements[size_t(*pos - 1)].item;
    *pos = PreviousStepStart(*pos - 2) + 1;
    return item;
}

int CZorUndoManager::NextRedoPosition() const
{
    return m_position < m_top ? m_position + 1 : 0;
}

IZorUndoItem* CZorUndoManager::GetRedoItem(int* pos) const
{
    if (!pos || *pos <= 0 || *pos > int(m_elements.size())) return nullptr;
    IZorUndoItem* item = m_elements[size_t(*pos - 1)].item;
    int next = 0;
    for (int i = *pos; i < m_top; ++i)
        if (m_elements[size_t(i)].link == 0) {
            next = i + 1;
            break;
        }
    *pos = next;
    return item;
}

void CZorUndoManager::ApplyLimitFromOptions()
{
    g_undoStepLimit = ReadUndoStepLimit();
}

int CZorUndoManager::GetLimit()
{
    return g_undoStepLimit;
}
