// SharePtrList<T>: a list of shared records (the presentation's slides and
// masters, and other lists of shared records handed out to callers).
#pragma once

#include "foundation/memory/shareptr.h"

#include <vector>

namespace Qel::Memory {

[[noreturn]] void ThrowSharePtrListRange();

template <class T>
class SharePtrList
{
public:
    std::vector<SharePtr<T>>& GetItems() { return m_items; }
    const std::vector<SharePtr<T>>& GetItems() const { return m_items; }
    UINT GetCount() const { return static_cast<UINT>(m_items.size()); }

    // A copy of the handle at the index; std::out_of_range "GetAt" past the end.
    SharePtr<T> GetAt(UINT index) const
    {
        if (index >= m_items.size()) ThrowSharePtrListRange();
        return m_items[index];
    }

private:
    std::vector<SharePtr<T>> m_items;
};

} // namespace Qel::Memory
