#include "formats/filter/clipboardmanager.h"

#include "formats/filter/filtermanager.h"
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/metafile.h"
#include "platform/win/clipboard.h"
#include "platform/win/resource.h"
#include "platform/win/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace ZorClipboardManagerImpl {

// Streams larger than this are not kept in the history.
constexpr ULONGLONG kMaxStreamBytes = 256ull << 20;

const WCHAR* const kProgramFormats[] = {
    u"Tolvira 2010 Native",
    u"HTML Format",
    u"PNG",
    u"GIF",
    u"JFIF",
    u"Office Drawing Shape Format",
    u"Embedded Object",
    u"Art::GVML ClipFormat",
    u"Art::Table ClipFormat",
    u"Tolvira 12.0 Internal Slides",
    u"Tolvira 12.0 Internal Shapes",
    u"Art::Text ClipFormat",
};

const WCHAR* const kOleObjectFormats[] = {u"Embedded Object", u"Embed Source", u"Link Source",
                                          u"Object Descriptor", u"Link Source Descriptor"};

const DWORD kSlotFlags[CZorClipboardManager::kSlotCount] = {
    kZorSlotUnicodeText, kZorSlotText,   kZorSlotNative,  kZorSlotHtml,
    kZorSlotDrawing,     kZorSlotBitmap, kZorSlotMetafile};

HGLOBAL CopyBlock(HGLOBAL source)
{
    const SIZE_T size = GlobalSize(source);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (copy && size) std::memcpy(GlobalLock(copy), GlobalLock(source), size);
    return copy;
}

// The data object's content of the format in global memory (a stream's
// bytes copied into it); null when it gives none. failed is set when the
// content was there but could not be kept.
HGLOBAL FetchBlock(IDataObject* data, UINT format, DWORD media, bool& failed)
{
    FORMATETC wanted;
    wanted.cfFormat = format;
    wanted.ptd = nullptr;
    wanted.dwAspect = DVASPECT_CONTENT;
    wanted.lindex = -1;
    wanted.tymed = media;
    STGMEDIUM medium;
    if (!format || data->GetData(&wanted, &medium) != S_OK) return nullptr;
    HGLOBAL kept = nullptr;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        kept = CopyBlock(medium.hGlobal);
        failed = !kept;
    } else if (medium.tymed == TYMED_ISTREAM && medium.pstm) {
        STATSTG stat{};
        if (SUCCEEDED(medium.pstm->Stat(&stat, 1)) && stat.cbSize.QuadPart > 0 &&
            stat.cbSize.QuadPart <= kMaxStreamBytes) {
            const ULONG size = ULONG(stat.cbSize.QuadPart);
            kept = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
            ULONG read = 0;
            if (!kept) {
                failed = true;
            } else if (FAILED(medium.pstm->Read(GlobalLock(kept), size, &read)) || read == 0) {
                GlobalFree(kept);
                kept = nullptr;
            }
        }
    }
    ReleaseStgMedium(&medium);
    return kept;
}

// The picture of the clipboard as a bitmap: the desktop hands pictures over
// as device-independent bitmaps, from which the bitmap is made (as the
// clipboard makes its bitmap format of them). Null when there is none.
HBITMAP FetchBitmap(IDataObject* data)
{
    bool failed = false;
    HGLOBAL dib = FetchBlock(data, CF_DIB, TYMED_HGLOBAL, failed);
    if (!dib) return nullptr;
    std::unique_ptr<Qel::Gdiplus::Image> image(
        Qel::Gdiplus::Image::FromDib(static_cast<const BYTE*>(GlobalLock(dib)), GlobalSize(dib)));
    GlobalFree(dib);
    auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(image.get());
    if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) return nullptr;
    Qel::Gdiplus::BitmapData bits;
    if (bitmap->LockBits(nullptr, Qel::Gdiplus::ImageLockModeRead, Qel::Gdiplus::PixelFormat32bppARGB,
                         &bits) != Qel::Gdiplus::Status::Ok)
        return nullptr;
    std::vector<BYTE> rows(size_t(bits.Width) * bits.Height * 4);
    for (UINT y = 0; y < bits.Height; ++y)
        std::memcpy(rows.data() + size_t(y) * bits.Width * 4,
                    static_cast<const BYTE*>(bits.Scan0) + ptrdiff_t(y) * bits.Stride,
                    size_t(bits.Width) * 4);
    bitmap->UnlockBits(&bits);
    return CreateBitmap(INT(bits.Width), INT(bits.Height), 1, 32, rows.data());
}

// The bitmap's size and bits per pixel, and its bits.
struct BitmapContent
{
    BITMAP header{};
    std::vector<BYTE> bits;
};

bool ReadBitmap(HBITMAP bitmap, BitmapContent& out)
{
    if (!GetObjectW(bitmap, int(sizeof(BITMAP)), &out.header) || out.header.bmHeight <= 0 ||
        out.header.bmWidthBytes <= 0)
        return false;
    out.bits.resize(size_t(out.header.bmHeight) * size_t(out.header.bmWidthBytes));
    return GetBitmapBits(bitmap, LONG(out.bits.size()), out.bits.data()) == LONG(out.bits.size());
}

bool SameBitmaps(HBITMAP a, HBITMAP b)
{
    BitmapContent x, y;
    return ReadBitmap(a, x) && ReadBitmap(b, y) && x.header.bmWidth == y.header.bmWidth &&
           x.header.bmHeight == y.header.bmHeight && x.header.bmBitsPixel == y.header.bmBitsPixel &&
           x.bits == y.bits;
}

// A copy of the bitmap as the clipboard hands pictures to the desktop: a
// packed device-independent bitmap (32 bits a pixel, rows top-down).
HGLOBAL BitmapAsDib(HBITMAP bitmap)
{
    BitmapContent content;
    if (!ReadBitmap(bitmap, content) || content.header.bmBitsPixel != 32) return nullptr;
    constexpr size_t kHeader = 40;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeader + content.bits.size());
    if (!dib) return nullptr;
    BYTE* out = static_cast<BYTE*>(GlobalLock(dib));
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = BYTE(value >> (8 * i));
    };
    put32(0, uint32_t(kHeader));
    put32(4, uint32_t(content.header.bmWidth));
    put32(8, uint32_t(-content.header.bmHeight)); // top-down
    out[12] = 1;                                  // planes
    out[14] = 32;                                 // bits per pixel
    put32(20, uint32_t(content.bits.size()));
    std::memcpy(out + kHeader, content.bits.data(), content.bits.size());
    return dib;
}

std::u16string WideText(HGLOBAL block)
{
    const auto* units = static_cast<const char16_t*>(GlobalLock(block));
    const size_t count = GlobalSize(block) / sizeof(char16_t);
    size_t length = 0;
    while (units && length < count && units[length])
        ++length;
    return units ? std::u16string(units, length) : std::u16string();
}

std::string ByteText(HGLOBAL block)
{
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    const size_t count = GlobalSize(block);
    size_t length = 0;
    while (bytes && length < count && bytes[length])
        ++length;
    return bytes ? std::string(bytes, length) : std::string();
}

bool SameBytes(HGLOBAL a, HGLOBAL b)
{
    const SIZE_T size = GlobalSize(a);
    return size == GlobalSize(b) && (size == 0 || std::memcmp(GlobalLock(a), GlobalLock(b), size) == 0);
}

bool EntriesEqual(const CZorClipboardManager::Entry& fresh, const CZorClipboardManager::Entry& other)
{
    for (int slot = 0; slot < CZorClipboardManager::kSlotCount; ++slot) {
        HGLOBAL a = fresh.slots[slot], b = other.slots[slot];
        if (!a || !b) continue;
        bool equal = false;
        switch (slot) {
        case 0:
            equal = WideText(a) == WideText(b);
            break;
        case 1:
            equal = ByteText(a) == ByteText(b);
            break;
        case 2:
        case 4:
            equal = SameBytes(a, b);
            break;
        default: // HTML is never compared
            break;
        }
        if (equal) return true;
    }
    if (fresh.bitmap && other.bitmap && SameBitmaps(fresh.bitmap, other.bitmap)) return true;
    return false;
}

void FreeEntryData(CZorClipboardManager::Entry& entry)
{
    for (int slot = 0; slot < CZorClipboardManager::kSlotCount; ++slot) {
        if (entry.slots[slot]) GlobalFree(entry.slots[slot]);
        entry.slots[slot] = nullptr;
    }
    if (entry.bitmap) DeleteObject(entry.bitmap);
    entry.bitmap = nullptr;
    entry.slotFlags = 0;
}

void CopyText(const std::u16string& text, WCHAR* out, int capacity)
{
    const size_t length = std::min(text.size(), size_t(capacity - 1));
    std::memcpy(out, text.data(), length * sizeof(WCHAR));
    out[length] = 0;
}

} // namespace ZorClipboardManagerImpl

void ZorRegisterClipboardFormats(IQelFilterManager* manager)
{
    for (const WCHAR* name : ZorClipboardManagerImpl::kProgramFormats)
        RegisterClipboardFormatW(name);
    if (!manager) return;
    DWORD position = manager->GetFirst(FILTER_ENUM_CLIPBOARD | 1);
    while (position)
        if (!manager->GetNext(&position)) break;
}

CZorClipboardManager::CZorClipboardManager(std::function<int()> ownDataKind)
    : m_html(RegisterClipboardFormatW(u"HTML Format")),
      m_native(RegisterClipboardFormatW(u"Tolvira 2010 Native")),
      m_drawing(RegisterClipboardFormatW(u"Office Drawing Shape Format")),
      m_ownDataKind(std::move(ownDataKind))
{
    for (const WCHAR* name : ZorClipboardManagerImpl::kOleObjectFormats)
        m_oleFormats.push_back(RegisterClipboardFormatW(name));
}

CZorClipboardManager::~CZorClipboardManager()
{
    for (auto& entry : m_entries)
        ZorClipboardManagerImpl::FreeEntryData(*entry);
}

void CZorClipboardManager::Notify(int index, int event)
{
    const std::vector<IZorClipboardListener*> listeners = m_listeners;
    for (IZorClipboardListener* listener : listeners)
        listener->OnClipboardEntriesChanged(index, event);
}

void CZorClipboardManager::DeleteEntryAt(int index)
{
    ZorClipboardManagerImpl::FreeEntryData(*m_entries[size_t(index)]);
    m_entries.erase(m_entries.begin() + index);
    m_lastRestored = -1;
}

int CZorClipboardManager::AddListener(IZorClipboardListener* listener)
{
    if (!listener) return 0;
    m_listeners.push_back(listener);
    return 1;
}

void CZorClipboardManager::RemoveListener(IZorClipboardListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

int CZorClipboardManager::GetEntryCount()
{
    return int(m_entries.size());
}

int CZorClipboardManager::GetEntryInfo(int index, WCHAR* text, int capacity, HANDLE* value, DWORD* flags)
{
    if (!text || capacity < 1 || index < 0 || index >= GetEntryCount()) return 0;
    text[0] = 0;
    if (value) *value = nullptr;
    const Entry& entry = *m_entries[size_t(index)];
    DWORD out = entry.slotFlags & (kZorSlotNative | kZorSlotHtml | kZorSlotDrawing);
    bool hasText = false;
    if (entry.slots[0] || entry.slots[1]) {
        std::u16string wide;
        if (entry.slots[0]) {
            wide = ZorClipboardManagerImpl::WideText(entry.slots[0]);
        } else {
            const std::string bytes = ZorClipboardManagerImpl::ByteText(entry.slots[1]);
            const int needed =
                bytes.empty() ? 0 : QelAnsiToUnicode(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
            if (needed > 0) {
                wide.resize(size_t(needed));
                wide.resize(size_t(std::max(
                    0, QelAnsiToUnicode(CP_ACP, 0, bytes.data(), int(bytes.size()), wide.data(), needed))));
            }
        }
        ZorClipboardManagerImpl::CopyText(wide, text, capacity);
        out |= kZorSlotUnicodeText;
        hasText = true;
    }
    // A picture entry hands out its bitmap.
    if (entry.bitmap) {
        if (value) *value = entry.bitmap;
        if (flags) *flags = out | kZorSlotBitmap;
        return 1;
    }
    if (flags) *flags = out;
    if (!hasText) {
        CQelStringW empty;
        empty.LoadShortString(QelProgramStringModule(), 13019);
        ZorClipboardManagerImpl::CopyText(std::u16string(empty.GetString(), size_t(empty.GetLength())), text,
                                          capacity);
    }
    return 1;
}

int CZorClipboardManager::RemoveEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return 0;
    // The restored entry leaves the system clipboard too, as far as it can.
    if (index == m_lastRestored) (void)OleSetClipboard(nullptr);
    DeleteEntryAt(index);
    Notify(index, kZorClipEntryRemoved);
    return 1;
}

int CZorClipboardManager::RemoveAllEntries()
{
    for (auto& entry : m_entries)
        ZorClipboardManagerImpl::FreeEntryData(*entry);
    m_entries.clear();
    // Emptying the system clipboard too is best effort: the history is empty
    // whether or not another program still holds the clipboard.
    (void)OleSetClipboard(nullptr);
    m_lastRestored = -1;
    Notify(-1, kZorClipEntriesCleared);
    return 1;
}

int CZorClipboardManager::CaptureClipboard()
{
    using namespace ZorClipboardManagerImpl;
    if (m_state & 0x4) return 1;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data) return 0;
    auto entry = std::make_unique<Entry>();
    bool failed = false;
    auto take = [&](int slot, UINT format, DWORD media) {
        if (failed) return;
        entry->formats[slot] = format;
        entry->slots[slot] = FetchBlock(data, format, media, failed);
        if (entry->slots[slot]) entry->slotFlags |= kSlotFlags[slot];
    };
    take(0, CF_UNICODETEXT, TYMED_HGLOBAL);
    if (!entry->slots[0]) take(1, CF_TEXT, TYMED_HGLOBAL);
    take(2, m_native, TYMED_HGLOBAL);
    if (entry->slots[2] && m_ownDataKind) entry->kind = m_ownDataKind();
    if (!entry->slots[2]) take(3, m_html, TYMED_HGLOBAL);
    take(4, m_drawing, TYMED_ISTREAM | TYMED_HGLOBAL);
    if (!failed) {
        entry->formats[kBitmapSlot] = CF_BITMAP;
        entry->bitmap = FetchBitmap(data);
        if (entry->bitmap) entry->slotFlags |= kSlotFlags[kBitmapSlot];
    }
    data->Release();
    if (failed) {
        FreeEntryData(*entry);
        return 0;
    }
    if (!entry->slotFlags) {
        Notify(0, kZorClipNothingKept);
        return 0;
    }
    if (!m_entries.empty() && EntriesEqual(*entry, *m_entries.front())) {
        FreeEntryData(*entry);
        return 1;
    }
    while (GetEntryCount() >= m_maxEntries) {
        DeleteEntryAt(m_maxEntries - 1);
        Notify(m_maxEntries - 1, kZorClipEntryRemoved);
    }
    m_entries.insert(m_entries.begin(), std::move(entry));
    m_lastRestored = 0;
    Notify(0, kZorClipEntryAdded);
    return 1;
}

int CZorClipboardManager::RestoreEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return 0;
    m_state |= 0x4;
    struct ClearBit
    {
        DWORD& state;
        ~ClearBit() { state &= ~DWORD(0x4); }
    } clear{m_state};
    if (FAILED(OleSetClipboard(nullptr)) || !OpenClipboard(nullptr)) return 0;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return 0;
    }
    const Entry& entry = *m_entries[size_t(index)];
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (entry.slots[slot])
            if (HGLOBAL copy = ZorClipboardManagerImpl::CopyBlock(entry.slots[slot]))
                // A block the clipboard does not take stays the caller's.
                if (!SetClipboardData(entry.formats[slot], copy)) GlobalFree(copy);
    // The picture goes back as the desktop takes pictures: a copy of the
    // bitmap as a device-independent bitmap.
    if (entry.bitmap)
        if (HGLOBAL dib = ZorClipboardManagerImpl::BitmapAsDib(entry.bitmap))
            if (!SetClipboardData(CF_DIB, dib)) GlobalFree(dib);
    CloseClipboard();
    m_lastRestored = index;
    return 1;
}

UINT CZorClipboardManager::GetOleObjectFormat()
{
    for (UINT format : m_oleFormats)
        if (IsClipboardFormatAvailable(format)) return format;
    return 0;
}

void CZorClipboardManager::GetEntryFormats(std::vector<UINT>& out, int index)
{
    out.clear();
    if (index < 0 || index >= GetEntryCount()) return;
    const Entry& entry = *m_entries[size_t(index)];
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (entry.slots[slot] || (slot == kBitmapSlot && entry.bitmap)) out.push_back(entry.formats[slot]);
}

int CZorClipboardManager::HasOleObjectFormat(const std::vector<UINT>& formats)
{
    for (UINT format : formats)
        if (std::find(m_oleFormats.begin(), m_oleFormats.end(), format) != m_oleFormats.end()) return 1;
    return 0;
}

int CZorClipboardManager::GetEntryKind(int index)
{
    return index >= 0 && index < GetEntryCount() ? m_entries[size_t(index)]->kind : 0;
}
