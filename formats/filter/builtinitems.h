// The program's built-in filter items: the package formats (design
// templates, theme files, OOXML presentations, templates, shows and themes,
// OpenDocument presentations, PDF) and the clipboard formats. Each item
// describes itself from one row of the built-in table; items whose
// operations do more than the defaults derive from CZorBuiltInFilterItem.
#pragma once

#include "formats/filter/filteritem.h"

#include <vector>

// One row of the built-in table: what Init writes into the FilterInfo.
struct BuiltInFilterRow
{
    UINT nameId;                   // string resource of the name; 0: the literal below
    const WCHAR* name;             // the literal name when nameId is 0
    UINT descriptionId;            // string resource of the description
    uint32_t flags;                // FILTER_*
    UINT standardFormat;           // a CF_ number, 0 when none
    const WCHAR* registeredFormat; // the name of a registered clipboard format, or null
    uint32_t fileOrder;
    uint32_t clipboardOrder;
    uint32_t detectOrder;
    const WCHAR* pattern;   // null for clipboard items
    const WCHAR* extension; // null for clipboard items
};

// The rows by item (the table's order).
enum BuiltInFilter : int
{
    kFilterVMTP,
    kFilterZTHEME,
    kFilterPPTX,
    kFilterPOTX,
    kFilterPPSX,
    kFilterTHMX,
    kFilterODP,
    kFilterPDF,
    kFilterBMP,
    kFilterDIB,
    kFilterPNG,
    kFilterGIF,
    kFilterJPEG,
    kFilterTIFF,
    kFilterMETA,
    kFilterTEXT,
    kFilterUNICODE,
    kFilterSlideNative,
    kFilterXHTML,
    kFilterMSDO,
    kFilterPPTXInternalSlides,
    kFilterPPTXInternalShapes,
    kFilterPPTXInternalText,
    kFilterPPTXInternalTable,
    kBuiltInFilterCount,
};

const BuiltInFilterRow& GetBuiltInFilterRow(int item);

class CZorBuiltInFilterItem : public CZorFilterItem
{
public:
    explicit CZorBuiltInFilterItem(int row) : m_row(row) {}
    // Size, flags, clipboard format, order keys, name, description, the empty
    // intermediate format, pattern and extension, in that order.
    void Init() override;
    int GetRow() const { return m_row; }
    // The picture item renders the clipboard content as PNG, the text item
    // its characters (formats/filter/clipboardcontent.h).
    [[nodiscard]] int RenderClipboard(STGMEDIUM* medium) override;
    int CanRenderClipboard() override;
    // The native item pastes the clipboard package in the compound file at
    // the path as a copy of its kind. The picture items paste the image file
    // at the path (DIB: a packed
    // DIB, made a BMP file first), the text items the text in it (TXT in the
    // ANSI code page, UNICODETXT as UTF-16), through the clipboard paste
    // site (formats/filter/clipboardcontent.h). 1 when pasted; an empty text
    // pastes nothing and answers 1.
    [[nodiscard]] int ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR* options,
                               int capacity) override;

private:
    int m_row;
};

// A packed DIB made a BMP file: the 14-byte file header (with the offset of
// the bits past the header, colour table and masks) and the DIB. Empty for a
// DIB whose header does not fit its size.
std::vector<BYTE> ZorDibToBitmapFile(const BYTE* dib, size_t size);

// Links every built-in item into the filter list; later calls do nothing.
void LinkBuiltInFilterItems();
