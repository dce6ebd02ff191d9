/*
 * Does the untyped storage work behind the array template, which passes in the element size and
 * the callbacks that build and drop strings. SetSizeRaw frees everything, makes a first block,
 * adjusts the count within the capacity or moves to larger storage. Data, count and capacity
 * change only once an allocation has succeeded, so a failed growth leaves the elements as they
 * were.
 */
#include "foundation/container/qelarray.h"

#include "foundation/string/qelstring.h"
#include "platform/base/error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

void ConstructStringArray(int count, CQelStringW* first)
{
    for (int i = 0; i < count; ++i)
        new (first + i) CQelStringW();
}

void DestroyStringArray(int count, CQelStringW* first)
{
    for (int i = 0; i < count; ++i)
        first[i].~CQelStringW();
}

namespace {

char* at(void* data, int index, int elementSize)
{
    return static_cast<char*>(data) + static_cast<size_t>(index) * static_cast<size_t>(elementSize);
}

// New elements: zeroed plain data, or made by init.
void initRange(void* data, int from, int to, int elementSize, void (*init)(void*, int))
{
    if (to <= from) return;
    if (init) {
        init(at(data, from, elementSize), to - from);
    } else {
        std::memset(at(data, from, elementSize), 0, static_cast<size_t>(to - from) * elementSize);
    }
}

void* allocate(int count, int elementSize)
{
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(elementSize);
    // Dividing the product back shows whether it wrapped; a wrapped size counts as out of memory
    // instead of giving a block that is too small.
    void* p =
        bytes / static_cast<size_t>(elementSize) == static_cast<size_t>(count) ? std::malloc(bytes) : nullptr;
    if (!p) QelSetError(QEL_ERROR_OUTOFMEMORY);
    return p;
}

} // namespace

void CQelArrayBase::FreeAll(ElementFn destroy)
{
    if (m_pData && destroy) destroy(m_pData, m_nSize);
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
}

BOOL CQelArrayBase::SetSizeRaw(int newCount, int growBy, int elementSize, ElementFn init, ElementFn destroy)
{
    if (newCount < 0) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (growBy != -1) m_nGrowBy = growBy;

    if (newCount == 0) {
        FreeAll(destroy);
        return TRUE;
    }
    // The first block is exactly as large as asked; spare room comes only with later growth.
    if (!m_pData) {
        void* data = allocate(newCount, elementSize);
        if (!data) return FALSE;
        initRange(data, 0, newCount, elementSize, init);
        m_pData = data;
        m_nSize = m_nMaxSize = newCount;
        return TRUE;
    }
    if (newCount <= m_nMaxSize) {
        if (newCount > m_nSize) {
            initRange(m_pData, m_nSize, newCount, elementSize, init);
        } else if (newCount < m_nSize && destroy) {
            // Drops just the tail; the capacity stays, so growing again up to it needs no
            // allocation.
            destroy(at(m_pData, newCount, elementSize), m_nSize - newCount);
        }
        m_nSize = newCount;
        return TRUE;
    }

    int grow = m_nGrowBy;
    // Automatic growth is an eighth of the count, from 4 to 1024: a full array of 100 asked for
    // 101 gets 100 + 12 = 112 places.
    if (grow <= 0) grow = std::clamp(m_nSize / 8, 4, 1024);
    // Summed in 64 bits because capacity plus growth can pass the int range.
    const long long wanted = std::max<long long>(static_cast<long long>(m_nMaxSize) + grow, newCount);
    if (wanted > 0x7fffffff) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return FALSE;
    }
    const int capacity = static_cast<int>(wanted);
    void* data = allocate(capacity, elementSize);
    if (!data) return FALSE;
    // The bytes take the strings' references along, so the old block is freed without destroy;
    // calling it would release them twice.
    std::memcpy(data, m_pData, static_cast<size_t>(m_nSize) * static_cast<size_t>(elementSize));
    initRange(data, m_nSize, newCount, elementSize, init);
    std::free(m_pData);
    m_pData = data;
    m_nSize = newCount;
    m_nMaxSize = capacity;
    return TRUE;
}
