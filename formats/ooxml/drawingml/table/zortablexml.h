// The presentation's table loader and saver: the DrawingML table reader and
// writer with the cell texts filled in. Until the DrawingML text bodies are
// read and written whole, a cell's text keeps the characters of its
// paragraphs, runs, fields and line breaks, without their formatting.
#pragma once

#include "formats/ooxml/drawingml/table/tablexml.h"

namespace Qel::Shape::OOXml {

class CZorTableLoader final : public TableLoader
{
protected:
    void LoadCellText(Table::Cell& cell, const OOXML::CSDObject* txBody) override;
};

class CZorTableGraphicSaver final : public TableSaver
{
protected:
    void SaveCellText(OOXML::CSDObject* tc, const Table::Cell& cell) override;
};

// Registers the table loader for the graphic data of tables.
void RegisterTableGraphicLoader();

} // namespace Qel::Shape::OOXml
