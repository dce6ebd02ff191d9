#include "formats/ooxml/drawingml/table/zortablexml.h"

#include "ooxml/ooxmlids.h"
#include "shape/form/contents.h"
#include "text/model/textbrush.h"
#include "text/model/textdocument.h"
#include "text/model/textfont.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <string>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;

constexpr char16_t kParagraphMark = 0xFFFF;
constexpr char16_t kLineBreak = 0x000B;

// The characters of one paragraph: runs and fields by their text, line
// breaks as vertical tabs.
std::u16string ParagraphText(const CSDObject* p)
{
    std::u16string text;
    for (const CSDObject* child : p->GetChildList()) {
        if (!child) break;
        const DWORD type = child->GetType();
        if (type == El::a_br) {
            text.push_back(kLineBreak);
        } else if (type == El::a_r || type == El::a_fld) {
            if (const CSDObject* t = child->GetFirstChild(El::a_t)) {
                const CQelStringW run = t->GetText();
                text.append(run.GetString(), size_t(run.GetLength()));
            }
        }
    }
    return text;
}

} // namespace

std::unique_ptr<Form> CZorTableLoader::LoadGraphicData(const CSDObject* graphicData)
{
    return Bind(LoadTableFromGraphicData(graphicData));
}

std::unique_ptr<Form> CZorTableLoader::LoadFrame(const CSDObject* frame)
{
    return Bind(LoadTableFromFrame(frame));
}

std::unique_ptr<Form> CZorTableLoader::Bind(std::unique_ptr<Table::Table> table) const
{
    if (table) table->GetStyleSettings().SetDocumentStyles(m_documentStyles);
    return table;
}

void CZorTableLoader::LoadCellText(Table::Cell& cell, const CSDObject* txBody)
{
    auto* text = dynamic_cast<CZorTextObject*>(cell.contents.Get());
    if (!text || !txBody) return;
    text->Clear();
    int paragraph = -1;
    for (const CSDObject* p : txBody->GetChildList()) {
        if (!p) break;
        if (p->GetType() != El::a_p) continue;
        // The first paragraph is the text's own; each later one is split off
        // at the end.
        if (++paragraph > 0)
            text->GetDocument()->SplitParagraph(paragraph - 1, text->GetString()->Length() - 1, nullptr,
                                                false);
        const std::u16string units = ParagraphText(p);
        if (units.empty()) continue;
        const int at = text->GetString()->Length() - 1;
        text->GetString()->InsertText(at, units.c_str(), int(units.size()), CZorTextFont(), CZorTextBrush(),
                                      0);
        text->GetDocument()->AdjustLength(paragraph, int(units.size()));
    }
}

void CZorTableGraphicSaver::SaveCellText(CSDObject* tc, const Table::Cell& cell)
{
    CSDObject* body = tc->SetChild(El::a_txBody);
    if (!body) return;
    body->SetChild(El::a_bodyPr);
    body->SetChild(El::a_lstStyle);
    const auto* text = dynamic_cast<const CZorTextObject*>(cell.contents.Get());
    std::u16string units;
    if (text) {
        CQelStringW all;
        text->GetString()->GetText(0, all, 0, true);
        units.assign(all.GetString(), size_t(all.GetLength()));
    }
    // Every paragraph ends in its mark; the text ends in one too.
    if (units.empty() || units.back() != kParagraphMark) units.push_back(kParagraphMark);
    size_t start = 0;
    while (start < units.size()) {
        const size_t end = units.find(kParagraphMark, start);
        CSDObject* p = body->AddChild(El::a_p);
        if (!p) return;
        std::u16string line;
        const auto flush = [&]() {
            if (line.empty()) return;
            if (CSDObject* r = p->AddChild(El::a_r)) {
                if (CSDObject* t = r->SetChild(El::a_t)) t->SetText(line.c_str());
            }
            line.clear();
        };
        for (size_t i = start; i < end; ++i) {
            if (units[i] == kLineBreak) {
                flush();
                p->AddChild(El::a_br);
            } else {
                line.push_back(units[i]);
            }
        }
        flush();
        start = end + 1;
    }
}

CZorTableLoader& RegisterTableGraphicLoader()
{
    auto loader = std::make_unique<CZorTableLoader>();
    CZorTableLoader& registered = *loader;
    GraphicLoaderMap::Instance()->Register(CQelStringW(Table::kTableGraphicDataUri),
                                           Memory::SharePtr<GraphicLoader>::Adopt(std::move(loader)));
    GraphicSaverMap::Instance()->Register(
        CQelStringW(Table::kTableGraphicDataUri),
        Memory::SharePtr<GraphicSaver>::Adopt(std::make_unique<CZorTableGraphicSaver>()));
    return registered;
}

} // namespace Qel::Shape::OOXml
