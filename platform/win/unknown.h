// The minimal COM object base: reference counting and interface queries.
#pragma once

#include "platform/base/wintypes.h"

#include <atomic>

// {00000000-0000-0000-C000-000000000046}
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown
{
    [[nodiscard]] virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Lock count of the program's COM module: every live COM object of the
// program holds one, so a count of 0 means none is left.
inline std::atomic<LONG> g_qelModuleLocks{0};
inline LONG QelModuleLock()
{
    return g_qelModuleLocks.fetch_add(1, std::memory_order_relaxed) + 1;
}
inline LONG QelModuleUnlock()
{
    return g_qelModuleLocks.fetch_sub(1, std::memory_order_relaxed) - 1;
}
inline LONG QelModuleLockCount()
{
    return g_qelModuleLocks.load(std::memory_order_relaxed);
}

// Holds one reference to an interface and releases it when it goes.
template <class T>
class CQelComPtr
{
public:
    CQelComPtr() = default;
    CQelComPtr(T* p) : m_p(p)
    {
        if (m_p) m_p->AddRef();
    }
    CQelComPtr(const CQelComPtr& o) : CQelComPtr(o.m_p) {}
    CQelComPtr(CQelComPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~CQelComPtr()
    {
        if (m_p) m_p->Release();
    }
    CQelComPtr& operator=(CQelComPtr o) noexcept
    {
        T* t = m_p;
        m_p = o.m_p;
        o.m_p = t;
        return *this;
    }
    // Takes over a reference the caller already owns.
    void Attach(T* p)
    {
        if (m_p) m_p->Release();
        m_p = p;
    }
    T* Detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    T** operator&() { return &m_p; }
    T* operator->() const { return m_p; }
    operator T*() const { return m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p = nullptr;
};
