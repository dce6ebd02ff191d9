/*
 * Binds the generic table reader and writer to the presentation's text model, so that cell texts
 * keep their formatting. On loading, the base class builds the table and calls back for the text
 * of a cell, and the finished table is then given the document's table styles. On saving, the live
 * text of a cell is turned into paragraph records and exported as its a:txBody. One registration
 * call installs both sides under the table uri.
 */
#include "formats/ooxml/drawingml/table/zortablexml.h"

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/contents.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textobject.h"

namespace Qel::Shape::OOXml {

using namespace OOXML;

std::unique_ptr<Form> CZorTableLoader::LoadGraphicData(const CSDObject* graphicData)
{
    return Bind(LoadTableFromGraphicData(graphicData));
}

std::unique_ptr<Form> CZorTableLoader::LoadFrame(const CSDObject* frame)
{
    return Bind(LoadTableFromFrame(frame));
}

std::unique_ptr<Form> CZorTableLoader::Bind(std::unique_ptr<::Qel::Shape::Table::Table> table) const
{
    // A refused load arrives here as null and is passed on as null.
    if (table) table->GetStyleSettings().SetDocumentStyles(m_documentStyles);
    return table;
}

void CZorTableLoader::LoadCellText(::Qel::Shape::Table::Cell& cell, const CSDObject* txBody)
{
    // A cell whose contents are not this text object, or that has no a:txBody, is left as it is.
    auto* text = dynamic_cast<CZorTextObject*>(cell.contents.Get());
    if (!text || !txBody) return;
    // The paragraphs with their formatting; a cell's margins, anchor and
    // direction are its own (tcPr), not its text body's.
    DocTextBody body;
    CZORD_TextBody(const_cast<CSDObject*>(txBody), m_part, body).ImportBody();
    text->Clear();
    ApplyDocParagraphs(text, body.GetParagraphs());
    text->SetLayoutDirty(1);
}

void CZorTableGraphicSaver::SaveCellText(CSDObject* tc, const ::Qel::Shape::Table::Cell& cell,
                                         PictureExportContext* pictures)
{
    CSDObject* element = tc->SetChild(El::a_txBody);
    if (!element) return;
    DocTextBody body;
    if (auto* text = dynamic_cast<CZorTextObject*>(cell.contents.Get())) {
        Memory::SharePtr<CZorDocTextBodyProperties> converted;
        DocParagraphList paragraphs;
        ExportDocTextBody(text, converted, paragraphs);
        for (const Memory::SharePtr<DocTextParagraph>& paragraph : paragraphs)
            body.AddParagraph(paragraph);
    }
    // A text body holds at least one paragraph.
    if (body.GetParagraphs().empty())
        body.AddParagraph(Memory::SharePtr<DocTextParagraph>::Adopt(std::make_unique<DocTextParagraph>()));
    // The part and the picture files travel together, so links and picture bullets of the cell are
    // exported in the same pass.
    const DrawingTextExportContext context{m_part, pictures};
    CZORD_TextBody_Export(element, body, context).Export();
    // A cell's text holds no list style of its own: it is written empty, as
    // cells carry it.
    if (!element->GetFirstChild(El::a_lstStyle)) element->SetChild(El::a_lstStyle);
}

CZorTableLoader& RegisterTableGraphicLoader()
{
    auto loader = std::make_unique<CZorTableLoader>();
    // The reference is taken before the pointer is moved into the map, which then owns the loader;
    // it is valid while the map keeps that loader registered.
    CZorTableLoader& registered = *loader;
    GraphicLoaderMap::Instance()->Register(CQelStringW(::Qel::Shape::Table::kTableGraphicDataUri),
                                           Memory::SharePtr<GraphicLoader>::Adopt(std::move(loader)));
    // This saver is made without a part, so links in cells it writes get no relationships.
    GraphicSaverMap::Instance()->Register(
        CQelStringW(::Qel::Shape::Table::kTableGraphicDataUri),
        Memory::SharePtr<GraphicSaver>::Adopt(std::make_unique<CZorTableGraphicSaver>()));
    return registered;
}

} // namespace Qel::Shape::OOXml
