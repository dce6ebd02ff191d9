// The frame's pickers: colours, lines, the table-drawing pen, the fill,
// effect and picture galleries, the page commands, transitions, the theme
// show and the stamps. Each turns the pick into a parameter set and runs an
// editing command on the current document, or hands the pick to the
// document's own services; the last used colours and stamps are remembered.
#include "commands/frameuimanager.h"

#include "formats/marker/izormarker.h"
#include "shape/core/emu.h"
#include "shape/editor/brushconverter.h"
#include "text/model/textbrush.h"

#include <array>

namespace {

// Picks arrive as a control id with a colour, an index or entry data, and most leave as a command
// run through RunWithSet, with a parameter set or null. The constant tables and free functions
// turn gallery positions into widths, codes, transitions and command ids; the manager's handlers
// check the pick, build the set and run the command. Table pen, transition and theme picks call
// the document directly, and stamps and the show's pen colour go only to the memory. The marker,
// document and memory all come from m_road and may be null, so code that dereferences one tests it
// first.
constexpr std::array<float, 9> kLineWidths = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.25f, 3.0f, 4.5f, 6.0f};

// Arrow presets: begin type, begin size, end type, end size.
struct ArrowPreset
{
    // Begin pair first, then end pair. FrameArrowKey numbers both types before both sizes, so
    // OnIndexPicked copies field by field and the two orders need not match.
    LONG beginType, beginSize, endType, endSize;
};
// The array position is the index picked in the arrow list, so the rows must keep the list's
// order. Every row has size 4 at both ends; only the types differ.
constexpr std::array<ArrowPreset, 11> kArrowPresets = {{
    {0, 4, 0, 4},
    {0, 4, 2, 4},
    {2, 4, 0, 4},
    {2, 4, 2, 4},
    {0, 4, 1, 4},
    {1, 4, 0, 4},
    {1, 4, 1, 4},
    {4, 4, 1, 4},
    {5, 4, 1, 4},
    {4, 4, 4, 4},
    {5, 4, 5, 4},
}};

// Magnitudes only: PickEffect takes the sign from the picked index, so one table serves raising
// and lowering of both brightness and contrast.
constexpr std::array<float, 6> kAdjustSteps = {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};

// The stamp picture kinds by pick index.
constexpr std::array<int, 10> kStampKinds = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};

// One gallery entry. The same type may stand in several rows with different options, as {4, 1} and
// {4, 2} do, so a type alone does not identify an entry.
struct TransitionRow
{
    int type, option;
};
// Gallery group 0. PickTransition treats entry 0 of this group as the removal of the transition,
// so {0, 0} must stay first.
constexpr TransitionRow kTransitions0[] = {
    {0, 0},         {4, 1},         {4, 2},      {1, 1},    {1, 2},
    {0x1003, 0x10}, {0x1004, 0x23}, {23, 0},     {5, 0x10}, {5, 0x20},
    {6, 0x800},     {19, 0x400},    {17, 0x800}, {12, 0},   {0x1014, 0xFF0000},
    {8, 0x100},     {7, 0x200},     {20, 0},     {21, 0},   {9, 0x100},
    {24, 0x200},    {22, 1},        {11, 0x20},  {10, 4},   {14, 0},
    {0x1001, 0},    {100, 0},
};
constexpr TransitionRow kTransitions1[] = {
    {2, 4},      {2, 8},      {3, 1},      {3, 2},      {0x1006, 2}, {0x1006, 1}, {0x100E, 2},
    {0x100E, 1}, {0x1007, 7}, {0x1007, 8}, {0x1023, 0}, {18, 0x400}, {0x1008, 1}, {0x1026, 0},
    {0x100C, 2}, {0x1005, 4}, {0x1005, 3}, {0x100F, 8}, {0x1010, 2}, {0x1021, 0}, {0x100B, 0},
    {0x100A, 1}, {0x1009, 2}, {0x100D, 0}, {0x1020, 0}, {0x1022, 0}, {0x1025, 0},
};
// Gallery group 2 has 22 rows where the other two have 27, so entry 22 is valid there but rejected
// here.
constexpr TransitionRow kTransitions2[] = {
    {0x1017, 0},  {0x1018, 0},    {0x1019, 0},    {0x101A, 0},    {0x1015, 0},  {0x101B, 0},
    {0x101C, 0},  {0x101E, 0},    {0x101F, 0},    {0x1027, 0},    {0x1011, 13}, {0x1011, 15},
    {0x1011, 14}, {0x1012, 0x12}, {0x1012, 0x13}, {0x1012, 0x14}, {0x1024, 0},  {0x2004, 0},
    {0x2007, 0},  {0x2008, 0},    {0x2005, 0},    {0x2006, 0},
};
static_assert(std::size(kTransitions0) == 27 && std::size(kTransitions1) == 27 &&
              std::size(kTransitions2) == 22);

// The shape-drawing gallery's preset groups 1 to 8: the first code and
// the number of entries (group 2 starts at position 2).
struct ShapeGroup
{
    // The codes of a group run from firstCode to firstCode + count - 1, and their positions from
    // firstPosition to firstPosition + count - 1.
    int firstCode, firstPosition, count;
};
// Row g describes gallery group g + 1. The code ranges must not overlap, because the search by
// code takes the first row that matches. Group 2 holds codes 300 to 348 at positions 2 to 50; its
// positions 0 and 1 belong to tools 13 and 14, which have no code here.
constexpr std::array<ShapeGroup, 8> kShapeGroups = {{
    {200, 0, 9},
    {300, 2, 49},
    {400, 0, 32},
    {500, 0, 6},
    {600, 0, 28},
    {700, 0, 20},
    {800, 0, 16},
    {900, 0, 12},
}};

CQelParameterSet PickerSet(DWORD id)
{
    CQelParameterSet set;
    // A set that cannot be made leaves the error state set; the command
    // still runs with no set.
    set.Attach(CreateParameterSet(id));
    return set;
}

// A colour set with the picked colour (empty for no colour).
CQelParameterSet ColorSet(const CQelColor& color)
{
    CQelParameterSet set = PickerSet(Qel::Shape::ParameterSet::ColorSetId);
    // When GetColor() gives null the set goes out without colour items, and the caller's command
    // still runs with it.
    if (const Qel::Shape::Color* model = color.GetColor()) Qel::Shape::ColorToParameterSet(*model, set);
    return set;
}

COLORREF ToColorRef(const Qel::Shape::Color& color)
{
    // Resolving changes the object, so it is done on a copy and the caller's colour keeps its own
    // form.
    Qel::Shape::Color resolved = color;
    resolved.ResolveToRgb(nullptr);
    const Qel::Shape::Rgb rgb = resolved.GetRgb();
    // COLORREF keeps red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
    return COLORREF(rgb.red) | COLORREF(rgb.green) << 8 | COLORREF(rgb.blue) << 16;
}

LONG DashStyle(int index)
{
    // Styles run from 0 to 7 and anything else becomes 0. Callers pass the list index less one, so
    // index 3 gives style 2, and index 9 gives 8 and so falls back to 0.
    return index >= 0 && index <= 7 ? index : 0;
}

// The run of effect galleries id belongs to, or null.
const FrameActionRange* EffectGalleryOf(UINT id)
{
    // Both ends of a run are inclusive. The caller subtracts run->first to get the gallery's
    // offset from 0 to 5, which is the same on both bars: 45560 and 45606 both give 2.
    for (const FrameActionRange& run : kFrameEffectGalleries)
        if (id >= run.first && id <= run.last) return &run;
    return nullptr;
}

} // namespace

float ZorFrameUILineWidth(int index)
{
    // The fallback of 2.0 is not in the table. The sign is tested before the cast, since a
    // negative index would turn into a huge size_t. The table pen relies on this fallback, while
    // the line width list ignores a bad index instead.
    return index >= 0 && size_t(index) < kLineWidths.size() ? kLineWidths[size_t(index)] : 2.0f;
}

ZorFrameUITransition ZorFrameUITransitionEntry(int group, int entry)
{
    ZorFrameUITransition out;
    const TransitionRow* rows = nullptr;
    size_t count = 0;
    // The comma expression sets rows and count under the one condition, so the bounds test below
    // always uses the count of the chosen table.
    if (group == 0) rows = kTransitions0, count = std::size(kTransitions0);
    if (group == 1) rows = kTransitions1, count = std::size(kTransitions1);
    if (group == 2) rows = kTransitions2, count = std::size(kTransitions2);
    // An unknown group leaves rows null; that and a bad entry both give a default-constructed
    // transition.
    if (!rows || entry < 0 || size_t(entry) >= count) return out;
    out.type = rows[entry].type;
    out.option = rows[entry].option;
    return out;
}

// The reverse of ZorGalleryPosToShapeCode for tool 15, whose shape is told by its code; the other
// tools map by number alone. When it returns false, group and position are left as they were.
bool ZorShapeToolToGalleryPos(const ZorFrameUITool& tool, int& group, int& position)
{
    if (tool.tool >= 1 && tool.tool <= 12) {
        group = 0, position = tool.tool - 1;
        return true;
    }
    if (tool.tool == 13 || tool.tool == 14) {
        group = 2, position = tool.tool - 13;
        return true;
    }
    if (tool.tool != 15) return false;
    for (size_t g = 0; g < kShapeGroups.size(); ++g) {
        const ShapeGroup& row = kShapeGroups[g];
        if (tool.code >= row.firstCode && tool.code < row.firstCode + row.count) {
            group = int(g) + 1;
            // Code 305 lies in the row {300, 2, 49}, so it becomes group 2, position 305 - 300 + 2
            // = 7.
            position = tool.code - row.firstCode + row.firstPosition;
            return true;
        }
    }
    return false;
}

int ZorGalleryPosToShapeCode(int group, int position)
{
    // Group 0 holds the plain tools 1 to 12, which have no preset code, so it gives 0 like any
    // unknown group.
    if (group < 1 || group > int(kShapeGroups.size())) return 0;
    const ShapeGroup& row = kShapeGroups[size_t(group - 1)];
    // A position past the group's entries names no shape.
    if (position < row.firstPosition || position >= row.firstPosition + row.count) return 0;
    // Group 2, position 7 gives 300 + 7 - 2 = 305. Positions 0 and 1 of that group have already
    // been turned away by the test above.
    return row.firstCode + position - row.firstPosition;
}

// Returns 0 when the picker has no command for the page type, and PickPage then runs nothing.
UINT ZorFrameUIPageCommand(UINT id, ZorFrameUIPageType type, int selectedSlides, int selectedPages)
{
    if (FrameActionIn(kFrameSelectionPickers, id)) {
        // Several selected pages win over several selected slides, so the page count has to be
        // tested first.
        if (type == ZorFrameUIPageType::Slide)
            return selectedPages > 1    ? kFrameActionSelectionPages
                   : selectedSlides > 1 ? kFrameActionSelectionSlides
                                        : kFrameActionSelectionSlide;
        if (type == ZorFrameUIPageType::Layout || type == ZorFrameUIPageType::SlideMaster)
            return kFrameActionSelectionMaster;
        return 0;
    }
    for (const FramePagePicker& row : kFramePagePickers) {
        if (row.picker != id) continue;
        switch (type) {
        case ZorFrameUIPageType::Slide:
            // Only the slide count matters for these pickers. Picker 34071 on a slide runs 34076,
            // or 34078 when three slides are selected.
            return selectedSlides > 1 ? row.slides : row.slide;
        case ZorFrameUIPageType::Layout:
            return row.layout;
        case ZorFrameUIPageType::SlideMaster:
            return row.master;
        case ZorFrameUIPageType::NotesSlide:
            return row.notes;
        case ZorFrameUIPageType::NotesMaster:
            return row.notesMaster;
        case ZorFrameUIPageType::HandoutMaster:
            return row.handout;
        case ZorFrameUIPageType::None:
            return 0;
        }
    }
    return 0;
}

void CZorFrameUIManager::RememberPickedColor(UINT id, const CQelColor& color, bool none)
{
    // A live preview changes the document but not what is remembered.
    IZorFrameUIMemory* memory = m_road.Memory();
    if (!memory || m_road.IsPreviewing()) return;
    // A pick of no colour is remembered as a default-constructed colour, which replaces the
    // earlier one.
    const CQelColor remembered = none ? CQelColor() : color;
    // Any id that is not a fill picker is stored as the line colour, so callers must pass only
    // fill or line pickers.
    if (FrameActionIn(kFrameFillColorPickers, id))
        memory->SetFillColor(remembered);
    else
        memory->SetLineColor(remembered);
}

// Returns 0 only when there is no colour or the id is not a colour control. Any other pick returns
// 1, even if no command ran.
int CZorFrameUIManager::OnColorPicked(UINT id, const CQelColor* color)
{
    if (!color || !ZorFrameUIHandlesColor(id)) return 0;
    const bool none = color->GetState() == CQelColor::kStateNone;
    if (id == kFrameActionRuzuPenColor) {
        // The show's pen colour: kept for the next show, document or not.
        if (IZorFrameUIMemory* memory = m_road.Memory(); memory && color->GetColor())
            memory->SetRuzuColor(ToColorRef(*color->GetColor()));
        return 1;
    }
    // The pen colour above needs no document, so this test must come after it.
    if (!m_road.CurrentMarker()) return 1;
    if (FrameActionIn(kFrameFillColorPickers, id)) {
        if (none) {
            RunWithSet(kFrameActionNoFill, nullptr);
        } else {
            const CQelParameterSet set = ColorSet(*color);
            RunWithSet(kFrameActionSetFillColor, set.Get());
        }
        RememberPickedColor(id, *color, none);
        return 1;
    }
    switch (id) {
    case kFrameActionLineColor:
    case kFrameActionLineColorOnly:
        // Only the full line picker turns no colour into the "no line" command;
        // kFrameActionLineColorOnly goes through the set command whatever was picked.
        if (id == kFrameActionLineColor && none) {
            RunWithSet(kFrameActionNoLine, nullptr);
        } else {
            const CQelParameterSet set = ColorSet(*color);
            RunWithSet(kFrameActionSetLineColor, set.Get());
        }
        RememberPickedColor(id, *color, id == kFrameActionLineColor && none);
        break;
    case kFrameActionBorderColor:
        if (none) {
            RunWithSet(kFrameActionNoBorder, nullptr);
        } else {
            const CQelParameterSet set = ColorSet(*color);
            RunWithSet(kFrameActionSetBorderColor, set.Get());
        }
        break;
    case kFrameActionTablePenColor:
        // The memory is updated before TablePen, which does nothing without a document, so the
        // colour is kept in that case too.
        if (IZorFrameUIMemory* memory = m_road.Memory()) memory->SetTablePenColor(*color);
        TablePen(id, color, 0);
        break;
    case kFrameActionFontColor:
        if (!none) {
            const CZorTextBrush brush(*color->GetColor());
            CQelParameterSet set = PickerSet(0);
            // Save works on a copy, so the brush remembered below is the one made from the pick.
            CZorTextBrush copy(brush);
            // If the brush is unset, the set could not be made or saving fails, the command is
            // skipped and the remembered brush stays unchanged.
            if (brush.IsSet() && set && copy.Save(set)) {
                RunWithSet(kFrameActionFontColor, set.Get());
                if (IZorFrameUIMemory* memory = m_road.Memory(); memory && !m_road.IsPreviewing())
                    memory->SetFontColorBrush(brush);
            }
        }
        break;
    case kRuzuActionInkColor:
    case kFrameActionShadowColorPicker:
    case kFrameActionGlowColorPicker: {
        // The ink picker's id is also its command. The shadow and glow pickers have separate
        // commands: 45568 runs 45456 and 45569 runs 45459.
        UINT command = kRuzuActionInkColor;
        if (id == kFrameActionShadowColorPicker) command = kFrameActionShadowColor;
        if (id == kFrameActionGlowColorPicker) command = kFrameActionGlowColor;
        const CQelParameterSet set = ColorSet(*color);
        RunWithSet(command, set.Get());
        break;
    }
    case kFrameActionRecolorColor:
        if (IZorFrameUIDocument* document = m_road.Document(m_road.CurrentMarker())) {
            CQelParameterSet set;
            set.Attach(document->RecolorFromColor(*color));
            // Without a set from the document the pick does nothing, unlike the colour commands
            // above, which run even with an empty set.
            if (set) RunWithSet(kFrameActionRecolor, set.Get());
        }
        break;
    default:
        break;
    }
    return 1;
}

// Sets the pen on the document directly and runs no command. Colour picks pass index 0 and index
// picks pass a null colour; each branch reads only the argument that belongs to its id.
void CZorFrameUIManager::TablePen(UINT id, const CQelColor* color, int index)
{
    IZorFrameUIDocument* document = m_road.Document(m_road.CurrentMarker());
    if (!m_road.CurrentMarker() || !document) return;
    if (id == kFrameActionTablePenColor && color)
        document->SetTablePenColor(*color);
    else if (id == kFrameActionTablePenWidth)
        document->SetTablePenWidth(ZorFrameUILineWidth(index));
    else if (id == kFrameActionTablePenStyle)
        // Style 0 is the eraser; n > 0 the dash style n - 1.
        document->SetTablePenStyle(index == 0 ? -1 : DashStyle(index - 1));
}

int CZorFrameUIManager::OnIndexPicked(UINT id, int index)
{
    switch (id) {
    case kFrameActionLineWidthList:
        if (index >= 0 && size_t(index) < kLineWidths.size()) {
            CQelParameterSet set = PickerSet(ZorFrameCommandSetId::LineWidth);
            // The table is in points, 72 to the inch, and the command takes EMU, 914400 to the
            // inch: 0.75 points become 9525.
            ParamSetFloat(set, FrameKey(FrameValueKey::Value),
                          float(kLineWidths[size_t(index)] * Qel::Shape::kEmuPerInchF / 72.0f));
            RunWithSet(kFrameActionSetLineWidth, set.Get());
        }
        break;
    case kFrameActionLineDashList:
        if (index == 0) {
            // The first entry is "no line".
            if (!m_road.CurrentMarker()) break;
            RunWithSet(kFrameActionNoLine, nullptr);
            // Stored under the line colour picker's id, so "no line" from this list is remembered
            // just as it is from the colour picker.
            RememberPickedColor(kFrameActionLineColor, CQelColor(), true);
        } else if (index > 0) {
            CQelParameterSet set = PickerSet(ZorFrameCommandSetId::LineDash);
            // Entry 0 is taken by "no line", so entry 1 is dash style 0 and entry 8 is style 7.
            ParamSetInt(set, FrameKey(FrameValueKey::Value), DashStyle(index - 1), PARAM_ULONG);
            RunWithSet(kFrameActionSetLineDash, set.Get());
        }
        break;
    case kFrameActionArrowList:
        if (index >= 0 && size_t(index) < kArrowPresets.size()) {
            const ArrowPreset& preset = kArrowPresets[size_t(index)];
            CQelParameterSet set = PickerSet(ZorFrameCommandSetId::Arrows);
            ParamSetInt(set, FrameKey(FrameArrowKey::BeginType), preset.beginType, PARAM_ULONG);
            ParamSetInt(set, FrameKey(FrameArrowKey::EndType), preset.endType, PARAM_ULONG);
            ParamSetInt(set, FrameKey(FrameArrowKey::BeginSize), preset.beginSize, PARAM_ULONG);
            ParamSetInt(set, FrameKey(FrameArrowKey::EndSize), preset.endSize, PARAM_ULONG);
            RunWithSet(kFrameActionSetArrows, set.Get());
        }
        break;
    case kFrameActionTablePenWidth:
    case kFrameActionTablePenStyle:
        TablePen(id, nullptr, index);
        break;
    default:
        break;
    }
    return 1;
}

// data is the entry picked; index is the variant, row, shape group or direction, depending on the
// gallery. Effect galleries take their group from the id instead and ignore index.
void CZorFrameUIManager::PickEffect(UINT id, int index, std::intptr_t data)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return;
    IZorFrameUIDocument* document = m_road.Document(marker);
    // Takes over the set the document hands out and holds it until the command has run. A null
    // entry runs nothing.
    const auto runGallerySet = [&](IQelParameterSet* entry, UINT command) {
        CQelParameterSet held;
        held.Attach(entry);
        if (held) RunWithSet(command, held.Get());
    };
    if (id == kFrameActionGradientGallery || id == kFrameActionHatchGallery) {
        // Gradient (18 entries, two variants each) and hatch (48) fills.
        const bool gradient = id == kFrameActionGradientGallery;
        if (!document || data < 0 || data >= (gradient ? 18 : 48)) return;
        CQelParameterSet fill;
        // For gradients index 0 asks for one variant and any other index for the other; hatches
        // ignore index.
        fill.Attach(gradient ? document->GradientEntry(int(data), index == 0)
                             : document->HatchEntry(int(data)));
        if (!fill) return;
        CQelParameterSet set = PickerSet(Qel::Shape::ParameterSet::BrushSetId);
        // The kind must agree with the nested set added next: gradient with GradientFill, hatch
        // with HatchFill.
        ParamSetInt(set, FrameKey(FrameFillKey::Kind), gradient ? kZorFillKindGradient : kZorFillKindHatch,
                    PARAM_UINT8);
        (void)ParamSetSubSet(
            set, gradient ? FrameKey(FrameFillKey::GradientFill) : FrameKey(FrameFillKey::HatchFill),
            fill.Get());
        RunWithSet(gradient ? kFrameActionGradientFill : kFrameActionHatchFill, set.Get());
    } else if (const FrameActionRange* run = EffectGalleryOf(id)) {
        const int offset = int(id - run->first);
        if (!document || data < 0) return;
        if (offset <= 2) {
            // Three shadow groups of nine entries.
            if (data >= 9) return;
            // The three shadow galleries share effect group 0, nine entries each: offset 2 with
            // data 4 asks for entry 22.
            runGallerySet(document->EffectEntry(0, offset * 9 + int(data)), kFrameActionShadow);
        } else {
            static constexpr UINT kCommands[] = {kFrameActionReflection, kFrameActionGlow,
                                                 kFrameActionSoftEdge};
            // Offsets 3, 4 and 5 become effect groups 1, 2 and 3 and command positions 0, 1 and 2,
            // so kCommands must keep the order of the ids in a run.
            runGallerySet(document->EffectEntry(offset - 2, int(data)), kCommands[offset - 3]);
        }
    } else if (FrameActionIn(kFramePictureShapeGalleries, id)) {
        // Picture shapes: group 0-7 of the preset codes.
        const LONG code = index >= 0 && index <= 7 ? LONG(data) + 200 + 100 * index : 0;
        // Group 2 with data 5 gives code 405. Data outside 0 to 99 would run into another group's
        // codes and is dropped, while an unknown group still sends code 0.
        if (index >= 0 && index <= 7 && (data < 0 || data > 99)) return;
        CQelParameterSet set = PickerSet(ZorFrameCommandSetId::PictureShape);
        ParamSetInt(set, FrameKey(FrameValueKey::Value), code, PARAM_ULONG);
        RunWithSet(kFrameActionSetPictureShape, set.Get());
    } else if (id == kFrameActionPictureColorGallery) {
        if (index == 0) {
            // The mode commands carry no set and need no document object, so only the choice is
            // checked before it indexes the table.
            if (data >= 0 && data <= 2) RunWithSet(kFramePictureColorModeCommands[data], nullptr);
        } else if (index == 1 && document) {
            // Fourteen recolour presets; any other choice is the first.
            runGallerySet(document->RecolorPreset(data >= 0 && data <= 13 ? int(data) : 0),
                          kFrameActionRecolor);
        }
    } else if (id == kFrameActionBrightnessList || id == kFrameActionContrastList) {
        // An unknown entry gives a step of 0, and the command is still sent with it.
        const float step =
            data >= 0 && size_t(data) < kAdjustSteps.size() ? kAdjustSteps[size_t(data)] : 0.0f;
        CQelParameterSet set = PickerSet(ZorFrameCommandSetId::PictureAdjust);
        // Index 0 raises and any other index lowers: the contrast list with index 1 and data 2
        // sends -0.2.
        ParamSetFloat(set,
                      id == kFrameActionBrightnessList ? FrameKey(FramePictureAdjustKey::Brightness)
                                                       : FrameKey(FramePictureAdjustKey::Contrast),
                      index == 0 ? step : -step);
        RunWithSet(kFrameActionAdjustPicture, set.Get());
    } else if (id == kFrameActionPictureModeList) {
        // Mode 12 is never sent: the list skips it.
        CQelParameterSet set = PickerSet(ZorFrameCommandSetId::PictureAdjust);
        // Data 11 stays 11 and data 12 becomes 13, so every later entry is shifted by one.
        ParamSetInt(set, FrameKey(FramePictureAdjustKey::Mode), LONG(data) + (data > 11 ? 1 : 0),
                    PARAM_ULONG);
        RunWithSet(kFrameActionSetPictureMode, set.Get());
    }
}

void CZorFrameUIManager::PickPage(UINT id, int index, std::intptr_t data)
{
    IZorMarker* marker = m_road.CurrentMarker();
    // Stamps live in the memory, so they are handled before the document is required and can be
    // picked with none open.
    if (id == kFrameActionTickStampPicker || id == kFrameActionCrossStampPicker) {
        // The stamps of the show's two stamp commands.
        IZorFrameUIMemory* memory = m_road.Memory();
        if (!memory || data < 0 || size_t(data) >= kStampKinds.size()) return;
        // The size follows the pick position, not the kind: position 3 is kind 6 at 130, position
        // 6 is kind 3 at 46.
        const int size = data <= 4 ? 130 : 46;
        memory->SetStamp(id == kFrameActionTickStampPicker ? 1 : 2, kStampKinds[size_t(data)], size, size);
        return;
    }
    IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
    if (!document) return;
    if (id == kFrameActionThemeRuzu) {
        // Theme entries 0-2 add 1, 4 or 8 to the base; any other is none.
        static constexpr LONG kThemeBase[] = {1, 4, 8};
        // Index 1 with data 3 gives type 7. The index is checked before it reads kThemeBase.
        const int themeType = index >= 0 && index <= 2 ? int(data + kThemeBase[index]) : 0;
        // The command below is given only its id, so the type has to be on the document before it
        // runs.
        document->SetThemeRuzu(themeType);
        m_road.ExecuteCommand(marker, kFrameActionThemeRuzu);
        return;
    }
    const UINT command =
        ZorFrameUIPageCommand(id, document->GetCurrentPageType(), document->GetSelectedSlideCount(),
                              document->GetSelectedPageCount());
    // Index and data travel on unchanged as the command's pair; for these pickers their meaning is
    // left to the command.
    if (command) RunCommandWithPair(command, index, LONG(data));
}

void CZorFrameUIManager::PickTransition(int group, std::intptr_t entry, std::intptr_t extra)
{
    IZorMarker* marker = m_road.CurrentMarker();
    IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
    // Transitions apply to slides only; on layouts, masters, notes and handouts the pick is
    // ignored.
    if (!document || document->GetCurrentPageType() != ZorFrameUIPageType::Slide) return;
    // A value that does not fit an int becomes -1, which the lookup rejects. A plain cast of a
    // 64-bit 4294967297 would give 1 and pick a real entry.
    ZorFrameUITransition transition =
        ZorFrameUITransitionEntry(group, entry >= 0 && entry <= INT32_MAX ? int(entry) : -1);
    // Entry 0 of group 0 also has type 0 in the table, but this flag is what marks the pick as a
    // removal.
    transition.remove = group == 0 && entry == 0;
    document->ApplyTransition(transition, extra == 0);
}
