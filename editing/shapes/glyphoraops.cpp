// Word art through the shape handler: inserting a new word art, making one
// of a preset look, and changing the settings of the selected word arts.
#include "document/operations/pageoperations.h"
#include "document/pages/baseslide.h"
#include "document/shapes/glyphora.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/services/markeredits.h"
#include "editing/services/selectionqueries.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/glyphorapresets.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapeopframe.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"

#include <cmath>

namespace ZorGlyphoraOps {

// Settings as the settings setter takes them.
void Store(CZorGlyphora& glyphora, const GlyphoraSettings& s)
{
    // Italic comes before bold in this call, and both are passed as bool, so a swap would compile
    // unnoticed; the settings hold them as ints.
    glyphora.SetWordArt(s.text, s.fontSize, s.templateIndex, s.shapeIndex, s.fontName, s.italic != 0,
                        s.bold != 0);
}

// After a field changed directly: the shape hears of it and its outline is
// made again.
void Touched(CZorGlyphora& glyphora)
{
    glyphora.Changed(0, true);
    glyphora.ResetCachedOutlines();
}

} // namespace ZorGlyphoraOps

// Whatever out held is replaced, and it is null after a failed creation. Only the look is applied:
// the preset number is not written to the settings, which InsertGlyphora does through SetWordArt.
std::unique_ptr<CZorGlyphora>& CZorShapeHandler::CreateGlyphora(std::unique_ptr<CZorGlyphora>& out,
                                                                int templateIndex)
{
    out = CZorGlyphora::CreateGlyphora();
    if (out) ZorGlyphoraPresets::ApplyPresetStyle(*out, templateIndex);
    return out;
}

// Builds the whole word art (look, settings, frame, wrapping shape) before the page is touched.
// Returns 6 when shapes are not being edited, 10 when there is no page or an object could not be
// made, and 0 on success. Every failure returns before BeginShapeEdit, so no edit area is left
// open.
int CZorShapeHandler::InsertGlyphora(int templateIndex, unsigned shapeIndex, const CQelStringW& text,
                                     const CQelStringW& fontName, unsigned fontSize, bool italic, bool bold)
{
    if (!IsShapeEditing()) return 6;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    std::unique_ptr<CZorGlyphora> glyphora = CZorGlyphora::CreateGlyphora();
    if (!glyphora) return 10;
    ZorGlyphoraPresets::ApplyPresetStyle(*glyphora, templateIndex);
    glyphora->SetWordArt(text, fontSize, templateIndex, shapeIndex, fontName, italic, bold);
    // Read after SetWordArt, so the frame is the one the word art has with its final text and
    // font. The absolute values keep a negative size out of the fit: -300 by 80 is fitted as 300
    // by 80.
    const Qel::Shape::Transformation current = glyphora->GetTransform();
    Qel::Shape::Transformation placed = FitCenteredFrame(
        Qel::Shape::SizeF{std::fabs(current.frame.width), std::fabs(current.frame.height)}, PageSize());
    glyphora->SetTransform(placed);
    const Qel::Memory::SharePtr<Qel::Shape::Form> inner =
        Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(std::move(glyphora));
    std::unique_ptr<CZorShape> wrapped = NewZorShape(inner);
    if (!wrapped) return 10;
    const Qel::Memory::SharePtr<Qel::Shape::Form> shape =
        Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(std::move(wrapped));
    MarkUserDrawn(page, shape.Get());
    ShapeEditArea area;
    // The bounds of the old selection must be noted before the shape is added, because
    // EndShapeEdit unites them with the bounds it finds afterwards.
    BeginShapeEdit(area, m_marker, 0);
    if (CZorShapeStateEditor* states = m_marker->GetShapeStateEditor()) states->LeaveEditPointsState();
    AddFormWithUndo(page, shape, 1, 107, 13088);
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    EndShapeEdit(area);
    return 0;
}

// Goes through kind twice: first to check that the set holds what the kind needs and to pick the
// undo code, then to change each selected word art. Returns 1 without a selected word art, 10
// without a selection scan, and otherwise 0, even when the needed items were absent and nothing
// changed.
int CZorShapeHandler::ChangeGlyphoras(CQelParameterSet* parameters, int kind)
{
    using namespace ZorGlyphoraOps;
    if (!SelectionHasWordArt(m_marker)) return 1;
    IZorShapeScan* scan = Selection();
    if (!scan) return 10;
    ShapeEditArea area;
    BeginShapeEdit(area, m_marker, 0);
    const bool hasSet = parameters && *parameters;
    // False for every item when there is no set. This guards integer, which dereferences
    // parameters unchecked and may only be called once has has succeeded or code is non-zero.
    auto has = [&](DWORD item) { return hasSet && (*parameters)->HasItem(item); };
    auto integer = [&](DWORD item) { return ParamGetInt(*parameters, item); };

    int code = 0;
    switch (kind) {
    case 0:
        if (has(0x4000)) code = 110;
        break;
    case 1:
        if (has(0x4001)) code = 109;
        break;
    case 2:
        // Both items must be present and at least one non-zero; a pair of zeros asks for no flip
        // and records no undo step.
        if (has(0x4002) && has(0x4003) && (integer(0x4002) != 0 || integer(0x4003) != 0)) code = 108;
        break;
    case 3:
        if (has(0x4004)) code = 108;
        break;
    case 4:
        for (DWORD item = 0x4001; item <= 0x4006; ++item)
            if (has(item)) code = 108;
        break;
    case 5:
        if (has(0x4005)) code = 108;
        break;
    default:
        break;
    }
    if (code != 0) {
        // The step keeps the word arts as they are before any of them changes.
        if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder()) recorder->RecordGlyphora(scan, code);
        for (int i = 0; i < scan->GetCount(); ++i) {
            CZorGlyphora* glyphora = AsGlyphora(scan->GetFormAt(i));
            if (!glyphora) continue;
            // A copy: changes to it reach the word art only through Store, while GetSettingsRef
            // changes the word art's own settings at once.
            GlyphoraSettings settings = glyphora->GetSettings();
            switch (kind) {
            case 0:
                glyphora->GetSettingsRef().templateIndex = integer(0x4000);
                Touched(*glyphora);
                ZorGlyphoraPresets::ApplyPresetStyle(*glyphora, integer(0x4000));
                break;
            case 1:
                settings.fontSize = unsigned(integer(0x4001));
                Store(*glyphora, settings);
                break;
            case 2:
                // Non-zero means flip, not switch on, and each word art flips its own value: with
                // 0x4002 = 1, an italic and an upright word art selected together swap their
                // slant.
                if (integer(0x4002) != 0) {
                    glyphora->GetSettingsRef().italic = glyphora->GetSettings().italic ? 0 : 1;
                    Touched(*glyphora);
                }
                if (integer(0x4003) != 0) {
                    glyphora->GetSettingsRef().bold = glyphora->GetSettings().bold ? 0 : 1;
                    Touched(*glyphora);
                }
                break;
            case 3:
                if (const WCHAR* face = ParamGetString(*parameters, 0x4004)) {
                    glyphora->GetSettingsRef().fontName = CQelStringW(face);
                    Touched(*glyphora);
                }
                break;
            case 4:
                if (has(0x4006))
                    if (const WCHAR* text = ParamGetString(*parameters, 0x4006))
                        settings.text = CQelStringW(text);
                if (has(0x4001)) settings.fontSize = unsigned(integer(0x4001));
                if (has(0x4005)) settings.shapeIndex = unsigned(integer(0x4005));
                if (has(0x4004))
                    if (const WCHAR* face = ParamGetString(*parameters, 0x4004))
                        settings.fontName = CQelStringW(face);
                // Unlike kind 2, the value is the wanted state: 0x4002 = 0 switches italic off,
                // and an absent item keeps the present setting.
                if (has(0x4002)) settings.italic = integer(0x4002) != 0 ? 1 : 0;
                if (has(0x4003)) settings.bold = integer(0x4003) != 0 ? 1 : 0;
                Store(*glyphora, settings);
                break;
            case 5:
                glyphora->GetSettingsRef().shapeIndex = unsigned(integer(0x4005));
                Touched(*glyphora);
                break;
            default:
                break;
            }
        }
    }
    m_marker->SiteRefresh();
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    EndShapeEdit(area);
    return 0;
}
