// The table and chart requests of the shape handler: the selected table's
// cell selection, registering a table style with the document, and the texts
// of the selected chart's plug-in. None of them is an undo step.
#include "document/pages/document.h"
#include "document/shapes/chart.h"
#include "document/shapes/izorshape.h"
#include "editing/services/markeredits.h"
#include "editing/services/selectionqueries.h"
#include "editing/shapes/shapehandler.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izorautosavemanager.h"
#include "formats/marker/markersite.h"
#include "platform/ui/window.h"
#include "shape/form/graphicframe.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"

namespace ZorTableRequests {

// The chart a selected form is, wraps or frames.
CZorChart* ChartOf(Qel::Shape::Form* form)
{
    if (!form) return nullptr;
    if (auto* chart = dynamic_cast<CZorChart*>(form)) return chart;
    if (auto* shape = dynamic_cast<IZorShape*>(form)) {
        const Qel::Memory::SharePtr<Qel::Shape::Form> inner = shape->GetForm();
        if (inner.Get() && inner.Get() != form) return ChartOf(inner.Get());
    }
    if (auto* frame = dynamic_cast<Qel::Shape::GraphicFrame*>(form))
        return ChartOf(frame->GetGraphic().Get());
    return nullptr;
}

} // namespace ZorTableRequests

int CZorShapeHandler::SetTableCellSelection(Qel::Shape::Table::Table* table,
                                            const Qel::Shape::Table::CellSelection& selection)
{
    if (!IsSingleTableSelected(m_marker)) return 1;
    if (table) table->SetCellSelection(selection);
    // A cell selection is the user at work: the idle save waits again.
    if (IZorAutoSaveManager* autosave = m_marker->GetAutoSaveManager()) autosave->RestartIdleTimer();
    return 0;
}

void CZorShapeHandler::RegisterTableStyle(const GUID& styleId)
{
    if (!m_marker || m_marker->IsPreviewRunning()) return;
    CZorDocument* document = m_marker->GetDocument();
    Qel::Shape::Table::TableEngine* engine = Qel::Shape::Table::TableEngine::Instance();
    if (!document || !engine || engine->GetStyleList().IsEmpty()) return;
    // Loads the engine's list; only a style of exactly this id counts.
    engine->GetStyleList()->FindStyle(styleId);
    const Qel::Shape::Table::TableStylePtr style = engine->GetStyleList()->FindOwnStyle(styleId);
    if (style.IsEmpty()) return;
    const auto& own = document->GetTableStyles();
    if (own.IsEmpty() || !own->FindOwnStyle(styleId).IsEmpty()) return;
    own->Insert(styleId, style);
    IZorEngine* app = GetZorEngine();
    IZorEngineSite* site = app ? app->GetSite() : nullptr;
    if (HWND frame = site ? site->GetMainFrameWindow() : nullptr) InvalidateRect(frame, nullptr, FALSE);
}

IQelChartPlugin* CZorShapeHandler::FirstChartPlugin()
{
    IZorShapeScan* scan = Selection();
    if (!scan) return nullptr;
    for (int i = 0; i < scan->GetCount(); ++i)
        if (CZorChart* chart = ZorTableRequests::ChartOf(scan->GetFormAt(i))) return chart->GetPlugin();
    return nullptr;
}

int CZorShapeHandler::ChartCommand(int value)
{
    IQelChartPlugin* plugin = FirstChartPlugin();
    return plugin ? plugin->Command(value) : 0;
}

int CZorShapeHandler::ChartQuery(int a, int b)
{
    IQelChartPlugin* plugin = FirstChartPlugin();
    return plugin ? plugin->Query(a, b) : 0;
}

void CZorShapeHandler::GetChartText(int a, int b, CQelStringW& text)
{
    if (IQelChartPlugin* plugin = FirstChartPlugin()) text = plugin->QueryText(a, b);
}

void CZorShapeHandler::GetChartValueText(int a, int b, int c, CQelStringW& text)
{
    IQelChartPlugin* plugin = FirstChartPlugin();
    if (!plugin) return;
    text = plugin->QueryShortText(a, b, c);
    // The integer part of a number: what stands before the first full stop.
    const int stop = text.Find(u".");
    if (stop > 0) text = text.Left(stop);
}
