/*
 * Answers a frame's questions about the current selection and carries out its commands, working
 * through m_marker. Queries go through the marker's interface and turn a missing marker, page or
 * value into an empty, zero, null or false result. Commands that need the concrete editor get it
 * from Editing(), then enter a shape state, change slides or charts, or replace settings held by
 * the document. Gallery entries are built as engine objects first and then converted to parameter
 * sets. Chart changes follow a fixed order: open the edit area, record undo, change the chart,
 * then close what was opened.
 */
#include "commands/frameuidocument.h"

#include "document/model/textservices.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "document/shapes/chart.h"
#include "document/shapes/shapefactory.h"
#include "editing/marker/marker.h"
#include "editing/services/pageviews.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "foundation/file/filenames.h"
#include "foundation/string/qelstring.h"
#include "platform/ui/paramdialog.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/core/units.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/effectconverter.h"
#include "shape/editor/pictureeffectconverter.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/formbag.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/style/coloreffects.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"
#include "shape/table/edit/tableproperties.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"
#include "text/edit/textformatsets.h"
#include "text/fonts/fontlistinfo.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/textbullets.h"

#include <cmath>
#include <memory>

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace ZorFrameUIDocumentImpl {

// The word-art dialog's defaults: the size and the face of the string table.
constexpr unsigned kWordArtSize = 54;
constexpr UINT kWordArtFaceText = 290;
// Counts UTF-16 units. The face from the string table and the face typed into the dialog are both
// cut to this length.
constexpr size_t kWordArtFaceMax = 31;

// A table whose rows sum to its height stands at its least height: the
// sums differ by rounding only.
constexpr float kHeightTolerance = 0.5f;

// Stays non-null, because SetWordArtTextDialog puts the built-in dialog back for a null argument.
// InsertWordArtFromDialog therefore calls it without a test.
ZorWordArtTextDialog g_wordArtDialog = &RunWordArtTextDialog;

// Without a marker the bag comes back empty, so a caller that dereferences it has to test
// IsEmpty() first.
Qel::Property::PropertyBagPtr SelectionBag(IZorMarker* marker)
{
    Qel::Property::PropertyBagPtr bag;
    if (marker) marker->GetSiteProperties(bag);
    return bag;
}

// The extension transition library's function of that name, when the
// process has the library loaded; null otherwise (the library is not loaded
// for it).
template <typename Fn>
Fn ExtRuzuFunction(const char* name)
{
    // A loaded library without the named export also gives null, so callers test the result in
    // either case. The cast does not check the signature: Fn has to match the exported function
    // exactly.
    HMODULE library = ExtRuzuModuleHandle();
    return library ? reinterpret_cast<Fn>(GetProcAddress(library, name)) : nullptr;
}

// The chart of the one selected shape; null for none, several or another
// kind.
CZorChart* SelectedChart(IZorMarker* marker)
{
    IZorShapeScan* scan = marker ? marker->GetSelection() : nullptr;
    if (!scan || scan->GetCount() != 1) return nullptr;
    // The path is form, graphic frame, held graphic, chart, and a miss at a later step ends in
    // null. The returned pointer owns nothing: the local share ends on return, so the chart lives
    // only as long as something else holds it.
    const Qel::Shape::GraphicFrame* frame = Qel::Shape::GraphicFrameHolder(scan->GetFormAt(0)).Get();
    const SharePtr<Qel::Shape::Form> graphic = frame ? frame->GetGraphic() : SharePtr<Qel::Shape::Form>();
    return dynamic_cast<CZorChart*>(graphic.Get());
}

// The program's word-art text dialog: the text, the face, the size, bold
// and italic.
constexpr int kTextId = 1000;
constexpr int kFaceId = 1001;
constexpr int kSizeId = 1002;
constexpr int kBoldId = 1003;
constexpr int kItalicId = 1004;
constexpr QelDlgItem kWordArtItems[] = {
    {1010, QelDlgCtl::Static, u"Text:", 12, 12, 300, 20, 0},
    {kTextId, QelDlgCtl::Edit, u"", 12, 34, 360, 60, 0},
    {1011, QelDlgCtl::Static, u"Font:", 12, 104, 60, 24, 0},
    {kFaceId, QelDlgCtl::Edit, u"", 76, 102, 180, 26, 0},
    {1012, QelDlgCtl::Static, u"Size:", 266, 104, 44, 24, 0},
    {kSizeId, QelDlgCtl::Edit, u"", 312, 102, 60, 26, 0},
    {kBoldId, QelDlgCtl::Check, u"Bold", 12, 138, 120, 24, 0},
    {kItalicId, QelDlgCtl::Check, u"Italic", 140, 138, 120, 24, 0},
    {IDOK, QelDlgCtl::Button, u"OK", 196, 176, 84, 32, QEL_DLG_DEFAULT},
    {IDCANCEL, QelDlgCtl::Button, u"Cancel", 288, 176, 84, 32, 0},
};
// The item count is taken from the array, so a control added there needs no second change here.
constexpr QelDlgTemplate kWordArtTemplate = {0,   u"Edit WordArt Text", 384,
                                             220, kWordArtItems,        std::size(kWordArtItems)};

// Edits the caller's ZorWordArtText through a reference, which has to outlive the dialog. The
// fields are written in OnOK alone, so cancelling leaves the caller's values as they were.
class WordArtTextDialog final : public CQelParamDialogEx
{
public:
    explicit WordArtTextDialog(ZorWordArtText& text) : CQelParamDialogEx(&kWordArtTemplate), m_text(text) {}

protected:
    BOOL OnInitDialog() override
    {
        SetItemText(kTextId, m_text.text);
        SetItemText(kFaceId, m_text.face);
        SetItemText(kSizeId, std::u16string(CQelStringW::FromNarrow(std::to_string(m_text.size).c_str())));
        SetCheck(kBoldId, m_text.bold);
        SetCheck(kItalicId, m_text.italic);
        SetFocusItem(kTextId);
        return TRUE;
    }
    void OnOK() override
    {
        // The text is taken even when empty, while an empty face or an unusable size keeps the
        // value the dialog opened with.
        m_text.text = GetItemText(kTextId);
        const std::u16string face = GetItemText(kFaceId);
        if (!face.empty()) m_text.face = face.substr(0, kWordArtFaceMax);
        const std::u16string size = GetItemText(kSizeId);
        unsigned value = 0;
        // Four digits at most keep the value at or below 9999, so the sum cannot overflow. "54"
        // runs 0, 5, 54; "5x" clears the flag at the x and the old size stays. The empty string
        // fails at once, and "0" is turned down by the value > 0 test.
        bool digits = !size.empty() && size.size() <= 4;
        for (const char16_t unit : size) {
            if (unit < u'0' || unit > u'9') digits = false;
            if (digits) value = value * 10 + unsigned(unit - u'0');
        }
        if (digits && value > 0) m_text.size = value;
        m_text.bold = GetCheck(kBoldId);
        m_text.italic = GetCheck(kItalicId);
        // The base class handles OK last, after the controls have been read.
        CQelParamDialogEx::OnOK();
    }

private:
    ZorWordArtText& m_text;
};

} // namespace ZorFrameUIDocumentImpl

// The replacement holds for the whole process, not for one document. Null brings the built-in
// dialog back.
void SetWordArtTextDialog(ZorWordArtTextDialog dialog)
{
    ZorFrameUIDocumentImpl::g_wordArtDialog = dialog ? dialog : &RunWordArtTextDialog;
}

// Blocks until the dialog closes. The text has been updated only when the result is true.
bool RunWordArtTextDialog(HWND owner, ZorWordArtText& text)
{
    ZorFrameUIDocumentImpl::WordArtTextDialog dialog(text);
    return dialog.DoModal(owner) == IDOK;
}

// The cast gives null both for no marker and for a marker of another class, so callers cover the
// two cases with one test.
CZorMarker* CZorFrameUIDocument::Editing() const
{
    return dynamic_cast<CZorMarker*>(m_marker);
}

// An empty result means that no value could be read, which differs from a width of 0. The bag is
// handed on even when empty; the row and column queries below test it because they dereference it.
std::optional<double> CZorFrameUIDocument::GetSelectionFrameWidth()
{
    const std::optional<float> value =
        Qel::Shape::GetPlacementValue402(ZorFrameUIDocumentImpl::SelectionBag(m_marker));
    return value ? std::optional<double>(*value) : std::nullopt;
}

std::optional<double> CZorFrameUIDocument::GetSelectionFrameHeight()
{
    const std::optional<float> value =
        Qel::Shape::GetPlacementValue403(ZorFrameUIDocumentImpl::SelectionBag(m_marker));
    return value ? std::optional<double>(*value) : std::nullopt;
}

std::optional<double> CZorFrameUIDocument::GetSelectionRowHeight()
{
    const Qel::Property::PropertyBagPtr bag = ZorFrameUIDocumentImpl::SelectionBag(m_marker);
    if (bag.IsEmpty()) return std::nullopt;
    const std::optional<float> value = Qel::Shape::Table::ReadRowHeightProperty(*bag);
    return value ? std::optional<double>(*value) : std::nullopt;
}

std::optional<double> CZorFrameUIDocument::GetSelectionColumnWidth()
{
    const Qel::Property::PropertyBagPtr bag = ZorFrameUIDocumentImpl::SelectionBag(m_marker);
    if (bag.IsEmpty()) return std::nullopt;
    const std::optional<float> value = Qel::Shape::Table::ReadColumnWidthProperty(*bag);
    return value ? std::optional<double>(*value) : std::nullopt;
}

// Says whether a new table width or height may be applied. The answer is yes unless a table with
// locked proportions is asked for its present size or less while its rows already stand at their
// least heights. Shapes that are not tables are passed over, and no selection allows the request.
bool CZorFrameUIDocument::TableSizeAllowed(bool width, double value)
{
    IZorShapeScan* scan = m_marker ? m_marker->GetSelection() : nullptr;
    if (!scan) return true;
    bool apply = true;
    for (int i = 0; i < scan->GetCount(); ++i) {
        Qel::Shape::Form* form = scan->GetFormAt(i);
        Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromGraphicFrame(form);
        // A table can be the form itself as well as the content of a graphic frame.
        if (!table) table = dynamic_cast<Qel::Shape::Table::Table*>(form);
        if (!table) continue;
        const Qel::Shape::OptRectF& frame = table->GetTransform().frame;
        const double size = std::fabs(width ? frame.width : frame.height);
        // A larger size, or a table whose proportions may change, decides
        // nothing against the request.
        if (value > size || !table->IsLocked(Qel::Shape::LockNoChangeAspect)) break;
        // Its rows at their least heights: a smaller table would cut text.
        Qel::Shape::Table::TableLayout layout(table);
        // Heights are summed even when a width is asked for: with the proportions locked, a
        // narrower table is also a lower one.
        float least = 0;
        for (uint32_t row = 0; row < table->GetRowCount(); ++row)
            least += layout.RowContentHeight(row);
        // With a frame height of 100 and least heights summing to 100.3, the difference of 0.3 is
        // within 0.5, so a request for 80 is refused. With a sum of 70 there is room to shrink and
        // the scan goes on to the next shape.
        if (std::fabs(least - std::fabs(frame.height)) <= ZorFrameUIDocumentImpl::kHeightTolerance)
            apply = false;
    }
    return apply;
}

// Changes one property of the table drawing pen and starts the pen's state. The first usable
// argument wins, in the order colour, width, dash style, and the three setters below each pass
// just one. A colour object without a value leaves the pen's properties as they are, but the state
// is still entered.
bool CZorFrameUIDocument::ChangeTablePen(const CQelColor* color, const float* points, const int* dashStyle)
{
    CZorMarker* marker = Editing();
    CZorShapeStateEditor* state = marker ? marker->GetShapeStateEditor() : nullptr;
    if (!state || !marker->GetSite()) return false;
    Qel::Shape::Table::TableEngine* engine = Qel::Shape::Table::TableEngine::Instance();
    // Works on a copy, so the engine's pen stays unchanged until SetDrawPen replaces it whole.
    std::unique_ptr<Qel::Shape::Pen> pen = Qel::Shape::Pen::Clone(engine->GetDrawPen().Get());
    if (!pen) return false;
    bool store = true;
    if (color && color->GetColor()) {
        pen->SetBrush(
            UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::SolidBrush::Create(*color->GetColor())));
    } else if (points) {
        pen->SetWidth(Qel::Shape::PointsToUnits(*points));
    } else if (dashStyle) {
        // The first style is the eraser: only the mode changes.
        engine->SetEraserMode(*dashStyle < 0);
        // A style of -1 turns the eraser on and leaves the stored pen alone. A style of 2 turns
        // the eraser off and stores the pen with that dash. Colour and width changes do not touch
        // the eraser mode.
        store = *dashStyle >= 0;
        if (store) pen->SetDashStyle(Qel::Shape::Render::DashStyle(*dashStyle));
    }
    if (store) engine->SetDrawPen(UniquePtr<Qel::Shape::Pen>::Adopt(std::move(pen)));
    // The pen is in the engine before the state starts. The state editor reports success as 0,
    // which becomes true here.
    return state->EnterState32770() == 0;
}

bool CZorFrameUIDocument::SetTablePenColor(const CQelColor& color)
{
    return ChangeTablePen(&color, nullptr, nullptr);
}

bool CZorFrameUIDocument::SetTablePenWidth(float points)
{
    return ChangeTablePen(nullptr, &points, nullptr);
}

bool CZorFrameUIDocument::SetTablePenStyle(int dashStyle)
{
    return ChangeTablePen(nullptr, nullptr, &dashStyle);
}

IQelParameterSet* CZorFrameUIDocument::GradientEntry(int entry, bool firstVariant)
{
    // Entries run from 0 to 17. A marker is required because the variation is built from the
    // selection's properties.
    if (!m_marker || entry < 0 || entry >= 18) return nullptr;
    const std::unique_ptr<Qel::Shape::GradientBrush> brush = Qel::Shape::MakeGradientVariation(
        entry, firstVariant, ZorFrameUIDocumentImpl::SelectionBag(m_marker));
    return brush ? Qel::Shape::GradientBrushToParameterSet(*brush) : nullptr;
}

// The index goes to the gallery without a range test here; a null brush from it becomes a null
// result.
IQelParameterSet* CZorFrameUIDocument::HatchEntry(int entry)
{
    const UniquePtr<Qel::Shape::Brush> brush = Qel::Shape::ShapeUIEngine::Instance()->GetHatchFill(entry);
    return brush.Get() ? Qel::Shape::HatchBrushToParameterSet(*brush.Get()) : nullptr;
}

IQelParameterSet* CZorFrameUIDocument::EffectEntry(int kind, int entry)
{
    Qel::Shape::ShapeUIEngine* gallery = Qel::Shape::ShapeUIEngine::Instance();
    // Tested ahead of the switch because a negative entry would give a negative remainder and
    // quotient in the shadow case.
    if (entry < 0) return nullptr;
    switch (kind) {
    // Entry 13 becomes shadow 13 % 9 = 4 of group 13 / 9 = 1, both counted from zero.
    case 0: {
        // Three groups of nine shadows.
        const SharePtr<Qel::Shape::Effect> shadow = gallery->GetShadow(entry % 9, entry / 9);
        return shadow.Get() ? Qel::Shape::ShadowEffectToParameterSet(shadow.Get()) : nullptr;
    }
    case 1: {
        const SharePtr<Qel::Shape::Effect> reflection = gallery->GetReflection(entry);
        return reflection.Get() ? Qel::Shape::ReflectionEffectToParameterSet(reflection.Get()) : nullptr;
    }
    case 2: {
        const SharePtr<Qel::Shape::Effect> glow = gallery->GetGlow(entry);
        return glow.Get() ? Qel::Shape::GlowEffectToParameterSet(glow.Get()) : nullptr;
    }
    case 3: {
        const SharePtr<Qel::Shape::Effect> softEdge = gallery->GetSoftEdge(entry);
        return softEdge.Get() ? Qel::Shape::SoftEdgeEffectToParameterSet(softEdge.Get()) : nullptr;
    }
    default:
        return nullptr;
    }
}

IQelParameterSet* CZorFrameUIDocument::RecolorPreset(int preset)
{
    // A preset outside 0 to 13 falls back to preset 0 instead of failing, so -1 and 14 give the
    // same colours as 0.
    const auto [first, second] = Qel::Shape::PresetDuotoneColors(preset >= 0 && preset <= 13 ? preset : 0);
    return Qel::Shape::DuotoneEffectToParameterSet(Qel::Shape::Duotone(first, second));
}

IQelParameterSet* CZorFrameUIDocument::RecolorFromColor(const CQelColor& color)
{
    // A colour object can be without a value, and then there is nothing to derive the two duotone
    // colours from.
    if (!color.GetColor()) return nullptr;
    const auto [first, second] = Qel::Shape::DuotoneFromColor(*color.GetColor());
    return Qel::Shape::DuotoneEffectToParameterSet(Qel::Shape::Duotone(first, second));
}

// Returns false, with the argument untouched, when there is no state editor. A state outside the
// drawing range still succeeds and reports tool 0: state 32770, entered for the table pen, gives
// tool 0 and code 0.
bool CZorFrameUIDocument::GetCurrentTool(ZorFrameUITool& tool)
{
    CZorMarker* marker = Editing();
    CZorShapeStateEditor* state = marker ? marker->GetShapeStateEditor() : nullptr;
    if (!state) return false;
    const ZorShapeState& current = state->GetState();
    // The drawing tools are states 1 to 15; the preset shape's code is its
    // first parameter.
    tool.tool = current.state >= 1 && current.state <= 15 ? current.state : 0;
    // Only state 15 carries a shape code. For other states the first parameter is ignored, so the
    // caller cannot mistake it for one.
    tool.code = tool.tool == 15 ? current.first : 0;
    return true;
}

bool CZorFrameUIDocument::StartLine(int kind, bool arrow, bool curved, bool drawResize)
{
    CZorMarker* marker = Editing();
    CZorShapeStateEditor* state = marker ? marker->GetShapeStateEditor() : nullptr;
    if (!state || !marker->GetSite()) return false;
    // The call passes curved before arrow, the reverse of this method's own order. Both are bool,
    // so swapping them would still compile.
    return state->EnterKindState(kind, curved, arrow, drawResize ? 1 : 0) == 0;
}

bool CZorFrameUIDocument::StartLineTool(int tool, bool drawResize)
{
    CZorMarker* marker = Editing();
    CZorShapeStateEditor* state = marker ? marker->GetShapeStateEditor() : nullptr;
    if (!state || !marker->GetSite()) return false;
    const int resize = drawResize ? 1 : 0;
    // Tools 0, 1 and 2 enter states 10, 11 and 12. Another number changes nothing and gives false.
    switch (tool) {
    case 0:
        return state->EnterState10(resize) == 0;
    case 1:
        return state->EnterState11(resize) == 0;
    case 2:
        return state->EnterState12(resize) == 0;
    default:
        return false;
    }
}

bool CZorFrameUIDocument::StartPresetShape(int code, bool drawResize)
{
    CZorMarker* marker = Editing();
    CZorShapeStateEditor* state = marker ? marker->GetShapeStateEditor() : nullptr;
    if (!state || !marker->GetSite()) return false;
    return state->EnterState15(code, drawResize ? 1 : 0) == 0;
}

// One word-art shape is enough, so a mixed selection also counts.
bool CZorFrameUIDocument::IsWordArtSelected()
{
    IZorShapeScan* scan = m_marker ? m_marker->GetSelection() : nullptr;
    if (!scan) return false;
    for (int i = 0; i < scan->GetCount(); ++i)
        if (AsGlyphora(scan->GetFormAt(i))) return true;
    return false;
}

bool CZorFrameUIDocument::ApplyWordArt(IQelParameterSet* set, int part)
{
    CZorShapeHandler* handler = m_marker ? m_marker->GetShapeHandler() : nullptr;
    if (!handler || !set) return false;
    CQelParameterSet held(set);
    // std::addressof yields the wrapper's own address even if its class overloads the & operator.
    return handler->ChangeGlyphoras(std::addressof(held), part) == 0;
}

// Fills in defaults, lets the dialog edit them and inserts the result. Cancelling returns false
// before the handler is called, so the caller cannot tell it from a failed insertion.
bool CZorFrameUIDocument::InsertWordArtFromDialog(int style)
{
    CZorShapeHandler* handler = m_marker ? m_marker->GetShapeHandler() : nullptr;
    if (!handler) return false;
    ZorWordArtText text;
    text.preset = style;
    CQelStringW face;
    face.LoadShortString(QelGetProgramInstance(), ZorFrameUIDocumentImpl::kWordArtFaceText);
    text.face = std::u16string(face.GetString()).substr(0, ZorFrameUIDocumentImpl::kWordArtFaceMax);
    text.size = ZorFrameUIDocumentImpl::kWordArtSize;
    text.bold = true;
    // The main frame window becomes the dialog's owner. With no engine or site the dialog runs
    // with a null owner.
    IZorEngine* engine = m_marker->GetEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    if (!ZorFrameUIDocumentImpl::g_wordArtDialog(site ? site->GetMainFrameWindow() : nullptr, text))
        return false;
    // A negative style is brought up to 0 only here, so the dialog still sees the original number.
    // Italic comes before bold in this call.
    return handler->InsertGlyphora(text.preset < 0 ? 0 : text.preset, 0, CQelStringW(text.text.c_str()),
                                   CQelStringW(text.face.c_str()), text.size, text.italic, text.bold) == 0;
}

// With an empty selection this inserts a chart; with exactly one chart selected it changes that
// chart. Several shapes or another kind of shape give false, and so does a marker that has no
// selection object at all.
bool CZorFrameUIDocument::SetChartType(int type, int option, LONG value)
{
    IZorShapeScan* scan = m_marker ? m_marker->GetSelection() : nullptr;
    if (!scan) return false;
    if (scan->GetCount() == 0) {
        // Nothing selected: a new chart of the type.
        CZorShapeHandler* handler = m_marker->GetShapeHandler();
        return handler && handler->InsertChart(type, option, int(value)) == 0;
    }
    CZorChart* chart = ZorFrameUIDocumentImpl::SelectedChart(m_marker);
    CZorMarker* marker = Editing();
    // Everything that can fail is tested before BeginShapeEdit, so an opened edit area reaches its
    // EndShapeEdit.
    if (!chart || !marker) return false;
    ShapeEditArea area;
    BeginShapeEdit(area, m_marker, 0);
    // The undo record is made before the chart changes. Recorder and undo manager are optional
    // here, whereas ApplyChartSetting refuses to run without them.
    if (CZorUndoRecorder* recorder = marker->GetUndoRecorder())
        recorder->RecordChartProperty(kZorChartTypeUndoKind, kZorChartTypeUndoText);
    CZorUndoManager* undo = marker->GetUndoManager();
    if (undo) undo->AdjustCounter(1);
    // The value leads in this call, while InsertChart above takes it last.
    chart->ConfigurePlugin(int(value), type, option);
    if (undo) undo->AdjustCounter(0);
    EndShapeEdit(area);
    return true;
}

bool CZorFrameUIDocument::ApplyChartSetting(int operation, int undoKind, int undoText, LONG value)
{
    CZorMarker* marker = Editing();
    CZorUndoRecorder* recorder = marker ? marker->GetUndoRecorder() : nullptr;
    CZorUndoManager* undo = marker ? marker->GetUndoManager() : nullptr;
    CZorChart* chart = ZorFrameUIDocumentImpl::SelectedChart(m_marker);
    if (!recorder || !undo || !chart) return false;
    ShapeEditArea area;
    BeginShapeEdit(area, m_marker, 0);
    {
        // The steps nest: enter, record, raise the counter, change, then lower the counter and
        // leave in reverse order. The operation and the change notice both run while the counter
        // is set, and an early return between them would leave the nesting open.
        undo->EnterNested();
        recorder->RecordChartProperty(undoKind, UINT(undoText));
        undo->AdjustCounter(1);
        chart->RunPluginOperation(operation, value);
        chart->Changed(0, true);
        undo->AdjustCounter(0);
        undo->LeaveNested();
    }
    EndShapeEdit(area);
    return true;
}

ZorFrameUIPageType CZorFrameUIDocument::GetCurrentPageType()
{
    IZorDocPages* pages = m_marker ? m_marker->GetCurrentPages() : nullptr;
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    const int type = page ? page->GetPageType() : 0;
    // Types 1 to 6 convert directly. A missing page counts as type 0, so it gives None, as does an
    // unknown type such as 7.
    return type >= 1 && type <= 6 ? ZorFrameUIPageType(type) : ZorFrameUIPageType::None;
}

// Counts in the slide collection whichever pages are current; GetSelectedPageCount counts in the
// current collection instead.
int CZorFrameUIDocument::GetSelectedSlideCount()
{
    IZorDocPages* slides = m_marker ? m_marker->GetPages(kZorPagesSlides) : nullptr;
    return slides ? int(slides->GetSelection().size()) : 0;
}

int CZorFrameUIDocument::GetSelectedPageCount()
{
    IZorDocPages* pages = m_marker ? m_marker->GetCurrentPages() : nullptr;
    return pages ? int(pages->GetSelection().size()) : 0;
}

// Sets or removes one transition on the selected slides. The current page has to be a slide,
// otherwise nothing changes and the result is false.
bool CZorFrameUIDocument::ApplyTransition(const ZorFrameUITransition& transition, bool withPreview)
{
    CZorMarker* marker = Editing();
    IZorDocPages* pages = marker ? marker->GetCurrentPages() : nullptr;
    CZorBaseSlide* current = pages ? pages->GetCurrentPage() : nullptr;
    if (!current || current->GetPageType() != kPageSlide) return false;
    // The extension library knows the lengths of its own transitions.
    int duration = transition.durationMs;
    using DurationFn = int (*)(int);
    // A duration from the library replaces the caller's. Type 100 keeps the caller's duration, and
    // so do the other types when the library or its function is not there.
    if (transition.type != 100)
        if (const auto byType =
                ZorFrameUIDocumentImpl::ExtRuzuFunction<DurationFn>("GetDefaultDurationByType"))
            duration = byType(transition.type);
    CZorUndoRecorder* recorder = marker->GetUndoRecorder();
    std::vector<int32_t> selection = pages->GetSelection();
    // With nothing selected the current page is the target.
    if (selection.empty()) selection.push_back(pages->GetCurrentIndex());
    for (const int32_t index : selection) {
        // An index out of range or a page of another class is skipped, and the remaining slides
        // are still changed.
        if (index < 0 || index >= pages->GetCount()) continue;
        auto* slide = dynamic_cast<CZorActiveSlide*>(pages->GetPageAt(index));
        if (!slide) continue;
        // Recorded before the slide is touched and ahead of the removal branch, so removing a
        // transition is recorded too.
        if (recorder) recorder->RecordTransition(slide, kZorTransitionUndoKind, kZorTransitionUndoText);
        if (transition.remove) {
            slide->SetTransition(nullptr);
            continue;
        }
        auto settings = std::make_unique<Stsa::CNextTransitionInfo>();
        // Starting from a copy of the slide's own settings keeps the fields that are not set
        // below. A slide with no transition, or one of another class, starts from defaults.
        if (const auto* own = dynamic_cast<const Stsa::CNextTransitionInfo*>(slide->GetTransition()))
            *settings = *own;
        settings->transitionId = transition.type;
        settings->durationMs = duration;
        settings->option = transition.option;
        slide->SetTransition(std::move(settings));
    }
    marker->SetModified(1);
    if (withPreview) {
        // The frame's transition preview runs as the frame's command; a frame
        // without one leaves the views as they are.
        IZorEngine* engine = marker->GetEngine();
        IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
        int command = int(kZorTransitionPreviewCommand);
        if (site) site->RunFrameCommand(&command);
        // The command is passed by address and read again after the call. Zero or less, or no
        // site, ends here with success; a value still above zero goes on to the view update.
        if (!site || command <= 0) return true;
    }
    // The current page's new transition is drawn in the views.
    const auto* currentSlide = dynamic_cast<CZorActiveSlide*>(current);
    // Read again after the loop, because SetTransition may have replaced or removed the current
    // slide's transition.
    const auto* shown = dynamic_cast<const Stsa::CNextTransitionInfo*>(
        currentSlide ? currentSlide->GetTransition() : nullptr);
    // A removed transition or one with id 0 sends no site notice, but the page state is updated in
    // either case.
    if (shown && shown->transitionId != 0) marker->NotifySite();
    UpdateCurrentPageState(*marker, true);
    return true;
}

bool CZorFrameUIDocument::SetThemeRuzu(int themeType)
{
    CZorMarker* marker = Editing();
    CZorDocument* document = marker ? marker->GetDocument() : nullptr;
    PresentationProperties* properties = document ? document->GetPresentationProperties() : nullptr;
    if (!properties) return false;
    // Changes are made on a clone, or on new settings when there are none, and then handed back as
    // a whole. Fields not set here keep their cloned values.
    std::unique_ptr<ThemeRuzuSettings> settings = properties->GetThemeRuzu()
                                                      ? properties->GetThemeRuzu()->Clone()
                                                      : std::make_unique<ThemeRuzuSettings>();
    settings->themeRuzuType = themeType;
    // For type 0 the skin, transition and attribute values stay as cloned. For another type each
    // one is looked up separately, and a missing function sets just its own value to 0.
    if (themeType != 0) {
        // The extension library's look of the theme; none without it.
        using ThemeFn = int (*)(int);
        const auto skin = ZorFrameUIDocumentImpl::ExtRuzuFunction<ThemeFn>("GetThemeSkinID");
        const auto transition = ZorFrameUIDocumentImpl::ExtRuzuFunction<ThemeFn>("GetThemeTransitionID");
        const auto attribute = ZorFrameUIDocumentImpl::ExtRuzuFunction<ThemeFn>("GetThemeAttributeID");
        settings->themeSkinType = skin ? skin(themeType) : 0;
        settings->themeTransitionType = transition ? transition(themeType) : 0;
        settings->attrType = attribute ? attribute(themeType) : 0;
    }
    properties->SetThemeRuzu(std::move(settings));
    return true;
}

bool CZorFrameUIDocument::SetViewOption(int index)
{
    CZorMarker* marker = Editing();
    if (!marker) return false;
    marker->SetViewOption(index);
    // The views are updated after the option is set, so they draw with the new value.
    UpdateAllViews(*marker, 1);
    return true;
}

namespace ZorFrameUIDocumentImpl {

// The font list's view of the marker's theme.
class MarkerThemeSource final : public FontPickerThemeSource
{
public:
    explicit MarkerThemeSource(IZorMarker* marker) : m_marker(marker) {}
    // Asks the marker on each call instead of keeping the theme, so the answer follows the
    // marker's current theme.
    const Qel::Shape::Theme* GetTheme() override { return m_marker ? m_marker->GetCurrentTheme() : nullptr; }

private:
    IZorMarker* m_marker;
};

} // namespace ZorFrameUIDocumentImpl

// Borrows the shared font list for the length of the call by pointing it at this marker's theme.
std::vector<std::u16string> CZorFrameUIDocument::GetFontFaces()
{
    std::vector<std::u16string> faces;
    if (!m_marker) return faces;
    // The document's font list: its theme's faces.
    CZorFontListInfo* list = FontListInfoObject();
    ZorFrameUIDocumentImpl::MarkerThemeSource source(m_marker);
    // The source is a local object, so the former pointer has to be put back before returning;
    // otherwise the shared list would point at a dead stack object.
    FontPickerThemeSource* previous = list->themeSource;
    list->themeSource = &source;
    list->flags = 0;
    // Missing entries and entries with an empty name are left out, so a position in the result
    // need not match the index in the list.
    for (int i = 0; i < list->GetThemeFaceCount(); ++i)
        if (const FontListThemeEntry* entry = list->GetThemeFaceEntry(i); entry && entry->face[0])
            faces.emplace_back(entry->face);
    list->themeSource = previous;
    list->flags = 0;
    return faces;
}

std::u16string CZorFrameUIDocument::GetCurrentFontFace()
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorTextFormatSet::Font));
    // An empty string stands for no marker, a failed query and a selection without a Latin face
    // alike.
    if (!set || !m_marker || !m_marker->GetGlobalParameters(set.Get())) return {};
    const WCHAR* face = ParamGetString(set, ZorFontKey::LatinFace);
    return face ? face : u"";
}

DWORD CZorFrameUIDocument::GetFaceScriptFlags(const std::u16string& face)
{
    // An empty name gives 0 without asking the font manager.
    return face.empty() ? 0 : TextFontManagerObject()->GetFaceFlags(face.c_str());
}

LONG CZorFrameUIDocument::GetBulletFontMapping(char16_t bullet)
{
    IZorDocPages* pages = m_marker ? m_marker->GetCurrentPages() : nullptr;
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    WCHAR unit = bullet;
    // The face table is chosen by the current page's master. Without a page a default key is used,
    // so the lookup still runs.
    return LONG(SymbolBulletFaceIndex(unit, page ? MasterFaceKey(page->GetMasterId()) : FaceTableKey{}));
}

bool CZorFrameUIDocument::FillCurrentValues(IQelParameterSet* set)
{
    // Here a nonzero result means success, the opposite of the state editor and shape handler
    // calls above.
    return m_marker && set && m_marker->GetGlobalParameters(set) != 0;
}

double CZorFrameUIDocument::UnitsToPoints(double units)
{
    // The conversion runs in float, so only about seven significant digits survive: 16777217 units
    // are converted as 16777216.
    return double(Qel::Shape::UnitsToPoints(float(units)));
}
