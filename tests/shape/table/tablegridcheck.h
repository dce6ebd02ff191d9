// Checks of a table's grid shared by the grid-edit tests: a picture of the
// merged areas (each position shows the letter of its area, areas lettered in
// reading order: "AAB/AAC" is a 2 x 2 merged cell beside two single cells)
// and the test that every span and merge flag agrees with the spans of the
// origins, which is what a saved table must hold.
#pragma once

#include "shape/table/table.h"

#include <map>
#include <memory>
#include <string>

namespace TableGridCheck {

inline std::string GridPicture(const Qel::Shape::Table::Table& table)
{
    std::map<std::pair<uint32_t, uint32_t>, char> letters;
    std::string out;
    for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
        if (r) out += '/';
        for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
            const Qel::Shape::Table::CellArea area = table.GetCellSpan(r, c);
            const auto key = std::make_pair(area.firstRow, area.firstColumn);
            auto it = letters.find(key);
            if (it == letters.end()) it = letters.emplace(key, char('A' + letters.size() % 26)).first;
            out += it->second;
        }
    }
    return out;
}

// Empty when the grid is consistent, else the first disagreement.
inline std::string GridFault(const Qel::Shape::Table::Table& table)
{
    using Qel::Shape::Table::Cell;
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    if (rows == 0 || columns == 0) return "empty";
    for (uint32_t r = 0; r < rows; ++r)
        if (table.GetRow(r)->GetCellCount() != columns) return "row " + std::to_string(r) + " length";
    Qel::Shape::Table::Table copy(table);
    Qel::Shape::Table::NormalizeTableMerges(copy);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const Cell& a = table.CellAt(r, c);
            const Cell& b = copy.CellAt(r, c);
            if (a.hMerge != b.hMerge || a.vMerge != b.vMerge || a.gridSpan != b.gridSpan ||
                a.rowSpan != b.rowSpan)
                return "cell " + std::to_string(r) + "," + std::to_string(c);
            if (a.gridSpan == 0 || a.rowSpan == 0) return "zero span";
        }
    }
    return {};
}

} // namespace TableGridCheck
