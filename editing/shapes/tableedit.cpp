// Edits of the single selected table: cell fills, borders, splitting and
// merging, lines, sizes, the table style and its options, and border moves.
// Each records the table before it changes as one undo step.
#include "editing/services/markeredits.h"
#include "editing/services/selectionqueries.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapeopframe.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/core/guidtext.h"
#include "shape/editor/brushconverter.h"
#include "shape/form/handlersupport.h"
#include "shape/form/shapeengine.h"
#include "shape/style/brush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"
#include "shape/table/cellborders.h"
#include "shape/table/edit/tablecommands.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/edit/tablemerge.h"
#include "shape/table/edit/tableresize.h"
#include "shape/table/style/tablestylesettings.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"

#include <algorithm>

namespace ZorTableEdit {

using Qel::Memory::UniquePtr;
using Qel::Shape::Table::Table;

// The undo kind and description of a style option bit.
std::pair<int, UINT> OptionStep(int bit)
{
    // The codes do not follow the bit order throughout: bits 6 and 7 give 93 and 92, bits 9 and 10
    // give 96 and 95. A bit with no case of its own, such as 5 or -1, shares the default pair.
    switch (bit) {
    case 6:
        return {93, 13084};
    case 7:
        return {92, 13083};
    case 8:
        return {94, 13085};
    case 9:
        return {96, 13087};
    case 10:
        return {95, 13086};
    default:
        return {91, 13082};
    }
}

} // namespace ZorTableEdit

// Returns 0 when the edit is done or quietly skipped, 1 when the selection (or, for kind 14, a
// missing parameter) rules it out, 5 or 14 when a picture cannot be used, and 10 when the table,
// the theme or a required parameter is missing.
int CZorShapeHandler::EditTable(CQelParameterSet* parameters, int kind)
{
    using namespace ZorTableEdit;
    // These checks return directly because BeginShapeEdit has not run yet and nothing needs
    // closing.
    if (!IsSingleTableSelected(m_marker)) return 1;
    ZorShapeFrame::Target target;
    if (TakeSelection(target) != 0) return 10;
    Table* table = Qel::Shape::Table::TableFromForm(target.scan->GetFormAt(0));
    if (!table) return 10;
    const Qel::Shape::Theme* theme = ZorShapeFrame::PageTheme(target);
    if (!theme) return 10;
    CZorUndoRecorder* recorder = m_marker->GetUndoRecorder();
    // Without a recorder the edit still runs, only unrecorded. The cases call this after their
    // checks and before their change, so a refused edit leaves no empty step and the recorder sees
    // the old table.
    auto record = [&](int code, UINT id) {
        if (recorder) recorder->RecordTable(code, id);
    };
    // Tests the pointer first, then the set it holds. The integer and real readers below test
    // neither, so a has check must come before each use of them.
    const bool hasSet = parameters && *parameters;
    auto has = [&](DWORD item) { return hasSet && (*parameters)->HasItem(item); };
    auto integer = [&](DWORD item) { return ParamGetInt(*parameters, item); };
    auto real = [&](DWORD item) { return ParamGetFloat(*parameters, item); };

    // From here a case must leave by break, not by return, or EndShapeEdit at the bottom is
    // skipped.
    ShapeEditArea area;
    BeginShapeEdit(area, m_marker, 0);
    int result = 0;
    switch (kind) {
    case 0:
        record(64, 13069);
        Qel::Shape::Table::ClearCellFill(*table, theme);
        Qel::Shape::Table::FinishTableEdit(*table, false);
        break;
    case 1:
        if (has(0x4000)) {
            Qel::Shape::Color color;
            CQelParameterSet set;
            if (ParamGetSubSet(*parameters, 0x4000, set) && set)
                Qel::Shape::ColorFromParameterSet(set, color);
            record(64, 13069);
            Qel::Shape::Table::SetCellSolidFill(*table, color, theme);
            Qel::Shape::Table::FinishTableEdit(*table, false);
        }
        break;
    case 2: {
        if (!has(0x4001) || !has(0x4002)) {
            result = 10;
            break;
        }
        const WCHAR* path = ParamGetString(*parameters, 0x4001);
        const Qel::Shape::PictureSourceResult loaded =
            Qel::Shape::LoadPictureSource(CQelStringW(path ? path : u""), integer(0x4002) == 1);
        if (loaded.status == Qel::Shape::PictureSourceResult::NoPicture) {
            RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelGetProgramInstance(), 26060);
            result = 5;
            break;
        }
        if (loaded.status == Qel::Shape::PictureSourceResult::TooLarge) {
            RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelGetProgramInstance(), 26059);
            result = 14;
            break;
        }
        // Catches a load that reports neither status above yet brings no source; this one fails
        // without a message.
        if (loaded.source.IsEmpty()) {
            result = 5;
            break;
        }
        record(64, 13069);
        Qel::Shape::Table::SetCellPictureFill(loaded.source, *table, theme);
        Qel::Shape::Table::FinishTableEdit(*table, false);
        break;
    }
    case 3:
        if (has(0x4003)) {
            // A preset the range already shows with the pen is taken off.
            const int mode = integer(0x4003);
            UniquePtr<Qel::Shape::Pen> pen = Qel::Shape::Table::TableEngine::Instance()->GetDrawPen();
            if (Qel::Shape::Table::IsBorderPresetApplied(mode, pen, *table, theme)) {
                const bool diagonal = mode == Qel::Shape::Table::kBorderPresetDiagonalDown ||
                                      mode == Qel::Shape::Table::kBorderPresetDiagonalUp;
                // Diagonals are removed with an empty pen, the other presets with a pen that draws
                // no line.
                pen = diagonal ? UniquePtr<Qel::Shape::Pen>() : Qel::Shape::Table::CreateNoLinePen();
            }
            record(65, 13070);
            Qel::Shape::Table::ApplyBorderPreset(pen, mode, *table);
        }
        break;
    case 4: {
        CQelParameterSet split;
        if (!has(0x4004) || !ParamGetSubSet(*parameters, 0x4004, split) || !split ||
            !split->HasItem(0x4000) || !split->HasItem(0x4001))
            break;
        // Text editing ends before the record is taken, so the step starts from a table not being
        // edited.
        m_marker->EndTextEdit(1);
        record(66, 13071);
        // The last argument of the split is half of this product, 7/180 of an inch: at 900 units
        // per inch the product is 70 and the split gets 35. A product that is not positive passes
        // 0.
        const float product = Qel::Shape::ShapeEngine::Instance()->unitsPerInch * 7.0f / 90.0f;
        const int rows = ParamGetInt(split, 0x4000), columns = ParamGetInt(split, 0x4001);
        // Raising the counts to at least 1 comes before the cast, which would turn -1 into
        // 4294967295.
        Qel::Shape::Table::SplitTableCells(*table, uint32_t(std::max(rows, 1)),
                                           uint32_t(std::max(columns, 1)), product > 0 ? product / 2 : 0);
        break;
    }
    case 5:
        if (!CanMergeTableCells(m_marker)) {
            result = 1;
            break;
        }
        record(67, 13072);
        Qel::Shape::Table::MergeCells(*table);
        // Text editing opens in the merged cell.
        m_marker->BeginTextEdit();
        break;
    case 6:
        if (has(0x4005)) {
            record(68, 13073);
            Qel::Shape::Table::InsertTableLines(*table, integer(0x4005));
        }
        break;
    case 7: {
        if (!has(0x4006)) {
            result = 10;
            break;
        }
        // The range is tested for the same direction that is deleted: the value 1 means rows, any
        // other columns.
        const bool rows = integer(0x4006) == 1;
        if (!Qel::Shape::Table::DeletableLineRange(*table, rows).valid) {
            result = 1;
            break;
        }
        record(69, 13074);
        Qel::Shape::Table::DeleteTableLines(rows, *table);
        break;
    }
    case 8:
        if (has(0x4007)) {
            record(70, 13075);
            SetColumnWidths(*table, real(0x4007));
        }
        break;
    case 9:
        if (has(0x4008)) {
            record(71, 13076);
            SetRowHeights(*table, real(0x4008));
        }
        break;
    case 10:
        if (has(0x4009)) {
            record(72, 13077);
            DistributeLines(*table, integer(0x4009) == 1);
        }
        break;
    case 11: {
        if (!has(0x400A) || !has(0x400B)) break;
        // A text that is no braced GUID names a style of a new id (which no
        // style list holds: the table draws without a style).
        const WCHAR* text = ParamGetString(*parameters, 0x400A);
        GUID id{};
        Qel::Util::ParseGuidOrCreate(id, CQelStringW(text ? text : u""));
        record(90, 13081);
        // The option flags survive the change of style.
        Qel::Shape::Table::TableStyleSettings settings(table->GetStyleSettings());
        // The settings were copied above, so the reset cannot touch them; only the style id in the
        // copy changes before it is written back.
        Qel::Shape::Table::ResetTableFormatting(*table, integer(0x400B) == 1);
        settings.SetStyleId(id);
        Qel::Shape::Table::SetTableStyleSettings(settings, *table);
        Qel::Shape::Table::FinishTableEdit(*table, true);
        RegisterTableStyle(id);
        break;
    }
    case 12: {
        record(73, 13078);
        // Passes true outright, where kind 11 lets parameter 0x400B decide.
        Qel::Shape::Table::ResetTableFormatting(*table, true);
        Qel::Shape::Table::FinishTableEdit(*table, true);
        break;
    }
    case 13:
        if (has(0x400C)) {
            const int bit = integer(0x400C);
            const auto [code, id] = OptionStep(bit);
            record(code, id);
            // Only bits 0 to 62 are toggled; the lower bound also keeps a negative value out of
            // the unsigned cast.
            if (bit >= 0 && bit < 63) Qel::Shape::Table::ToggleTableStyleOption(unsigned(bit), *table);
            Qel::Shape::Table::FinishTableEdit(*table, true);
        }
        break;
    case 14:
        // Unlike kinds 8 and 9, this one tests for a valid cell selection as well as its
        // parameters, and answers 1 if either is missing.
        if (!table->GetCellSelection().valid || !has(0x400D) || !has(0x400E) || !has(0x400F)) {
            result = 1;
            break;
        }
        record(62, 13067);
        ResizeSelectedLines(*table, integer(0x400D) == 1, real(0x400E), integer(0x400F) == 1);
        break;
    default:
        break;
    }
    // Refused and unknown kinds pass through here too, once the area is open. EndShapeEdit closes
    // the area opened before the switch and comes last.
    ZorShapeFrame::RefreshActiveTextEditor(m_marker);
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    EndShapeEdit(area);
    return result;
}
