/*
 * Keeps the process's clipboard content as one current data object and mirrors it to an optional
 * system bridge. OleSetClipboard and OleFlushClipboard install an object through Replace; the
 * simple calls collect bytes in a staged object between EmptyClipboard and CloseClipboard, which
 * then installs it the same way. Readers go through OleGetClipboard, which hands out the current
 * object or, when there is none, one that asks the bridge on each request. The shared state has no
 * lock, so calls must not run concurrently.
 */
#include "platform/win/oleclipboard.h"

#include "platform/win/refcounted.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace {

// An HGLOBAL points to this header, while GlobalLock returns the address of bytes behind it. The
// two differ, so only the handle may go to GlobalSize or GlobalFree.
struct GlobalBlock
{
    size_t size;
    alignas(16) unsigned char bytes[1];
};

GlobalBlock* BlockOf(HGLOBAL memory)
{
    return static_cast<GlobalBlock*>(memory);
}

// Enumerates a fixed list of formats.
class CQelFormatList final : public CQelRefCounted<IEnumFORMATETC>
{
public:
    explicit CQelFormatList(std::vector<FORMATETC> formats) : m_formats(std::move(formats)) {}
    virtual ~CQelFormatList() = default;

    // The result is cleared before the interface is checked, so a refused request leaves null; a
    // granted one carries a reference that the caller must release.
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumFORMATETC)) return E_NOINTERFACE;
        *out = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    // Copies what is left, up to count. With 5 formats and position 3, asking for 4 copies 2, sets
    // fetched to 2 and returns S_FALSE.
    HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override
    {
        ULONG done = 0;
        while (done < count && out && m_position < m_formats.size())
            out[done++] = m_formats[m_position++];
        if (fetched) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const size_t left = m_formats.size() - m_position;
        // Comparing with what is left, instead of adding first, stops the position at the end of
        // the list and rules out overflow.
        m_position += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** out) override
    {
        if (!out) return E_INVALIDARG;
        auto copy = QelMakeCountedNoThrow<CQelFormatList>(m_formats);
        if (!copy) {
            *out = nullptr;
            return E_OUTOFMEMORY;
        }
        // The clone continues from the same position but then moves independently.
        copy->m_position = m_position;
        *out = copy.release();
        return S_OK;
    }

private:
    std::vector<FORMATETC> m_formats;
    size_t m_position = 0;
};

// Content held as bytes by format: what the simple clipboard set, what a
// flush rendered, or (with a bridge) what another program offers.
class CQelHeldData final : public CQelRefCounted<IDataObject>
{
public:
    // A foreign object keeps no bytes; GetData and QueryGetData ask the bridge instead.
    explicit CQelHeldData(bool foreign) : m_foreign(foreign) {}
    virtual ~CQelHeldData() = default;

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject)) return E_NOINTERFACE;
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium) return E_INVALIDARG;
        if (m_foreign) return GetForeignData(format, medium);
        const auto found = m_bytes.find(format->cfFormat);
        if (found == m_bytes.end() || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
        // Each call makes a fresh block. With pUnkForRelease null it belongs to the receiver, who
        // frees it through ReleaseStgMedium.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, found->second.size());
        if (!block) return E_OUTOFMEMORY;
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!found->second.empty())
            std::memcpy(GlobalLock(block), found->second.data(), found->second.size());
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        // The list is a snapshot in ascending format number, so later changes to the bytes do not
        // reach an enumerator already handed out.
        for (const auto& entry : m_bytes) {
            FORMATETC f;
            f.cfFormat = entry.first;
            f.tymed = TYMED_HGLOBAL;
            formats.push_back(f);
        }
        auto list = QelMakeCountedNoThrow<CQelFormatList>(std::move(formats));
        // Noted before release() empties the holder.
        const bool made = list != nullptr;
        *out = list.release();
        return made ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) override
    {
        if (connection) *connection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override
    {
        if (out) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

    // Filled directly by OleFlushClipboard and SetClipboardData; SetData refuses.
    std::map<UINT, std::vector<BYTE>> m_bytes;

private:
    HRESULT GetForeignData(FORMATETC* format, STGMEDIUM* medium);

    bool m_foreign;
};

struct ClipboardState
{
    IDataObject* current = nullptr; // one reference
    // Not owned: nothing here releases it, so it must outlive its registration.
    IQelSystemClipboard* bridge = nullptr;
    bool open = false;
    QelRefHolder<CQelHeldData> staged; // the simple clipboard's content while open
    // The content GetClipboardData handed out: the clipboard's own, valid
    // until the next call or until the clipboard closes.
    HGLOBAL handedOut = nullptr;
};

void FreeHandedOut(ClipboardState& s)
{
    GlobalFree(s.handedOut);
    s.handedOut = nullptr;
}

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

void NotifyOwnershipEnded(IDataObject* data)
{
    // Data objects that do not implement IQelClipboardOwner, and null, get no notice.
    if (auto* owner = dynamic_cast<IQelClipboardOwner*>(data)) owner->ClipboardOwnershipEnded();
}

// Makes data the current content; null clears it. The new reference is taken before the old one is
// dropped, so installing the same object again is harmless: its count goes from 2 to 3 and back to
// 2, without a notice. The state already holds the new content when the bridge and the old owner
// are called, and the old object lives until its notice has returned.
void Replace(IDataObject* data)
{
    ClipboardState& s = State();
    if (data) data->AddRef();
    IDataObject* old = s.current;
    s.current = data;
    if (s.bridge) s.bridge->Offer(data);
    if (old && old != data) NotifyOwnershipEnded(old);
    if (old) old->Release();
}

HRESULT CQelHeldData::GetForeignData(FORMATETC* format, STGMEDIUM* medium)
{
    // Looked up on each request, so an object obtained earlier follows a change of bridge and
    // offers nothing once there is none.
    IQelSystemClipboard* bridge = State().bridge;
    std::vector<BYTE> bytes;
    if (!(format->tymed & TYMED_HGLOBAL) || !bridge || !bridge->ForeignGetData(format->cfFormat, bytes))
        return DV_E_FORMATETC;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return E_OUTOFMEMORY;
    if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT CQelHeldData::QueryGetData(FORMATETC* format)
{
    if (!format) return E_INVALIDARG;
    if (m_foreign) {
        IQelSystemClipboard* bridge = State().bridge;
        return bridge && bridge->ForeignHasFormat(format->cfFormat) ? S_OK : S_FALSE;
    }
    return m_bytes.count(format->cfFormat) && (format->tymed & TYMED_HGLOBAL) ? S_OK : S_FALSE;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // The limit of 2^40 bytes keeps the sum with the header size from wrapping around. A request
    // for 0 bytes still gives a valid block.
    if (bytes > (SIZE_T(1) << 40)) return nullptr;
    auto* block = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock) + bytes));
    if (!block) return nullptr;
    block->size = bytes;
    if (flags & GMEM_ZEROINIT) std::memset(block->bytes, 0, bytes);
    return block;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    // There is no lock count: the address stays the same until GlobalFree, and GlobalUnlock has
    // nothing to do.
    return memory ? BlockOf(memory)->bytes : nullptr;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    (void)memory;
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    return memory ? BlockOf(memory)->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    std::free(memory);
    return nullptr;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium) return;
    // A release object takes precedence over the kind of medium: releasing it is then all that is
    // done, and the block or stream is left to it.
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL) {
        GlobalFree(medium->hGlobal);
    } else if (medium->tymed == TYMED_ISTREAM && medium->pstm) {
        reinterpret_cast<IUnknown*>(medium->pstm)->Release();
    } else if (medium->tymed == TYMED_ISTORAGE && medium->pstg) {
        reinterpret_cast<IUnknown*>(medium->pstg)->Release();
    }
    // Clearing the fields makes a second call on the same medium do nothing.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

HRESULT OleSetClipboard(IDataObject* data)
{
    // While the simple clipboard is open, CloseClipboard may still install staged content, so this
    // route is shut.
    if (State().open) return CLIPBRD_E_CANT_OPEN;
    Replace(data);
    return S_OK;
}

HRESULT OleGetClipboard(IDataObject** data)
{
    if (!data) return E_INVALIDARG;
    if (IDataObject* current = State().current) {
        current->AddRef();
        *data = current;
        return S_OK;
    }
    auto held = QelMakeCountedNoThrow<CQelHeldData>(true);
    const bool made = held != nullptr;
    *data = held.release();
    return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT OleIsCurrentClipboard(IDataObject* data)
{
    return data && data == State().current ? S_OK : S_FALSE;
}

// Replaces the current object by a copy of its bytes, so the content no longer depends on the
// object that supplied it. Formats not available as a memory block are left out.
HRESULT OleFlushClipboard()
{
    IDataObject* current = State().current;
    if (!current) return S_OK;
    const auto copy = QelMakeCountedNoThrow<CQelHeldData>(false);
    if (!copy) return E_OUTOFMEMORY;
    IEnumFORMATETC* formats = nullptr;
    if (SUCCEEDED(current->EnumFormatEtc(DATADIR_GET, &formats)) && formats) {
        FORMATETC format;
        ULONG fetched = 0;
        while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) {
            // A format may offer several media at once; the request is narrowed to a memory block,
            // while the enumerated entry stays as it was.
            FORMATETC wanted = format;
            wanted.tymed = TYMED_HGLOBAL;
            STGMEDIUM medium;
            if (!(format.tymed & TYMED_HGLOBAL) || current->GetData(&wanted, &medium) != S_OK) continue;
            if (medium.tymed == TYMED_HGLOBAL) {
                const auto* bytes = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
                // If a format is listed twice, the later bytes replace the earlier ones.
                copy->m_bytes[format.cfFormat].assign(bytes, bytes + GlobalSize(medium.hGlobal));
            }
            ReleaseStgMedium(&medium);
        }
        formats->Release();
    }
    // This offers the copy to the bridge and notifies the former owner; Store has to follow, so
    // that it finds the copy offered.
    Replace(copy.get());
    if (State().bridge) State().bridge->Store();
    return S_OK;
}

BOOL OpenClipboard(HWND)
{
    ClipboardState& s = State();
    if (s.open) return FALSE;
    s.open = true;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = State();
    if (!s.open) return FALSE;
    // Only the staged content starts afresh. The current content stays readable until
    // CloseClipboard installs the new one, and a second call drops what was staged so far.
    s.staged = QelMakeCountedNoThrow<CQelHeldData>(false);
    return s.staged ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    ClipboardState& s = State();
    // EmptyClipboard must have run since the clipboard was opened. On this failure the memory
    // still belongs to the caller.
    if (!s.open || !s.staged || !memory || format == 0) return nullptr;
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(memory));
    s.staged->m_bytes[format].assign(bytes, bytes + GlobalSize(memory));
    // On success the clipboard takes over the block and has already copied it, so the returned
    // handle only signals success and must not be used.
    GlobalFree(memory);
    return memory;
}

// Returns a block that the clipboard keeps and the caller must not free. It reads the installed
// content, so data staged since the clipboard was opened is not seen.
HANDLE GetClipboardData(UINT format)
{
    ClipboardState& s = State();
    if (!s.open) return nullptr;
    FreeHandedOut(s);
    // Without content of the process, another program's content is read.
    IDataObject* source = nullptr;
    if (FAILED(OleGetClipboard(&source)) || !source) return nullptr;
    FORMATETC wanted;
    wanted.cfFormat = format;
    wanted.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    const HRESULT got = source->GetData(&wanted, &medium);
    source->Release();
    if (got != S_OK) return nullptr;
    // Only a plain block without a release object can be kept, because FreeHandedOut ends it with
    // GlobalFree; other media are released at once.
    if (medium.tymed == TYMED_HGLOBAL && !medium.pUnkForRelease) {
        s.handedOut = medium.hGlobal;
        return s.handedOut;
    }
    ReleaseStgMedium(&medium);
    return nullptr;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    if (!s.open) return FALSE;
    // Cleared before Replace, so an owner notified there can already open the clipboard again.
    s.open = false;
    // A large paste's payload is not held for as long as the paste runs.
    FreeHandedOut(s);
    // Without EmptyClipboard nothing is staged, and closing after a mere read leaves the content
    // alone. Replace takes its own reference before the staged one is dropped.
    if (s.staged) {
        Replace(s.staged.get());
        s.staged.reset();
    }
    return TRUE;
}

// Works without opening the clipboard, and asks the bridge when the process has no content of its
// own.
BOOL IsClipboardFormatAvailable(UINT format)
{
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data) return FALSE;
    FORMATETC wanted;
    wanted.cfFormat = format;
    wanted.tymed = TYMED_HGLOBAL;
    const BOOL available = data->QueryGetData(&wanted) == S_OK ? TRUE : FALSE;
    data->Release();
    return available;
}

void QelSetSystemClipboard(IQelSystemClipboard* bridge)
{
    State().bridge = bridge;
    // Content set before the bridge was registered is offered to it now.
    if (bridge && State().current) bridge->Offer(State().current);
}

void QelSystemClipboardLost(IDataObject* offered)
{
    ClipboardState& s = State();
    // A late notice about content that has since been replaced is ignored.
    if (!offered || offered != s.current) return;
    // Cleared before the owner is told, so a read from within the notice goes to the bridge. The
    // clipboard's reference is dropped last, keeping the object alive during the call.
    s.current = nullptr;
    NotifyOwnershipEnded(offered);
    offered->Release();
}
