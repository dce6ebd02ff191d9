// DrawingML tables: an a:tbl inside the a:graphicData of a graphic frame read
// into a table of the shape library, and a table written back as the
// a:graphicData holding its a:tbl. The readers of cell texts are hooks: the
// presentation's loader and saver fill them with its text bodies.
#pragma once

#include "formats/ooxml/drawingml/shape/graphicloader.h"
#include "formats/ooxml/drawingml/shape/shapesaver.h"
#include "ooxml/sdobject.h"
#include "shape/table/table.h"

#include <memory>

namespace Qel::Shape::OOXml {

// How the last load of a table ended.
enum class TableLoadStatus
{
    Loaded,
    // No a:graphic, a:graphicData or a:tbl, or no transform of the frame.
    NoTable,
    // The a:tbl has no a:tblGrid.
    NoGrid,
    // The grid holds no column, or the table no row: such a table cannot
    // stand on a slide and is refused.
    NoColumns,
    NoRows,
};

class TableLoader : public GraphicLoader
{
public:
    // GraphicLoader: the table of the frame or of the bare graphic data.
    std::unique_ptr<Form> LoadGraphicData(const OOXML::CSDObject* graphicData) override;
    std::unique_ptr<Form> LoadFrame(const OOXML::CSDObject* frame) override;

    // The table of a frame element, placed by the frame's transform and not
    // laid out yet; none without a table or a transform.
    std::unique_ptr<Qel::Shape::Table::Table> LoadTableFromFrame(const OOXML::CSDObject* frame);
    // The table of an a:graphicData, laid out for its frame.
    std::unique_ptr<Qel::Shape::Table::Table> LoadTableFromGraphicData(const OOXML::CSDObject* graphicData);

    std::unique_ptr<Qel::Shape::Table::Table> ReadTable(const OOXML::CSDObject* tbl);
    // The row's height and cells; exactly columns cells (missing ones are
    // new empty cells, extra ones are dropped).
    std::unique_ptr<Qel::Shape::Table::TableRow> ReadRow(const OOXML::CSDObject* tr, size_t columns);
    std::unique_ptr<Qel::Shape::Table::Cell> ReadCell(const OOXML::CSDObject* tc);
    void ReadCellBorder(const OOXML::CSDObject* line, Qel::Shape::Table::Cell& cell, int index);
    Qel::Shape::Table::TableStyleSettings ReadTableProperties(const OOXML::CSDObject* tblPr);

    TableLoadStatus GetStatus() const { return m_status; }

protected:
    // Installs the text of an a:txBody as the cell's contents.
    virtual void LoadCellText(Qel::Shape::Table::Cell& cell, const OOXML::CSDObject* txBody) = 0;

private:
    TableLoadStatus m_status = TableLoadStatus::Loaded;
};

class TableSaver : public GraphicSaver
{
public:
    // GraphicSaver: the table of a frame (false for any other graphic).
    bool Save(OOXML::CSDObject* graphicData, Form& graphic, PictureExportContext* context) override;

    // Writes the table as the a:tbl of the graphic data (and its uri); false
    // when the a:tbl cannot be made.
    bool SaveGraphic(OOXML::CSDObject* graphicData, const Qel::Shape::Table::Table& table,
                     PictureExportContext* context);
    void WriteTableProperties(OOXML::CSDObject* tbl, const Qel::Shape::Table::Table& table,
                              PictureExportContext* context);
    void WriteRows(OOXML::CSDObject* tbl, const Qel::Shape::Table::Table& table,
                   PictureExportContext* context);
    void WriteCell(OOXML::CSDObject* tc, const Qel::Shape::Table::Cell& cell, PictureExportContext* context);

protected:
    // Writes the cell's text as the a:txBody of the cell element (picture
    // bullets into the export's picture files).
    virtual void SaveCellText(OOXML::CSDObject* tc, const Qel::Shape::Table::Cell& cell,
                              PictureExportContext* pictures) = 0;
};

} // namespace Qel::Shape::OOXml
