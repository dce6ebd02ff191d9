/*
 * Describes the built-in filter items from one table and carries out the clipboard work of the
 * plain ones. LinkBuiltInFilterItems creates an item for each row, and Init later copies that row
 * into the item's FilterInfo. ImportEx reads a clipboard file and passes its document, picture or
 * text to the registered paste site; RenderClipboard goes the other way, turning the registered
 * content into a global memory block. Site and content are process-wide pointers set from outside,
 * and while the needed one is null the paste or rendering answers 0.
 */
#include "formats/filter/builtinitems.h"

#include "formats/filter/clipboardcontent.h"
#include "formats/filter/clipboardpackageitems.h"
#include "formats/filter/nativeclipboard.h"
#include "formats/filter/packageitems.h"
#include "formats/filter/xhtmlfilteritem.h"
#include "formats/xhtml/xhtmlexport.h"
#include "foundation/file/filenames.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/nodestructor.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/metafile.h"
#include "platform/ui/systemclipboard.h"
#include "platform/ui/ui.h"
#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"
#include "platform/win/resource.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/imagedib.h"
#include "shape/render/rendercolor.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kPackage = FILTER_IMPORT | FILTER_EXPORT | FILTER_DIRECT;
// Clipboard formats: read and written straight.
constexpr uint32_t kClipboardBothWays = FILTER_IMPORT | FILTER_EXPORT | FILTER_DIRECT | FILTER_CLIPBOARD_ONLY;
// Clipboard formats read straight and never written.
constexpr uint32_t kClipboardImport = FILTER_IMPORT | FILTER_DIRECT | FILTER_CLIPBOARD_ONLY;
// The program's own clipboard formats: read only, not straight.
constexpr uint32_t kClipboardPrivate = FILTER_IMPORT | FILTER_CLIPBOARD_ONLY;
// Written straight, never read (the PDF export).
constexpr uint32_t kExportDirect = FILTER_EXPORT | FILTER_DIRECT;

// The position in the table is the item's number: Init and GetBuiltInFilterRow index it with the
// BuiltInFilter value, so a row added or moved here needs the same change in the enum. For
// example, kFilterDIB is 9 and the tenth row carries CF_DIB. A row left out would not stop the
// build; the end of the array would be filled with zeros.
const BuiltInFilterRow kRows[kBuiltInFilterCount] = {
    {17532, nullptr, 17533, kPackage, 0, nullptr, 0x10100, 0x11900, 0x10400, u"*.VMTP", u".VMTP"},
    {17534, nullptr, 17535, kPackage, 0, nullptr, 0x10200, 0x11700, 0x10200, u"*.ZTHEME", u".ZTHEME"},
    {17544, nullptr, 17545, kPackage, 0, nullptr, 0x10300, 0x11600, 0x10100, u"*.PPTX", u".PPTX"},
    {17540, nullptr, 17541, kPackage, 0, nullptr, 0x10700, 0x11A00, 0x10500, u"*.POTX", u".POTX"},
    {17542, nullptr, 17543, kPackage, 0, nullptr, 0x10800, 0x11B00, 0x10600, u"*.PPSX", u".PPSX"},
    {17546, nullptr, 17547, kPackage, 0, nullptr, 0x10400, 0x11800, 0x10300, u"*.THMX", u".THMX"},
    {17536, nullptr, 17537, kPackage, 0, nullptr, 0x10900, 0, 0x10700, u"*.ODP", u".ODP"},
    {17538, nullptr, 17539, kExportDirect, 0, nullptr, 0x10B00, 0, 0x10A00, u"*.PDF", u".PDF"},
    {17510, nullptr, 17511, kClipboardImport, CF_BITMAP, nullptr, 0, 0x10F00, 0, nullptr, nullptr},
    {17512, nullptr, 17513, kClipboardBothWays, CF_DIB, nullptr, 0, 0x11000, 0, nullptr, nullptr},
    {17522, nullptr, 17523, kClipboardBothWays, 0, u"PNG", 0, 0x10B00, 0, nullptr, nullptr},
    {17514, nullptr, 17515, kClipboardBothWays, 0, u"GIF", 0, 0x10C00, 0, nullptr, nullptr},
    {17516, nullptr, 17517, kClipboardBothWays, 0, u"JFIF", 0, 0x10D00, 0, nullptr, nullptr},
    {0, u"TIFF", 17527, kClipboardBothWays, CF_TIFF, nullptr, 0, 0x10E00, 0, nullptr, nullptr},
    {17518, nullptr, 17519, kClipboardImport, CF_METAFILEPICT, nullptr, 0, 0x11100, 0, nullptr, nullptr},
    {0, u"TXT", 17525, kClipboardBothWays, CF_TEXT, nullptr, 0, 0x10800, 0, nullptr, nullptr},
    {0, u"UNICODETXT", 17529, kClipboardBothWays, CF_UNICODETEXT, nullptr, 0, 0x10700, 0, nullptr, nullptr},
    {17508, nullptr, 17509, kClipboardBothWays, 0, u"Tolvira 2010 Native", 0, 0x10100, 0, nullptr, nullptr},
    {0, u"XHTML", 17531, kClipboardBothWays, 0, u"HTML Format", 0x10500, 0x10600, 0x10800, nullptr, nullptr},
    {17520, nullptr, 17521, kClipboardImport, 0, u"Office Drawing Shape Format", 0x10600, 0x10A00, 0x10900,
     nullptr, nullptr},
    {17502, nullptr, 17503, kClipboardPrivate, 0, u"Tolvira 12.0 Internal Slides", 0, 0x10200, 0, nullptr,
     nullptr},
    {17500, nullptr, 17501, kClipboardPrivate, 0, u"Tolvira 12.0 Internal Shapes", 0, 0x10300, 0, nullptr,
     nullptr},
    {17506, nullptr, 17505, kClipboardPrivate, 0, u"Art::Text ClipFormat", 0, 0x10400, 0, nullptr, nullptr},
    {17504, nullptr, 17504, kClipboardPrivate, 0, u"Art::Table ClipFormat", 0, 0x10500, 0, nullptr, nullptr},
};

// Not owned: the setter only replaces the pointer, so whoever registers a content must withdraw it
// before destroying it.
IZorClipboardContent* g_clipboardContent = nullptr;

// A block of global memory with the bytes in the medium.
// Copies bytes into a fresh global block handed to the medium, followed by
// `padding` zero bytes; nothing is handed over when the block cannot be made
// or locked.
int HandOver(const void* bytes, size_t size, STGMEDIUM* medium, size_t padding = 0)
{
    // GMEM_ZEROINIT supplies the padding, so only the bytes themselves are copied. A picture of
    // 100 bytes with padding 1 takes a block of 101 whose last byte stays zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size + padding);
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target) {
        if (block) GlobalFree(block);
        return 0;
    }
    if (size) std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    // From here the block belongs to the medium. With pUnkForRelease null, the receiver's
    // ReleaseStgMedium frees it, so it must not be freed here as well.
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return 1;
}

IZorClipboardPasteSite* g_clipboardPasteSite = nullptr;

// Larger clipboard files are refused rather than read whole.
constexpr long kMaxClipboardFile = 512L << 20;
// Texts longer than this warn before they are pasted.
constexpr size_t kLongPasteText = 3500;

bool ReadClipboardFile(const WCHAR* path, std::vector<BYTE>& out)
{
    out.clear();
    if (!path || !*path) return false;
    FILE* file = std::fopen(QelUtf16ToUtf8(path).c_str(), "rb");
    if (!file) return false;
    // The size is found by seeking to the end; ftell answers -1 on failure, which the range test
    // below catches. A file of exactly 536,870,912 bytes still passes. An empty file counts as
    // read and leaves the vector empty, so callers must deal with no bytes themselves.
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = read && size >= 0 && size <= kMaxClipboardFile && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        out.resize(size_t(size));
        read = size == 0 || std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    if (!read) out.clear();
    return read;
}

// The picture's file name under which a picture item pastes.
const char16_t* PictureExtension(int row)
{
    // The null answer also tells ImportEx that a row is no picture, so adding a case here makes
    // that row paste through a temporary picture file.
    switch (row) {
    case kFilterBMP:
    case kFilterDIB:
        return u"bmp";
    case kFilterPNG:
        return u"png";
    case kFilterGIF:
        return u"gif";
    case kFilterJPEG:
        return u"jpg";
    case kFilterTIFF:
        return u"tif";
    default:
        return nullptr;
    }
}

// The bytes written to a temporary picture file of the extension and pasted
// from there; the file goes afterwards (the picture keeps its own copy).
int PastePictureBytes(IZorMarker* marker, const std::vector<BYTE>& bytes, const char16_t* extension)
{
    IZorClipboardPasteSite* site = g_clipboardPasteSite;
    if (!site || !marker || bytes.empty()) return 0;
    CQelStringW made;
    if (!MakeTempFilePath(CQelStringW(u"~X"), made)) return 0;
    // The bytes go to the name with the picture's extension, so a file under the first name would
    // be left behind; the remove at the end deletes only the second one.
    std::remove(QelUtf16ToUtf8(made.GetString()).c_str());
    CQelStringW path = made;
    ReplaceFileExtension(path, CQelStringW(extension));
    const std::string file = QelUtf16ToUtf8(path.GetString());
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing writes out what is still buffered, so it must come before the paste site opens the
    // file, and a failed close counts as a failed write. The file is removed whether or not the
    // paste worked.
    const bool closed = std::fclose(out) == 0;
    const int pasted = written && closed ? site->PastePictureFile(marker, path) : 0;
    std::remove(file.c_str());
    return pasted ? 1 : 0;
}

// The text of the file up to its first zero: UTF-16 (an odd last byte is
// dropped) or bytes in the ANSI code page.
CQelStringW ClipboardFileText(const std::vector<BYTE>& bytes, bool unicode)
{
    std::u16string text;
    if (unicode) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            // The low byte comes first: the bytes AC 20 make the unit 0x20AC. Stopping at i + 1 <
            // size keeps the second index inside the vector and drops an odd last byte.
            const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
            if (!unit) break;
            text += unit;
        }
    } else {
        // The vector has no terminator of its own, so the length is counted within its bounds. It
        // is passed on explicitly, which keeps a terminating zero out of the converted text. The
        // first conversion call only measures, the second fills the buffer.
        size_t length = 0;
        while (length < bytes.size() && bytes[length])
            ++length;
        if (length > 0 && length <= size_t(INT32_MAX / 2)) {
            const auto* ansi = reinterpret_cast<const char*>(bytes.data());
            const int needed = QelAnsiToUnicode(CP_ACP, 0, ansi, int(length), nullptr, 0);
            if (needed > 0) {
                text.resize(size_t(needed));
                const int made = QelAnsiToUnicode(CP_ACP, 0, ansi, int(length), text.data(), needed);
                text.resize(size_t(made > 0 ? made : 0));
            }
        }
    }
    return CQelStringW(text.c_str(), int(text.size()));
}

} // namespace

std::vector<BYTE> ZorDibToBitmapFile(const BYTE* dib, size_t size)
{
    return QelDibToBmpFile(dib, size);
}

IZorClipboardPasteSite* GetZorClipboardPasteSite()
{
    return g_clipboardPasteSite;
}

void SetZorClipboardPasteSite(IZorClipboardPasteSite* site)
{
    g_clipboardPasteSite = site;
}

// The row decides the route: native package, picture or text. The result is 1 or 0, and the
// options buffer and its capacity are not used. A source without a path gives a null path, which
// ReadClipboardFile refuses.
int CZorBuiltInFilterItem::ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR*, int)
{
    // Clipboard files: each is read once, by its own reader, from its path.
    const WCHAR* path = source.HasPath() ? source.GetPath() : nullptr;
    if (m_row == kFilterSlideNative) {
        // The path holds the clipboard's compound file.
        int kind = 0;
        IZorClipboardPasteSite* site = g_clipboardPasteSite;
        if (!site || !marker) return 0;
        CZorDocumentPtr document = ZorReadNativeClipboard(path, kind);
        // The && tests the document before it is moved from, so the site is called only with a
        // document that was really read.
        return document && site->PasteDocument(marker, kind, std::move(document), false) ? 1 : 0;
    }
    const bool text = m_row == kFilterTEXT || m_row == kFilterUNICODE;
    const char16_t* extension = PictureExtension(m_row);
    // A row that is neither text nor picture, kFilterMETA for instance, ends here before the file
    // is opened.
    if (!text && !extension) return 0;
    std::vector<BYTE> bytes;
    if (!ReadClipboardFile(path, bytes)) return 0;
    if (!text) {
        // A DIB whose header does not fit its size comes back empty, and PastePictureBytes then
        // answers 0 without creating a file.
        if (m_row == kFilterDIB) bytes = ZorDibToBitmapFile(bytes.data(), bytes.size());
        return PastePictureBytes(marker, bytes, extension);
    }
    const CQelStringW characters = ClipboardFileText(bytes, m_row == kFilterUNICODE);
    // A file that begins with a zero character also gives an empty text, and so counts as done.
    if (characters.IsEmpty()) return 1;
    // The message only warns: its answer is not looked at and the paste follows. A length of 3500
    // passes silently, 3501 shows it.
    if (size_t(characters.GetLength()) > kLongPasteText)
        RuzuResourceMessageBox(MB_ICONEXCLAMATION, QelProgramStringModule(), 286);
    IZorClipboardPasteSite* site = g_clipboardPasteSite;
    return site && marker && site->PastePlainText(marker, characters) ? 1 : 0;
}

IZorClipboardContent* GetZorClipboardContent()
{
    return g_clipboardContent;
}

void SetZorClipboardContent(IZorClipboardContent* content)
{
    g_clipboardContent = content;
}

// These cases mirror the branches of RenderClipboard, so a format added to one must be added to
// the other. kFilterTEXT is in neither.
int CZorBuiltInFilterItem::CanRenderClipboard()
{
    switch (m_row) {
    case kFilterSlideNative:
    case kFilterXHTML:
    case kFilterDIB:
    case kFilterPNG:
    case kFilterGIF:
    case kFilterJPEG:
    case kFilterTIFF:
    case kFilterUNICODE:
        return 1;
    default:
        return 0;
    }
}

namespace {

// The image kind a picture item renders in; 0 for the DIB and for items
// that render no picture.
int RenderedImageKind(int row)
{
    switch (row) {
    case kFilterPNG:
        return Qel::Shape::kImagePng;
    case kFilterGIF:
        return Qel::Shape::kImageGif;
    case kFilterJPEG:
        return Qel::Shape::kImageJpeg;
    case kFilterTIFF:
        return Qel::Shape::kImageTiff;
    default:
        return 0;
    }
}

// The content as a picture in the item's format. Formats without
// transparency (DIB, GIF, JPEG) get the picture on opaque white; PNG and
// TIFF keep what the content does not cover transparent.
int RenderPictureToMedium(IZorClipboardContent& content, int row, STGMEDIUM* medium)
{
    const bool opaque = row == kFilterDIB || row == kFilterGIF || row == kFilterJPEG;
    using Qel::Shape::Render::ResolvedColor;
    const ResolvedColor background =
        opaque ? ResolvedColor::FromRgb(255, 255, 255) : ResolvedColor::FromRgb(0, 0, 0, 0);
    const Qel::Memory::SharePtr<Qel::Shape::Render::Image> picture = content.RenderPicture(&background);
    if (!picture.Get() || !picture->GetImpl()) return 0;
    if (row == kFilterDIB) {
        // The bitmap is only a step on the way to the packed DIB. It is deleted before the result
        // is tested, so it is released on failure too.
        HBITMAP bitmap = Qel::Shape::Render::ImageToDibSection(*picture);
        if (!bitmap) return 0;
        uint32_t length = 0;
        HGLOBAL dib = Qel::Shape::Render::BitmapToPackedDib(bitmap, length, false);
        DeleteObject(bitmap);
        if (!dib) return 0;
        // The packed DIB is already a global block, so it goes into the medium directly; HandOver
        // would only copy it again.
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = dib;
        medium->pUnkForRelease = nullptr;
        return 1;
    }
    // The bytes fetched below belong to the encoded stream, which has to stay alive until HandOver
    // has copied them.
    const Qel::Shape::StreamDataPtr encoded = picture->GetImpl()->SaveToStream(RenderedImageKind(row));
    ULONG size = 0;
    const BYTE* bytes = encoded.Get() ? encoded->GetBytes(&size) : nullptr;
    if (!bytes || size == 0) return 0;
    // One zero byte past the picture, as other programs' readers expect.
    return HandOver(bytes, size, medium, 1);
}

} // namespace

// The medium is written only once a rendering has succeeded; on a 0 answer it is as the caller
// left it.
int CZorBuiltInFilterItem::RenderClipboard(STGMEDIUM* medium)
{
    IZorClipboardContent* content = g_clipboardContent;
    if (!content || !medium) return 0;
    if (m_row == kFilterSlideNative) {
        CZorDocument* payload = nullptr;
        int kind = 0;
        std::vector<BYTE> bytes;
        // The order matters: GetPayload fills in the payload and kind that the writer takes, and
        // the || skips the writer when there is no payload.
        if (!content->GetPayload(payload, kind) || !ZorWriteNativeClipboard(payload, kind, bytes)) return 0;
        return HandOver(bytes.data(), bytes.size(), medium);
    }
    if (m_row == kFilterXHTML) {
        // The copy as "HTML Format"; its pictures go into a folder of this
        // rendering's own, which the content keeps until it leaves the
        // clipboard. A rendering that fails hands out nothing.
        CZorDocument* payload = nullptr;
        int kind = 0;
        CZorBaseSlide* page = content->GetContentPage();
        if (!content->GetPayload(payload, kind) || !page) return 0;
        const std::string folder = QelCreateTempFolder("clip-html");
        // The content takes charge of the folder before the export starts, so it is also kept
        // track of when the export fails. If no folder could be made, the export still runs, with
        // an empty folder name.
        if (!folder.empty()) content->KeepRenderFolder(folder);
        CXHTMLExport exporter(page, kind, folder);
        std::string html;
        if (!exporter.ExportToString(html) || html.empty()) return 0;
        return HandOver(html.data(), html.size(), medium);
    }
    // The DIB is named separately because its image kind is 0, the same value as for rows that
    // render no picture.
    if (m_row == kFilterDIB || RenderedImageKind(m_row) != 0)
        return RenderPictureToMedium(*content, m_row, medium);
    if (m_row == kFilterUNICODE) {
        std::u16string text;
        if (!content->GetPlainText(text)) return 0;
        // The extra unit takes in the terminating zero behind c_str(): "Hi" is handed over as 3
        // units, 6 bytes.
        return HandOver(text.c_str(), (text.size() + 1) * sizeof(char16_t), medium);
    }
    return 0;
}

// Clearing the whole field first supplies the terminator and leaves no old characters behind. At
// most count - 1 units are copied, so a field of 4 keeps "ABC" of "ABCDE". A null text, such as
// the pattern of a clipboard row, leaves the field empty.
void SetFilterText(WCHAR* field, size_t count, const WCHAR* text)
{
    std::memset(field, 0, count * sizeof(WCHAR));
    if (!text || count == 0) return;
    for (size_t i = 0; i + 1 < count && text[i]; ++i)
        field[i] = text[i];
}

const BuiltInFilterRow& GetBuiltInFilterRow(int item)
{
    // The index is not checked: it must be from 0 to kBuiltInFilterCount - 1.
    return kRows[item];
}

void CZorBuiltInFilterItem::Init()
{
    const BuiltInFilterRow& row = kRows[m_row];
    info.size = FILTER_INFO_SIZE;
    info.flags = row.flags;
    // A standard number goes before a registered name. Registering a name that another program has
    // already registered returns the same number, which is how both sides meet on formats such as
    // "PNG". Package rows have neither and leave the field untouched.
    if (row.standardFormat)
        info.clipboardFormat = row.standardFormat;
    else if (row.registeredFormat)
        info.clipboardFormat = RegisterClipboardFormatW(row.registeredFormat);
    info.fileOrder = row.fileOrder;
    info.clipboardOrder = row.clipboardOrder;
    info.detectOrder = row.detectOrder;
    HMODULE module = QelProgramStringModule();
    CQelStringW text;
    if (row.nameId) {
        text.LoadShortString(module, row.nameId);
        SetFilterText(info.name, text.GetString());
    } else {
        SetFilterText(info.name, row.name);
    }
    // The string is reused for the description; the name is not affected, since SetFilterText has
    // already copied it into its field.
    text.LoadShortString(module, row.descriptionId);
    SetFilterText(info.description, text.GetString());
    SetFilterText(info.intermediateFormat, u"");
    SetFilterText(info.pattern, row.pattern);
    SetFilterText(info.defaultExtension, row.extension);
}

void LinkBuiltInFilterItems()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The items live as long as the process: the filter list reaches
        // them until the exit, so their store is never destroyed.
        static QelNoDestructor<std::vector<std::unique_ptr<CZorFilterItem>>> items;
        for (int row = 0; row < kBuiltInFilterCount; ++row) {
            if (row == kFilterXHTML) {
                // This item is linked by its own creator's result and does not enter the store
                // below.
                CreateXhtmlFilterItem()->Link();
                continue;
            }
            std::unique_ptr<CZorFilterItem> item = IsPackageFilterRow(row) ? CreatePackageFilterItem(row)
                                                   : IsClipboardPackageRow(row)
                                                       ? CreateClipboardPackageItem(row)
                                                       : std::make_unique<CZorBuiltInFilterItem>(row);
            // Linking before the move is sound because only the unique_ptr moves, also when the
            // vector grows; the item itself keeps its address. Items are linked in table order.
            item->Link();
            items->push_back(std::move(item));
        }
        InstallXhtmlParagraphImport();
    });
}
