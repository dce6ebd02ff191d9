// Table styles in DrawingML: one a:tblStyle (or an inline a:tableStyle) to a
// TableStyle and back, a whole a:tblStyleLst to a TableStyleList and back,
// and the loader of the built-in style list file ("TableStyles.xml") that the
// table engine reads on its first style look-up.
#pragma once

#include "foundation/memory/shareptr.h"
#include "ooxml/sdobject.h"
#include "shape/table/style/tablestylelist.h"

#include <memory>

namespace Qel::Shape::OOXml {

class PictureExportContext;

// A new style from an a:tblStyle or a:tableStyle element; null for null.
std::unique_ptr<Table::TableStyle> ReadTableStyle(const OOXML::CSDObject* style);
// Fills the element (name, background, parts); parts whose element cannot be
// made end the writing.
void WriteTableStyle(const Table::TableStyle& style, OOXML::CSDObject* element,
                     PictureExportContext* context);

// A new list (no loader) with the list's default id and its styles; the
// first style of an id stays. Null for null.
Memory::SharePtr<Table::TableStyleList> ReadTableStyleList(const OOXML::CSDObject* list);
// One a:tblStyle per style of the map, in the map's order, and the default
// id as def (always written: a list needs one).
void WriteTableStyleList(OOXML::CSDObject* list, const Table::TableStyleMap& styles, const GUID& defaultId,
                         PictureExportContext* context);

// The styles of a package's table styles part: each style whose id is not a
// built-in one joins the table engine's list (where the first style of an id
// stays) and the document's own styles; for a built-in id the document's
// styles take the engine's style. 0 when the element is no a:tblStyleLst or
// the engine has no style list.
int ImportTableStyles(const OOXML::CSDObject* list, Table::TableStyleList& documentStyles);
// Writes the document's own styles as the part's a:tblStyleLst.
void ExportTableStyles(OOXML::CSDObject* list, const Table::TableStyleList& documentStyles,
                       PictureExportContext* context);

// Reads a style list file into a map: a resource document of the program's
// own kind (formats/ooxml/drawingml/drawingresource.h) whose body holds the
// a:tblStyleLst, or a file of the list alone. A later style of an id
// replaces an earlier one (the file is the program's own list).
class OOXmlTableStylesLoader final : public Table::TableStylesLoader
{
public:
    void Load(const CQelStringW& path, Table::TableStyleMap& styles) override;
};

} // namespace Qel::Shape::OOXml
