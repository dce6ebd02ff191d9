// The presentation's table loader and saver: the DrawingML table reader and
// writer with the cell texts filled in. Until the DrawingML text bodies are
// read and written whole, a cell's text keeps the characters of its
// paragraphs, runs, fields and line breaks, without their formatting.
#pragma once

#include "formats/ooxml/drawingml/table/tablexml.h"

class CPartBase;

namespace Qel::Shape::OOXml {

class CZorTableLoader final : public TableLoader
{
public:
    // The tables it loads look their style ids up in the document's own
    // styles first (the styles of the document being read).
    void SetDocumentStyles(const ::Qel::Shape::Table::TableStyleListPtr& styles)
    {
        m_documentStyles = styles;
    }
    // The part the tables are read from: its cells' links to slides, sounds
    // and files are resolved against it as a text box's are (none: such
    // links are dropped).
    void SetPart(::CPartBase* part) { m_part = part; }
    std::unique_ptr<Form> LoadGraphicData(const OOXML::CSDObject* graphicData) override;
    std::unique_ptr<Form> LoadFrame(const OOXML::CSDObject* frame) override;

protected:
    void LoadCellText(::Qel::Shape::Table::Cell& cell, const OOXML::CSDObject* txBody) override;

private:
    std::unique_ptr<Form> Bind(std::unique_ptr<::Qel::Shape::Table::Table> table) const;

    ::Qel::Shape::Table::TableStyleListPtr m_documentStyles;
    ::CPartBase* m_part = nullptr;
};

class CZorTableGraphicSaver final : public TableSaver
{
public:
    // The part the tables are written into: its cells' links to slides,
    // sounds and files get their relationships there as a text box's do
    // (none: such links are written without them).
    explicit CZorTableGraphicSaver(::CPartBase* part = nullptr) : m_part(part) {}

protected:
    void SaveCellText(OOXML::CSDObject* tc, const ::Qel::Shape::Table::Cell& cell,
                      PictureExportContext* pictures) override;

private:
    ::CPartBase* m_part = nullptr;
};

// Registers a table loader and a table saver for the graphic data of tables
// and returns the loader (the importer of a document gives it the
// document's styles).
CZorTableLoader& RegisterTableGraphicLoader();

} // namespace Qel::Shape::OOXml
