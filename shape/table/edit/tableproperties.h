// A table's part in the exchange of a selection's properties with a property
// bag: the keys a table adds to a form's bag (the widths and heights of the
// selected columns and rows, its option flags and style id, its background
// fill) and the readers through which the user interface takes a column
// width or row height back out of a merged bag. The export and import
// themselves are the table's ExportProperties and ImportProperties.
#pragma once

#include "foundation/property/propertybag.h"
#include "platform/base/wintypes.h"
#include "shape/core/flag.h"

#include <optional>

namespace Qel::Shape::Table {

namespace TableBagKey {
constexpr LONG BackgroundFill = 10100; // nested: the table's effective background fill
constexpr LONG ColumnWidth = 10101;    // float: one merge per column of the target range
constexpr LONG RowHeight = 10102;      // float: one merge per row (laid-out heights)
constexpr LONG Options = 10103;        // Qel::Type::Flag: the option flags of the style settings
constexpr LONG StyleId = 10104;        // const GUID*: the style id, when the table has one
constexpr LONG TableExport = 116;      // bool: written true by tables
} // namespace TableBagKey

// The option flags as a flag word.
Qel::Type::Flag TableOptionFlags(uint64_t flags);

// The merged width (height) when the bag holds one single value for it;
// nothing when the key is missing or mixed.
[[nodiscard]] std::optional<float> ReadColumnWidthProperty(const Property::PropertyBag& bag);
std::optional<float> ReadRowHeightProperty(const Property::PropertyBag& bag);

} // namespace Qel::Shape::Table
