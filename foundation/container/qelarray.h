// CQelArray<T>: a growable array of bytes, pointers or CQelStringW. Elements
// are moved bit for bit when the storage grows. Out of memory sets the base
// library's error 2 and gives FALSE, leaving the array unchanged.
#pragma once

#include "platform/base/qelassert.h"
#include "platform/base/wintypes.h"

#include <type_traits>

class CQelStringW;

// Sets count strings in raw storage to the shared empty string.
void ConstructStringArray(int count, CQelStringW* first);
// Drops the reference of count strings in place.
void DestroyStringArray(int count, CQelStringW* first);

class CQelArrayBase
{
public:
    CQelArrayBase(const CQelArrayBase&) = delete;
    CQelArrayBase& operator=(const CQelArrayBase&) = delete;

    int GetSize() const { return m_nSize; }
    int GetCapacity() const { return m_nMaxSize; }
    int GetGrowBy() const { return m_nGrowBy; }

protected:
    using ElementFn = void (*)(void* first, int count);

    CQelArrayBase() = default;
    ~CQelArrayBase() = default;
    // The growth rule for every instance: init makes new elements, destroy
    // drops old ones (either may be null for plain data that starts zeroed).
    [[nodiscard]] BOOL SetSizeRaw(int newCount, int growBy, int elementSize, ElementFn init,
                                  ElementFn destroy);
    void FreeAll(ElementFn destroy);

    void* m_pData = nullptr; // null when empty
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0; // 0: automatic
};

template <class T>
class CQelArray : public CQelArrayBase
{
    static constexpr bool kPlain = std::is_trivially_copyable_v<T>;
    static_assert(kPlain || std::is_same_v<T, CQelStringW>, "CQelArray holds plain values or CQelStringW");

public:
    CQelArray() = default;
    ~CQelArray() { FreeAll(Destroy()); }

    // Resizes by the growth rule; new elements are 0, null or empty strings.
    // growBy -1 keeps the current grow-by value (0 = automatic).
    [[nodiscard]] BOOL SetSize(int newCount, int growBy = -1)
    {
        return SetSizeRaw(newCount, growBy, sizeof(T), Init(), Destroy());
    }

    // Resizes to the other's count and copies its elements (plain values).
    [[nodiscard]] BOOL Copy(const CQelArray& other) requires kPlain
    {
        if (this == &other) return TRUE;
        if (!SetSize(other.GetSize())) return FALSE;
        for (int i = 0; i < m_nSize; ++i)
            GetData()[i] = other.GetData()[i];
        return TRUE;
    }

    T* GetData() { return static_cast<T*>(m_pData); }
    const T* GetData() const { return static_cast<const T*>(m_pData); }
    // The index is within the array (0 to GetSize() - 1).
    T& operator[](int index)
    {
        QEL_ASSERT(index >= 0 && index < m_nSize);
        return GetData()[index];
    }
    const T& operator[](int index) const
    {
        QEL_ASSERT(index >= 0 && index < m_nSize);
        return GetData()[index];
    }

private:
    static ElementFn Init()
    {
        if constexpr (kPlain) {
            return nullptr;
        } else {
            return
                [](void* first, int count) { ConstructStringArray(count, static_cast<CQelStringW*>(first)); };
        }
    }
    static ElementFn Destroy()
    {
        if constexpr (kPlain) {
            return nullptr;
        } else {
            return
                [](void* first, int count) { DestroyStringArray(count, static_cast<CQelStringW*>(first)); };
        }
    }
};
