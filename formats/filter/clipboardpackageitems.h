// The clipboard items that read other programs' packages (they never
// write): slides as an embedded presentation (a compound file whose
// "Package" stream holds a presentation package), and shapes, text and
// tables as clipboard drawing packages. Each is offered under its own
// clipboard format and reads the data of the format below; the path its
// import is given holds that data. The document read from it is pasted as a
// copy of the item's kind through the clipboard paste site.
#pragma once

#include "document/pages/document.h"
#include "formats/filter/builtinitems.h"

#include <memory>

class CZorFilterItemPPTXInternalBase : public CZorBuiltInFilterItem
{
public:
    CZorFilterItemPPTXInternalBase(int row, int kind) : CZorBuiltInFilterItem(row), m_kind(kind) {}
    // 1 when the content was pasted; 0 when the data could not be read or
    // nothing was pasted.
    [[nodiscard]] int ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR* options,
                               int capacity) override;
    // Nothing is written: answers 0, as every item that cannot write does.
    [[nodiscard]] int Export(IZorMarker*, const WCHAR*, const WCHAR*) override { return 0; }

protected:
    [[nodiscard]] virtual CZorDocumentPtr ReadDocument(const WCHAR* path) = 0;

private:
    int m_kind;
};

class CZorFilterItemPPTXInternalSlides final : public CZorFilterItemPPTXInternalBase
{
public:
    CZorFilterItemPPTXInternalSlides();

protected:
    [[nodiscard]] CZorDocumentPtr ReadDocument(const WCHAR* path) override;
};

// Shapes, text and tables differ only in their row and payload kind.
class CZorFilterItemPPTXInternalDrawing : public CZorFilterItemPPTXInternalBase
{
public:
    using CZorFilterItemPPTXInternalBase::CZorFilterItemPPTXInternalBase;

protected:
    [[nodiscard]] CZorDocumentPtr ReadDocument(const WCHAR* path) override;
};

class CZorFilterItemPPTXInternalShapes final : public CZorFilterItemPPTXInternalDrawing
{
public:
    CZorFilterItemPPTXInternalShapes();
};

class CZorFilterItemPPTXInternalText final : public CZorFilterItemPPTXInternalDrawing
{
public:
    CZorFilterItemPPTXInternalText();
};

class CZorFilterItemPPTXInternalTable final : public CZorFilterItemPPTXInternalDrawing
{
public:
    CZorFilterItemPPTXInternalTable();
};

// The Office drawing shape format: the clipboard file at the path read into
// an HTML document whose paragraphs the HTML paragraph import inserts
// (formats/filter/msdofilter.h). Nothing is written.
class CZorFilterItemMSDO final : public CZorBuiltInFilterItem
{
public:
    CZorFilterItemMSDO();
    // 1 when a paragraph was inserted, or when the file's document holds
    // nothing to insert; 0 when it cannot be read or no insert succeeded.
    [[nodiscard]] int ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR* options,
                               int capacity) override;
};

// Whether a row of the built-in table is one of these items, and a new item
// for it (null for another row).
bool IsClipboardPackageRow(int row);
std::unique_ptr<CZorFilterItem> CreateClipboardPackageItem(int row);

// The registered clipboard format whose data the item offered under the
// format reads: "Embedded Object" for "Tolvira 12.0 Internal Slides", "Art::GVML
// ClipFormat" for "Tolvira 12.0 Internal Shapes", the text and table formats
// their own; 0 for any other format.
UINT ZorClipboardPackageDataFormat(UINT itemFormat);
