#include "formats/filter/builtinitems.h"

#include "formats/filter/clipboardcontent.h"
#include "formats/filter/packageitems.h"
#include "formats/strings.h"
#include "foundation/string/qelstring.h"
#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kPackage = FILTER_IMPORT | FILTER_EXPORT | FILTER_DIRECT;

const BuiltInFilterRow kRows[kBuiltInFilterCount] = {
    {17532, nullptr, 17533, kPackage, 0, nullptr, 0x10100, 0x11900, 0x10400, u"*.VMTP", u".VMTP"},
    {17534, nullptr, 17535, kPackage, 0, nullptr, 0x10200, 0x11700, 0x10200, u"*.ZTHEME", u".ZTHEME"},
    {17544, nullptr, 17545, kPackage, 0, nullptr, 0x10300, 0x11600, 0x10100, u"*.PPTX", u".PPTX"},
    {17540, nullptr, 17541, kPackage, 0, nullptr, 0x10700, 0x11A00, 0x10500, u"*.POTX", u".POTX"},
    {17542, nullptr, 17543, kPackage, 0, nullptr, 0x10800, 0x11B00, 0x10600, u"*.PPSX", u".PPSX"},
    {17546, nullptr, 17547, kPackage, 0, nullptr, 0x10400, 0x11800, 0x10300, u"*.THMX", u".THMX"},
    {17536, nullptr, 17537, kPackage, 0, nullptr, 0x10900, 0, 0x10700, u"*.ODP", u".ODP"},
    {17538, nullptr, 17539, 0x6, 0, nullptr, 0x10B00, 0, 0x10A00, u"*.PDF", u".PDF"},
    {17510, nullptr, 17511, 0x25, CF_BITMAP, nullptr, 0, 0x10F00, 0, nullptr, nullptr},
    {17512, nullptr, 17513, 0x27, CF_DIB, nullptr, 0, 0x11000, 0, nullptr, nullptr},
    {17522, nullptr, 17523, 0x27, 0, u"PNG", 0, 0x10B00, 0, nullptr, nullptr},
    {17514, nullptr, 17515, 0x27, 0, u"GIF", 0, 0x10C00, 0, nullptr, nullptr},
    {17516, nullptr, 17517, 0x27, 0, u"JFIF", 0, 0x10D00, 0, nullptr, nullptr},
    {0, u"TIFF", 17527, 0x27, CF_TIFF, nullptr, 0, 0x10E00, 0, nullptr, nullptr},
    {17518, nullptr, 17519, 0x25, CF_METAFILEPICT, nullptr, 0, 0x11100, 0, nullptr, nullptr},
    {0, u"TXT", 17525, 0x27, CF_TEXT, nullptr, 0, 0x10800, 0, nullptr, nullptr},
    {0, u"UNICODETXT", 17529, 0x27, CF_UNICODETEXT, nullptr, 0, 0x10700, 0, nullptr, nullptr},
    {17508, nullptr, 17509, 0x27, 0, u"Tolvira 2010 Native", 0, 0x10100, 0, nullptr, nullptr},
    {0, u"XHTML", 17531, 0x27, 0, u"HTML Format", 0x10500, 0x10600, 0x10800, nullptr, nullptr},
    {17520, nullptr, 17521, 0x25, 0, u"Office Drawing Shape Format", 0x10600, 0x10A00, 0x10900, nullptr,
     nullptr},
    {17502, nullptr, 17503, 0x21, 0, u"PowerPoint 12.0 Internal Slides", 0, 0x10200, 0, nullptr, nullptr},
    {17500, nullptr, 17501, 0x21, 0, u"PowerPoint 12.0 Internal Shapes", 0, 0x10300, 0, nullptr, nullptr},
    {17506, nullptr, 17505, 0x21, 0, u"Art::Text ClipFormat", 0, 0x10400, 0, nullptr, nullptr},
    {17504, nullptr, 17504, 0x21, 0, u"Art::Table ClipFormat", 0, 0x10500, 0, nullptr, nullptr},
};

IZorClipboardContent* g_clipboardContent = nullptr;

bool SameName(const WCHAR* a, const char16_t* b)
{
    return a && std::u16string_view(a) == std::u16string_view(b);
}

// A block of global memory with the bytes in the medium.
int HandOver(const void* bytes, size_t size, STGMEDIUM* medium)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return 0;
    if (size) std::memcpy(GlobalLock(block), bytes, size);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return 1;
}

} // namespace

IZorClipboardContent* GetZorClipboardContent()
{
    return g_clipboardContent;
}

void SetZorClipboardContent(IZorClipboardContent* content)
{
    g_clipboardContent = content;
}

int CZorBuiltInFilterItem::CanRenderClipboard()
{
    return SameName(info.name, u"PNG") || SameName(info.name, u"UNICODETXT") ? 1 : 0;
}

int CZorBuiltInFilterItem::RenderClipboard(STGMEDIUM* medium)
{
    IZorClipboardContent* content = g_clipboardContent;
    if (!content || !medium) return 0;
    if (SameName(info.name, u"PNG")) {
        std::vector<BYTE> png;
        return content->GetPicturePng(png) && !png.empty() ? HandOver(png.data(), png.size(), medium) : 0;
    }
    if (SameName(info.name, u"UNICODETXT")) {
        std::u16string text;
        if (!content->GetPlainText(text)) return 0;
        return HandOver(text.c_str(), (text.size() + 1) * sizeof(char16_t), medium);
    }
    return 0;
}

void SetFilterText(WCHAR* field, size_t count, const WCHAR* text)
{
    std::memset(field, 0, count * sizeof(WCHAR));
    if (!text || count == 0) return;
    for (size_t i = 0; i + 1 < count && text[i]; ++i)
        field[i] = text[i];
}

const BuiltInFilterRow& GetBuiltInFilterRow(int item)
{
    return kRows[item];
}

void CZorBuiltInFilterItem::Init()
{
    const BuiltInFilterRow& row = kRows[m_row];
    info.size = FILTER_INFO_SIZE;
    info.flags = row.flags;
    if (row.standardFormat)
        info.clipboardFormat = row.standardFormat;
    else if (row.registeredFormat)
        info.clipboardFormat = RegisterClipboardFormatW(row.registeredFormat);
    info.fileOrder = row.fileOrder;
    info.clipboardOrder = row.clipboardOrder;
    info.detectOrder = row.detectOrder;
    HMODULE module = FormatsResourceModule();
    CQelStringW text;
    if (row.nameId) {
        text.LoadShortString(module, row.nameId);
        SetFilterText(info.name, text.GetString());
    } else {
        SetFilterText(info.name, row.name);
    }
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
        // The items live as long as the process, held by the filter list.
        for (int row = 0; row < kBuiltInFilterCount; ++row) {
            CZorFilterItem* item =
                IsPackageFilterRow(row) ? CreatePackageFilterItem(row) : new CZorBuiltInFilterItem(row);
            item->Link();
        }
    });
}
