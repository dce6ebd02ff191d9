/*
 * Keeps a history of clipboard contents as copies the manager owns. A capture reads each format
 * from the OLE data object into a fresh entry, drops it when it matches the newest one, and
 * otherwise puts it first and tells the listeners. A restore writes copies of an entry's data back
 * to the system clipboard while a state bit holds off captures. Entries are addressed by position,
 * newest at 0, so an insertion or removal changes which entry an index means. The handles in an
 * entry are plain, so whatever drops an entry has to free its data first.
 */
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
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace ZorClipboardManagerImpl {

// Streams larger than this are not kept in the history.
constexpr ULONGLONG kMaxStreamBytes = 256ull << 20;

// The constructor registers the native, HTML and drawing names again to get their ids. Windows
// gives the same id for the same name, so the two places have to spell these names alike, but may
// run in either order.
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

// The order matters: GetOleObjectFormat answers with the first of these that the clipboard offers.
const WCHAR* const kOleObjectFormats[] = {u"Embedded Object", u"Embed Source", u"Link Source",
                                          u"Object Descriptor", u"Link Source Descriptor"};

// Indexed by slot number: slot 3 gives kZorSlotHtml, for example. The order has to stay in step
// with the slot numbers in CaptureClipboard and with the cases in EntriesEqual.
const DWORD kSlotFlags[CZorClipboardManager::kSlotCount] = {
    kZorSlotUnicodeText, kZorSlotText,   kZorSlotNative,  kZorSlotHtml,
    kZorSlotDrawing,     kZorSlotBitmap, kZorSlotMetafile};

// Gives the caller a block of its own with the same bytes. It is needed in both directions: a
// captured block goes away with its medium, and a block put on the clipboard then belongs to the
// system.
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
    // Asks for the whole content (lindex -1) in its ordinary rendering, with no target device. The
    // media flags may be combined, in which case the source picks one and the code below looks at
    // medium.tymed to see which.
    FORMATETC wanted;
    wanted.cfFormat = format;
    wanted.ptd = nullptr;
    wanted.dwAspect = DVASPECT_CONTENT;
    wanted.lindex = -1;
    wanted.tymed = media;
    STGMEDIUM medium;
    // A format id of 0 is what a failed registration leaves, so it is treated like a format that
    // is not offered. Neither case sets failed, so the capture goes on without this format.
    if (!format || data->GetData(&wanted, &medium) != S_OK) return nullptr;
    HGLOBAL kept = nullptr;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        kept = CopyBlock(medium.hGlobal);
        // Content that was offered but could not be copied counts as a failure, and
        // CaptureClipboard then gives up the whole entry. The other paths leave failed alone when
        // nothing went wrong, so the caller has to set it to false beforehand.
        failed = !kept;
    } else if (medium.tymed == TYMED_ISTREAM && medium.pstm) {
        STATSTG stat{};
        // The flag 1 asks for the statistics without the stream's name, so there is no name string
        // to free afterwards. An empty stream, or one above kMaxStreamBytes, is passed over as if
        // the format were absent and does not fail the capture.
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
    // The medium is released on every path that got one, whatever its type. This is why the
    // content was copied above and not kept by its handle.
    ReleaseStgMedium(&medium);
    return kept;
}

// The picture of the clipboard as a bitmap: the desktop hands pictures over
// as device-independent bitmaps, from which the bitmap is made (as the
// clipboard makes its bitmap format of them). Null when there is none.
HBITMAP FetchBitmap(IDataObject* data)
{
    // This flag stays local: a picture that cannot be copied counts as no picture and does not
    // make the capture fail, unlike the other formats.
    bool failed = false;
    HGLOBAL dib = FetchBlock(data, CF_DIB, TYMED_HGLOBAL, failed);
    if (!dib) return nullptr;
    std::unique_ptr<Qel::Gdiplus::Image> image(
        Qel::Gdiplus::Image::FromDib(static_cast<const BYTE*>(GlobalLock(dib)), GlobalSize(dib)));
    GlobalFree(dib);
    auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(image.get());
    // The cast also gives null when no image was made or when the image is not a bitmap, so this
    // one test covers those cases and the empty sizes.
    if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) return nullptr;
    Qel::Gdiplus::BitmapData bits;
    if (bitmap->LockBits(nullptr, Qel::Gdiplus::ImageLockModeRead, Qel::Gdiplus::PixelFormat32bppARGB,
                         &bits) != Qel::Gdiplus::Status::Ok)
        return nullptr;
    // The rows are packed without gaps because Stride may be larger than the row, or negative for
    // rows stored bottom-up, hence the signed offset. At 32 bits a pixel a row 3 pixels wide takes
    // 12 bytes, which already meets the 2-byte row alignment CreateBitmap expects.
    std::vector<BYTE> rows(size_t(bits.Width) * bits.Height * 4);
    for (UINT y = 0; y < bits.Height; ++y)
        std::memcpy(rows.data() + size_t(y) * bits.Width * 4,
                    static_cast<const BYTE*>(bits.Scan0) + ptrdiff_t(y) * bits.Stride,
                    size_t(bits.Width) * 4);
    bitmap->UnlockBits(&bits);
    return CreateBitmap(INT(bits.Width), INT(bits.Height), 1, 32, rows.data());
}

// A metafile picture in a new block of global memory, the metafile its own;
// null (the metafile deleted) when the block cannot be had.
HGLOBAL MetafilePictureBlock(HMETAFILE metafile, LONG xExt, LONG yExt)
{
    // From here the metafile belongs to this function: it ends up in the block or is deleted, so
    // the caller must not delete it after the call. FreeEntryData later deletes it through the
    // block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    if (!block) {
        DeleteMetaFile(metafile);
        return nullptr;
    }
    const METAFILEPICT picture{MM_ANISOTROPIC, xExt, yExt, metafile};
    std::memcpy(GlobalLock(block), &picture, sizeof picture);
    return block;
}

// Copies the structure out but not the metafile: out.hMF is still the one the block owns, so a
// reader may use it but must not delete it, except when the block itself is being freed. A null or
// too short block gives false.
bool ReadMetafilePicture(HGLOBAL block, METAFILEPICT& out)
{
    if (!block || GlobalSize(block) < sizeof(METAFILEPICT)) return false;
    std::memcpy(&out, GlobalLock(block), sizeof out);
    return true;
}

// Reads a little-endian 16-bit value byte by byte, so the address need not be aligned: the bytes
// D7 CD give 0xCDD7.
uint16_t Read16(const BYTE* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// The metafile picture of a Windows metafile file (placeable or not): its
// records as the metafile, its size in hundredths of a millimetre from the
// frame it draws in. Null for bytes that are no metafile that draws.
HGLOBAL MetafilePictureOfFile(const BYTE* bytes, size_t size)
{
    // SetMetaFileBitsEx takes a 32-bit size, so a larger block is turned away before the cast
    // could cut its size down.
    if (!bytes || size > UINT32_MAX) return nullptr;
    Qel::Gdiplus::WmfPlaceableFileHeader header;
    // The size test comes first, so the key and the fields up to byte 15 are read only when all 22
    // bytes of a placeable header are there.
    const bool placeable = size >= 22 && uint32_t(Read16(bytes) | Read16(bytes + 2) << 16) == header.Key;
    if (placeable) {
        header.Left = SHORT(Read16(bytes + 6));
        header.Top = SHORT(Read16(bytes + 8));
        header.Right = SHORT(Read16(bytes + 10));
        header.Bottom = SHORT(Read16(bytes + 12));
        header.Inch = SHORT(Read16(bytes + 14));
    }
    // The placeable header is a file convention and not part of the metafile, so SetMetaFileBitsEx
    // has to start at the records behind it.
    const size_t skip = placeable ? 22 : 0;
    HMETAFILE metafile = SetMetaFileBitsEx(UINT(size - skip), bytes + skip);
    if (!metafile) return nullptr;
    Qel::Gdiplus::MetafileHeader frame;
    {
        // The wrapper serves to work out the frame and lives in its own scope, so it is gone
        // before the handle passes to the block. The placeable header, where there is one,
        // supplies the frame and its units per inch.
        const Qel::Gdiplus::Metafile picture(metafile, placeable ? &header : nullptr);
        // The resolutions are divisors below, so they must be above zero; written as a negated
        // comparison, the test rejects a NaN too.
        if (picture.GetLastStatus() != Qel::Gdiplus::Status::Ok ||
            picture.GetMetafileHeader(&frame) != Qel::Gdiplus::Status::Ok || !(frame.DpiX > 0) ||
            !(frame.DpiY > 0)) {
            DeleteMetaFile(metafile);
            return nullptr;
        }
    }
    // Width over resolution is inches, and an inch is 2540 hundredths of a millimetre: a frame 720
    // wide at 1440 units per inch gives 720 * 2540 / 1440 = 1270, or 12.7 mm.
    return MetafilePictureBlock(metafile, LONG(std::lround(frame.Width * 2540.0 / frame.DpiX)),
                                LONG(std::lround(frame.Height * 2540.0 / frame.DpiY)));
}

// The metafile picture of the clipboard: the desktop hands metafiles over
// as their files, a Windows metafile or, when it offers none, an enhanced
// one, of which a Windows metafile carrying it is made (as the clipboard
// makes its metafile format of an enhanced metafile). Null when there is
// none; failed is set when one was there but could not be kept.
HGLOBAL FetchMetafilePicture(IDataObject* data, bool& failed)
{
    // A Windows metafile that is offered settles the matter: if its bytes do not make a picture,
    // the result is null and the enhanced one is not tried. FetchBlock keeps global memory and
    // streams, so a medium that arrives as TYMED_MFPICT counts as none.
    if (HGLOBAL file = FetchBlock(data, CF_METAFILEPICT, TYMED_MFPICT | TYMED_HGLOBAL, failed)) {
        HGLOBAL picture = MetafilePictureOfFile(static_cast<const BYTE*>(GlobalLock(file)), GlobalSize(file));
        GlobalFree(file);
        return picture;
    }
    // Without this test a metafile that was there but could not be copied would be replaced by the
    // enhanced one, and the failure would no longer be the clear outcome of the call.
    if (failed) return nullptr;
    HGLOBAL file = FetchBlock(data, CF_ENHMETAFILE, TYMED_ENHMF | TYMED_HGLOBAL, failed);
    if (!file || GlobalSize(file) > UINT32_MAX) {
        GlobalFree(file);
        return nullptr;
    }
    HENHMETAFILE enhanced =
        SetEnhMetaFileBits(UINT(GlobalSize(file)), static_cast<const BYTE*>(GlobalLock(file)));
    GlobalFree(file);
    if (!enhanced) return nullptr;
    // The first call, without a buffer, answers the size needed; the second fills the buffer and
    // has to report that same size. A conversion that gives nothing leaves failed unset, so the
    // entry is kept without a metafile.
    std::vector<BYTE> records(GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, nullptr));
    const bool made = !records.empty() && GetWinMetaFileBits(enhanced, UINT(records.size()), records.data(),
                                                             MM_ANISOTROPIC, nullptr) == records.size();
    DeleteEnhMetaFile(enhanced);
    return made ? MetafilePictureOfFile(records.data(), records.size()) : nullptr;
}

// Compares the mapping mode and the two extents; the records are not read. A missing or too short
// block on either side gives false.
bool SameMetafilePictures(HGLOBAL a, HGLOBAL b)
{
    METAFILEPICT x, y;
    return ReadMetafilePicture(a, x) && ReadMetafilePicture(b, y) && x.mm == y.mm && x.xExt == y.xExt &&
           x.yExt == y.yExt;
}

// A Windows metafile file of the picture as the clipboard hands metafiles
// to the desktop: a placeable header framing it at its size (in a unit
// fine enough for the header's fields), then a copy of the metafile's
// records. Null when the copy fails.
HGLOBAL MetafilePictureAsFile(HGLOBAL block)
{
    METAFILEPICT picture;
    if (!ReadMetafilePicture(block, picture)) return nullptr;
    // Works on a copy in memory, so the entry's own metafile stays as it is and can be restored
    // again later.
    HMETAFILE copy = CopyMetaFileW(picture.hMF, nullptr);
    if (!copy) return nullptr;
    std::vector<BYTE> records(GetMetaFileBitsEx(copy, 0, nullptr));
    const bool read =
        !records.empty() && GetMetaFileBitsEx(copy, UINT(records.size()), records.data()) == records.size();
    DeleteMetaFile(copy);
    if (!read) return nullptr;
    // Extents may be negative, and the header needs a plain size. When either is zero there is no
    // frame to state, so the file is the bare records, which MetafilePictureOfFile also accepts.
    const LONG width = std::abs(picture.xExt), height = std::abs(picture.yExt);
    const bool framed = width > 0 && height > 0;
    int inch = 1440;
    // The header's fields are signed 16-bit, so the unit is halved until the longer side fits. A
    // width of 100000 (one metre) would be 56693 at 1440 units per inch; at 720 it is 28346 and
    // fits. The loop stops at 1, so inch cannot reach zero.
    while (inch > 1 && std::max(width, height) * double(inch) / 2540.0 > 32767.0)
        inch /= 2;
    const size_t head = framed ? 22 : 0;
    HGLOBAL file = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, head + records.size());
    if (!file) return nullptr;
    BYTE* out = static_cast<BYTE*>(GlobalLock(file));
    if (framed) {
        // In order: the two halves of the key, the handle, left, top, right, bottom, units per
        // inch and two reserved words. MetafilePictureOfFile reads the same layout, with left at
        // byte 6 and the unit at byte 14.
        const uint16_t words[10] = {0xCDD7,
                                    0x9AC6,
                                    0,
                                    0,
                                    0,
                                    uint16_t(std::lround(width * double(inch) / 2540.0)),
                                    uint16_t(std::lround(height * double(inch) / 2540.0)),
                                    uint16_t(inch),
                                    0,
                                    0};
        // The checksum is the XOR of the ten words before it. They take bytes 0 to 19, and the
        // checksum fills 20 and 21, which makes up the 22 bytes of head.
        uint16_t check = 0;
        for (int i = 0; i < 10; ++i) {
            out[2 * i] = BYTE(words[i]);
            out[2 * i + 1] = BYTE(words[i] >> 8);
            check ^= words[i];
        }
        out[20] = BYTE(check);
        out[21] = BYTE(check >> 8);
    }
    std::memcpy(out + head, records.data(), records.size());
    return file;
}

// The bitmap's size and bits per pixel, and its bits.
struct BitmapContent
{
    BITMAP header{};
    std::vector<BYTE> bits;
};

// Fails unless every byte is read, so callers can compare or copy bits without looking at a
// partial result. The size is the row width in bytes times the height: 10 rows of 40 bytes give
// 400.
bool ReadBitmap(HBITMAP bitmap, BitmapContent& out)
{
    if (!GetObjectW(bitmap, int(sizeof(BITMAP)), &out.header) || out.header.bmHeight <= 0 ||
        out.header.bmWidthBytes <= 0)
        return false;
    out.bits.resize(size_t(out.header.bmHeight) * size_t(out.header.bmWidthBytes));
    return GetBitmapBits(bitmap, LONG(out.bits.size()), out.bits.data()) == LONG(out.bits.size());
}

// Size and depth are compared along with the bits, since a 2 by 8 and a 4 by 4 bitmap could hold
// the same run of bytes.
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
    // At 32 bits a pixel the rows are already multiples of 4 bytes, as a device-independent bitmap
    // requires, so the bits can be copied below in one piece. Another depth would need padding and
    // perhaps a colour table, and gives null.
    if (!ReadBitmap(bitmap, content) || content.header.bmBitsPixel != 32) return nullptr;
    constexpr size_t kHeader = 40;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeader + content.bits.size());
    if (!dib) return nullptr;
    BYTE* out = static_cast<BYTE*>(GlobalLock(dib));
    // Writes the header fields low byte first. Fields not written, among them the compression,
    // keep the zero from GMEM_ZEROINIT, which stands for uncompressed pixels.
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = BYTE(value >> (8 * i));
    };
    put32(0, uint32_t(kHeader));
    put32(4, uint32_t(content.header.bmWidth));
    // A negative height marks the first row as the top one, which is the order GetBitmapBits
    // delivers: 100 rows are stored as -100, or 0xFFFFFF9C.
    put32(8, uint32_t(-content.header.bmHeight)); // top-down
    out[12] = 1;                                  // planes
    out[14] = 32;                                 // bits per pixel
    put32(20, uint32_t(content.bits.size()));
    std::memcpy(out + kHeader, content.bits.data(), content.bits.size());
    return dib;
}

// Reads up to the first zero or the end of the block, whichever comes first. The block's size
// alone is not the text's length, as an allocation can be larger than asked for, and a terminator
// may be missing. An odd last byte is ignored.
std::u16string WideText(HGLOBAL block)
{
    const auto* units = static_cast<const char16_t*>(GlobalLock(block));
    const size_t count = GlobalSize(block) / sizeof(char16_t);
    size_t length = 0;
    while (units && length < count && units[length])
        ++length;
    return units ? std::u16string(units, length) : std::u16string();
}

// The same for text in 8-bit units; the bytes stay in their code page, and GetEntryInfo converts
// them when it needs to show them.
std::string ByteText(HGLOBAL block)
{
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    const size_t count = GlobalSize(block);
    size_t length = 0;
    while (bytes && length < count && bytes[length])
        ++length;
    return bytes ? std::string(bytes, length) : std::string();
}

// Two empty blocks are equal, and the size test keeps memcmp from being handed their pointers.
bool SameBytes(HGLOBAL a, HGLOBAL b)
{
    const SIZE_T size = GlobalSize(a);
    return size == GlobalSize(b) && (size == 0 || std::memcmp(GlobalLock(a), GlobalLock(b), size) == 0);
}

// One matching format is enough: entries with the same text are equal even if their drawings
// differ. A slot filled on one side alone is skipped and counts neither way. The bitmaps are
// compared last, outside the loop, because they live in their own field and not in a slot.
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
        case CZorClipboardManager::kMetafileSlot:
            equal = SameMetafilePictures(a, b);
            break;
        default: // HTML is never compared
            break;
        }
        if (equal) return true;
    }
    if (fresh.bitmap && other.bitmap && SameBitmaps(fresh.bitmap, other.bitmap)) return true;
    return false;
}

// Leaves the handles null and the flags zero, so a second call on the same entry does nothing. The
// metafile's handle is stored inside the slot's block, so once that block is freed it could no
// longer be reached.
void FreeEntryData(CZorClipboardManager::Entry& entry)
{
    // The metafile picture's metafile goes before its memory.
    METAFILEPICT picture;
    if (ReadMetafilePicture(entry.slots[CZorClipboardManager::kMetafileSlot], picture))
        DeleteMetaFile(picture.hMF);
    for (int slot = 0; slot < CZorClipboardManager::kSlotCount; ++slot) {
        if (entry.slots[slot]) GlobalFree(entry.slots[slot]);
        entry.slots[slot] = nullptr;
    }
    if (entry.bitmap) DeleteObject(entry.bitmap);
    entry.bitmap = nullptr;
    entry.slotFlags = 0;
}

// The capacity counts the terminator and must be at least 1, which GetEntryInfo checks before it
// calls. With a capacity of 4, "Hello" becomes "Hel" and a zero.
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
    // The items themselves are not used; the walk is made for its effect on them. GetNext moves
    // the position on, and the loop ends at position 0 or at the first null item.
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
    // Keeps the order of kOleObjectFormats, on which the answer of GetOleObjectFormat depends.
    for (const WCHAR* name : ZorClipboardManagerImpl::kOleObjectFormats)
        m_oleFormats.push_back(RegisterClipboardFormatW(name));
}

// Deleting an Entry does not free its handles, so they are released here by hand. The listeners
// are not told, and the system clipboard keeps what it has.
CZorClipboardManager::~CZorClipboardManager()
{
    for (auto& entry : m_entries)
        ZorClipboardManagerImpl::FreeEntryData(*entry);
}

// Goes through a copy of the list, so a listener may add or remove listeners from within the call.
// One removed during the round can still be called in it, so it has to stay alive until the round
// is over.
void CZorClipboardManager::Notify(int index, int event)
{
    const std::vector<IZorClipboardListener*> listeners = m_listeners;
    for (IZorClipboardListener* listener : listeners)
        listener->OnClipboardEntriesChanged(index, event);
}

// The index must be valid, as it is not checked here. Removing an entry shifts those behind it, so
// the remembered position is dropped rather than adjusted. Telling the listeners is left to the
// caller.
void CZorClipboardManager::DeleteEntryAt(int index)
{
    ZorClipboardManagerImpl::FreeEntryData(*m_entries[size_t(index)]);
    m_entries.erase(m_entries.begin() + index);
    m_lastRestored = -1;
}

// A listener added twice is called twice for each event; RemoveListener takes out all its
// registrations at once.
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
    // The text and picture flags are left out here and added below according to what is really
    // handed out, so an entry with both picture kinds reports just the bitmap.
    DWORD out = entry.slotFlags & (kZorSlotNative | kZorSlotHtml | kZorSlotDrawing);
    bool hasText = false;
    if (entry.slots[0] || entry.slots[1]) {
        std::u16string wide;
        if (entry.slots[0]) {
            wide = ZorClipboardManagerImpl::WideText(entry.slots[0]);
        } else {
            const std::string bytes = ZorClipboardManagerImpl::ByteText(entry.slots[1]);
            // The first call measures, the second converts, and the last resize cuts the string to
            // what was written, with a negative answer taken as zero. Text from either slot is
            // reported as Unicode text, because that is what the buffer holds.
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
    // A picture entry hands out its bitmap, else its metafile picture.
    if (entry.bitmap) {
        // The handle still belongs to the entry: the caller must not free it, and it is good until
        // the entry is removed.
        if (value) *value = entry.bitmap;
        if (flags) *flags = out | kZorSlotBitmap;
        return 1;
    }
    if (entry.slots[kMetafileSlot]) {
        if (value) *value = entry.slots[kMetafileSlot];
        if (flags) *flags = out | kZorSlotMetafile;
        return 1;
    }
    if (flags) *flags = out;
    // Reached for entries without a picture. If there is no text either, a string from the
    // program's resources takes its place, so that the entry has something to show in a list. A
    // picture entry without text has returned by now, with an empty string.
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
    // Has to come after the comparison with m_lastRestored above, because it resets that field.
    // The listeners are told last, so they see the list without the entry.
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
    // RestoreEntry sets this bit while it changes the clipboard. A capture asked for in that time
    // answers 1 without reading, so a half-written clipboard does not become an entry.
    if (m_state & 0x4) return 1;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data) return 0;
    auto entry = std::make_unique<Entry>();
    bool failed = false;
    // After the first failure the remaining fetches are skipped, so a later success cannot
    // overwrite failed. The format is noted even when the slot stays empty; GetEntryFormats
    // therefore checks the slot as well.
    auto take = [&](int slot, UINT format, DWORD media) {
        if (failed) return;
        entry->formats[slot] = format;
        entry->slots[slot] = FetchBlock(data, format, media, failed);
        if (entry->slots[slot]) entry->slotFlags |= kSlotFlags[slot];
    };
    take(0, CF_UNICODETEXT, TYMED_HGLOBAL);
    // The 8-bit text and the HTML serve as substitutes: each is fetched when the Unicode text or
    // the native data is missing. The kind is asked for when native data was found and otherwise
    // stays 0.
    if (!entry->slots[0]) take(1, CF_TEXT, TYMED_HGLOBAL);
    take(2, m_native, TYMED_HGLOBAL);
    if (entry->slots[2] && m_ownDataKind) entry->kind = m_ownDataKind();
    if (!entry->slots[2]) take(3, m_html, TYMED_HGLOBAL);
    take(4, m_drawing, TYMED_ISTREAM | TYMED_HGLOBAL);
    if (!failed) {
        // The picture is listed as CF_BITMAP, though FetchBitmap reads it as CF_DIB and
        // RestoreEntry writes it as CF_DIB.
        entry->formats[kBitmapSlot] = CF_BITMAP;
        entry->bitmap = FetchBitmap(data);
        if (entry->bitmap) entry->slotFlags |= kSlotFlags[kBitmapSlot];
    }
    if (!failed) {
        entry->formats[kMetafileSlot] = CF_METAFILEPICT;
        entry->slots[kMetafileSlot] = FetchMetafilePicture(data, failed);
        if (entry->slots[kMetafileSlot]) entry->slotFlags |= kSlotFlags[kMetafileSlot];
    }
    data->Release();
    // An entry is kept whole or not at all: what was already fetched is freed, and the history and
    // the listeners are left alone.
    if (failed) {
        FreeEntryData(*entry);
        return 0;
    }
    if (!entry->slotFlags) {
        Notify(0, kZorClipNothingKept);
        return 0;
    }
    // The comparison is with the newest entry alone, so content that matches an older one is added
    // again. A duplicate answers 1 but raises no event.
    if (!m_entries.empty() && EntriesEqual(*entry, *m_entries.front())) {
        FreeEntryData(*entry);
        return 1;
    }
    // Makes room before the insertion: with 16 entries the one at index 15 goes, and the new one
    // brings the count back to 16. The listeners hear of the removal first, then of the addition.
    while (GetEntryCount() >= m_maxEntries) {
        DeleteEntryAt(m_maxEntries - 1);
        Notify(m_maxEntries - 1, kZorClipEntryRemoved);
    }
    m_entries.insert(m_entries.begin(), std::move(entry));
    // The new entry is what the clipboard holds now, so removing it clears the clipboard as well.
    // This has to follow the loop above, where DeleteEntryAt resets the field.
    m_lastRestored = 0;
    Notify(0, kZorClipEntryAdded);
    return 1;
}

int CZorClipboardManager::RestoreEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return 0;
    m_state |= 0x4;
    // Clears the bit on every way out, the early returns included; if it stayed set,
    // CaptureClipboard would stop capturing for good.
    struct ClearBit
    {
        DWORD& state;
        ~ClearBit() { state &= ~DWORD(0x4); }
    } clear{m_state};
    // Any OLE data object is taken off first, then the clipboard is opened for plain blocks. Once
    // it is open, each way out has to close it again.
    if (FAILED(OleSetClipboard(nullptr)) || !OpenClipboard(nullptr)) return 0;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return 0;
    }
    const Entry& entry = *m_entries[size_t(index)];
    // A block that cannot be copied or placed is passed over and the rest still go back, so the
    // result is 1 even then. The bitmap slot is empty in this array; its picture follows after the
    // loop.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!entry.slots[slot]) continue;
        // The metafile picture goes back as the desktop takes metafiles: a
        // file of a copy of its metafile (nothing when the copy fails).
        HGLOBAL copy = slot == kMetafileSlot
                           ? ZorClipboardManagerImpl::MetafilePictureAsFile(entry.slots[slot])
                           : ZorClipboardManagerImpl::CopyBlock(entry.slots[slot]);
        // A block the clipboard does not take stays the caller's.
        if (copy && !SetClipboardData(entry.formats[slot], copy)) GlobalFree(copy);
    }
    // The picture goes back as the desktop takes pictures: a copy of the
    // bitmap as a device-independent bitmap.
    if (entry.bitmap)
        if (HGLOBAL dib = ZorClipboardManagerImpl::BitmapAsDib(entry.bitmap))
            if (!SetClipboardData(CF_DIB, dib)) GlobalFree(dib);
    CloseClipboard();
    // The entry keeps its place in the history and no event is raised; the position is remembered
    // so that RemoveEntry can clear the clipboard along with it.
    m_lastRestored = index;
    return 1;
}

// Asks the system clipboard as it is now, not the history. For an entry, the list from
// GetEntryFormats can be given to HasOleObjectFormat.
UINT CZorClipboardManager::GetOleObjectFormat()
{
    for (UINT format : m_oleFormats)
        if (IsClipboardFormatAvailable(format)) return format;
    return 0;
}

void CZorClipboardManager::GetEntryFormats(std::vector<UINT>& out, int index)
{
    // Cleared before the index is checked, so a bad index gives an empty list and not the caller's
    // old one. An entry with Unicode text and a bitmap gives CF_UNICODETEXT, then CF_BITMAP.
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
    // 0 stands for an index out of range as well as for an entry captured without native data or
    // without a function to ask for the kind.
    return index >= 0 && index < GetEntryCount() ? m_entries[size_t(index)]->kind : 0;
}
