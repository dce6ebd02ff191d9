// The action ids of the slide show's commands: what the show's command
// table (commands/ruzumodule.cpp) registers, what the show view, its
// shortcuts and the viewer's frame send, and what the hotkeys name; and the
// ids of the commands of the frame's controls. A range of ids is given by its
// first (and, where a range has one, its last) id.
#pragma once

#include "platform/base/wintypes.h"

#include <concepts>
#include <cstddef>

enum ZorRuzuAction : UINT
{
    // No action (a key or click that asks for nothing).
    kRuzuActionNone = 0,
    kRuzuActionBlackScreen = 34465,
    kRuzuActionWhiteScreen = 34466,
    kRuzuActionVisibleInk = 34467,
    kRuzuActionVisibleMemo = 34468,
    kRuzuActionAddMemo = 34469,
    // The four pens (34470 to 34473; the third has no item of its own): the
    // pen, the thick pen and the highlighter.
    kRuzuActionInkPen = 34470,
    kRuzuActionInkThickPen = 34471,
    kRuzuActionInkHighlighter = 34473,
    kRuzuActionInkErase = 34474,
    kRuzuActionInkColor = 34475,
    kRuzuActionCursorArrow = 34476,
    // The picture cursors, one id each.
    kRuzuActionFirstImageCursor = 34477,
    kRuzuActionBulbImageCursor = 34478,
    kRuzuActionArrowImageCursor = 34479,
    kRuzuActionCircleImageCursor = 34480,
    kRuzuActionCrossImageCursor = 34481,
    kRuzuActionCatImageCursor = 34482,
    kRuzuActionMouseImageCursor = 34483,
    kRuzuActionStarImageCursor = 34484,
    kRuzuActionLastImageCursor = 34485,
    kRuzuActionSpotlighting = 34486,
    kRuzuActionSpotLaser = 34487,
    kRuzuActionUnderlineLaser = 34488,
    // The arrow's three modes.
    kRuzuActionFirstArrowMode = 34489,
    kRuzuActionLastArrowMode = 34491,
    // The two stamps, each with its own picture and size in the settings:
    // the tick and the cross at first.
    kRuzuActionTickStamp = 34492,
    kRuzuActionCrossStamp = 34493,
    kRuzuActionEraseStamp = 34494,
    kRuzuActionEmphasisOn = 34495,
    kRuzuActionEmphasisOff = 34496,
    kRuzuActionHelp = 34497,
    kRuzuActionAutoTransition = 34498,
    kRuzuActionQuit = 34499,
    kRuzuActionEnd = 34500,
    kRuzuActionNextStep = 34501,
    kRuzuActionPreviousStep = 34502,
    kRuzuActionPause = 34503,
    kRuzuActionResume = 34504,
    kRuzuActionNextPage = 34505,
    kRuzuActionPreviousPage = 34506,
    kRuzuActionFirstPage = 34507,
    kRuzuActionLastPage = 34508,
    kRuzuActionFollowingPage = 34509,
    kRuzuActionEditMemo = 34510,
    kRuzuActionCopyMemo = 34511,
    kRuzuActionRemoveMemo = 34512,
    kRuzuActionShapeTrigger = 34513,
    kRuzuActionShapeHyperlink = 34514,
    kRuzuActionSync = 34515,
    kRuzuActionTrayWindow = 34516,
    kRuzuActionPopupMenu = 34517,
    kRuzuActionArrowHide = 34518,
    kRuzuActionLastWorkingPage = 34519,
    // The next step that goes past a transition still playing.
    kRuzuActionNextStepPastTransition = 34520,
    kRuzuActionPreviewNextPage = 34592,
    kRuzuActionPreviewPreviousPage = 34593,
    kRuzuActionPreviewCopy = 34594,
    // The navigator's page list, its document list and the pages of another
    // document: one id per entry.
    kRuzuActionFirstNavigatorPage = 35073,
    // The first id with a set: the page index is in item 0x7000 (the
    // presenter's typed slide number).
    kRuzuActionGoToPage = kRuzuActionFirstNavigatorPage,
    kRuzuActionLastNavigatorPage = 35327,
    kRuzuActionFirstNavigatorDocument = 35329,
    kRuzuActionLastNavigatorDocument = 35583,
    kRuzuActionFirstDocumentPage = 35585,
    kRuzuActionLastDocumentPage = 35839,
};

// The notifications a show's views take (IZorRuzuView::Notify,
// commands/ruzuhost.h): what the show's commands, its tools and the view
// itself ask of every view of the show. The number is the one the show's
// parameter sets and tests carry.
enum ZorRuzuNotification : int
{
    // The window's size changed: lay the page, the toolbar and the memos out.
    kRuzuNotifyLayout = 1,
    // Stop the page: its animations, media and transition.
    kRuzuNotifyStopPage = 2,
    // The current page changed: stop the old one and show it.
    kRuzuNotifyShowPage = 3,
    // Compose the frame again and repaint; the set may name the dirty
    // rectangle in page units (items 0x7000 to 0x7003: left, top, right,
    // bottom; none or an empty one: the whole page).
    kRuzuNotifyRepaint = 4,
    // Repaint the dirty rectangle without composing the frame.
    kRuzuNotifyInvalidate = 5,
    // The tool changed: its pointer shows at once.
    kRuzuNotifyRefreshCursor = 6,
    kRuzuNotifyPause = 7,
    kRuzuNotifyResume = 8,
    kRuzuNotifyNextStep = 9,
    kRuzuNotifyPreviousStep = 10,
    // The next step that goes past a transition still playing.
    kRuzuNotifyNextStepPastTransition = 11,
    // The direction of the page move that comes: the transition plays
    // forward or backward.
    kRuzuNotifyMovedForward = 12,
    kRuzuNotifyMovedBackward = 13,
    // Automatic advance switched off, then on again.
    kRuzuNotifyAutoAdvanceOff = 14,
    kRuzuNotifyAutoAdvanceOn = 15,
    // A hyperlink's animation trigger (the set names the shape).
    kRuzuNotifyStartAnimation = 16,
    // A hyperlink's movie or sound (the set names the file).
    kRuzuNotifyPlayMedia = 17,
    kRuzuNotifyPlaySound = 18,
};

// The keys of the show's command sets: the page a go-to-page command names,
// and the shape whose sequence a trigger command plays (set Trigger).
namespace ZorRuzuCommandKey {
constexpr DWORD Page = 0x7000;
constexpr DWORD TriggerShape = 0x7000;
} // namespace ZorRuzuCommandKey

namespace ZorRuzuCommandSetId {
constexpr DWORD Trigger = 12457;
} // namespace ZorRuzuCommandSetId

// The sets a hyperlink's media and sound notifications carry.
namespace ZorRuzuNotifySetId {
constexpr DWORD Media = 12458;
constexpr DWORD Sound = 12459;
// A repaint's dirty rectangle.
constexpr DWORD Rect = 12290;
} // namespace ZorRuzuNotifySetId

// The keys of the notifications' sets.
namespace ZorRuzuNotifyKey {
// A repaint's dirty rectangle in page units.
constexpr DWORD DirtyLeft = 0x7000;
constexpr DWORD DirtyTop = 0x7001;
constexpr DWORD DirtyRight = 0x7002;
constexpr DWORD DirtyBottom = 0x7003;
// The shape whose animation a hyperlink starts.
constexpr DWORD TriggerShape = 0x7000;
// A hyperlink's media: its shape, media type and file.
constexpr DWORD MediaShape = 0x7000;
constexpr DWORD MediaType = 0x7001;
constexpr DWORD MediaPath = 0x7002;
// A hyperlink's sound: the flag that stops the sound playing, and its file.
constexpr DWORD SoundStop = 0x7000;
constexpr DWORD SoundPath = 0x7001;
} // namespace ZorRuzuNotifyKey

// The commands of the main frame's controls (combo boxes, numeric boxes,
// colour, list and gallery pickers), by the id a control reports, and the
// document commands the frame's command bridge (commands/frameuimanager.h)
// runs for them. The editing action modules provide these commands; an id
// that no loaded module provides does nothing.
enum ZorFrameAction : UINT
{
    // Find and text.
    // Runs the find with the find box's text.
    kFrameActionFind = 32931,
    kFrameActionFindBox = 32945,
    kFrameActionFontFace = 33808,
    kFrameActionFontSize = 33809,
    kFrameActionFontColor = 33820,
    // The multiplier box: 1.5 sends 50.
    kFrameActionMultiplier = 33854,
    // The bullet or numbering list of the paragraphs.
    kFrameActionBullets = 33797,
    kFrameActionBulletGallery = 33844,
    kFrameActionNumberingGallery = 33845,
    // Word art.
    kFrameActionWordArtFace = 33281,
    kFrameActionWordArtSize = 33282,
    kFrameActionWordArtStyle = 33289,
    kFrameActionWordArtShape = 33294,
    // A new word art from the text dialog.
    kFrameActionWordArtInsert = 33295,
    kFrameActionWordArtShapeList = 33296,
    kFrameActionWordArtStyleList = 33297,
    // Zoom and view choices.
    kFrameActionZoom = 53325,
    kFrameActionZoomBox = 53683,
    kFrameActionViewOption = 53682,
    // Its entries run the commands of kFrameViewChoiceCommands.
    kFrameActionViewChoice = 33393,
    // Tables.
    kFrameActionInsertTable = 33120,
    // Rows and columns picked on a grid.
    kFrameActionTableGrid = 33121,
    kFrameActionTableRowHeight = 33139,
    kFrameActionTableColumnWidth = 33140,
    kFrameActionSetTableRowHeight = 33141,
    kFrameActionSetTableColumnWidth = 33142,
    kFrameActionTablePenColor = 33130,
    kFrameActionTablePenWidth = 33131,
    kFrameActionTablePenStyle = 33132,
    // The width and height boxes with the table rule.
    kFrameActionTableWidthBox = 33632,
    kFrameActionTableHeightBox = 33635,
    // Shape sizes: four width and four height boxes run the two commands.
    kFrameActionWidthBox = 33633,
    kFrameActionHeightBox = 33636,
    kFrameActionSetShapeWidth = 45480,
    kFrameActionSetShapeHeight = 45481,
    // Fill and line colours and their commands.
    kFrameActionFillColor = 33125,
    kFrameActionNoFill = 45442,
    kFrameActionSetFillColor = 45443,
    // Offers no colour.
    kFrameActionLineColor = 45612,
    kFrameActionNoLine = 45449,
    kFrameActionSetLineColor = 45450,
    kFrameActionBorderColor = 33126,
    kFrameActionNoBorder = 33127,
    kFrameActionSetBorderColor = 33128,
    // The show's pen colour, kept for the next show.
    kFrameActionRuzuPenColor = 34334,
    // Lines.
    kFrameActionLineWidthList = 45554,
    kFrameActionLineDashList = 45555,
    kFrameActionArrowList = 45556,
    kFrameActionSetLineWidth = 45451,
    kFrameActionSetLineDash = 45452,
    kFrameActionSetArrows = 45453,
    // Fill and effect galleries: three shadow groups, reflection, glow and soft
    // edge, in two runs of six ids.
    kFrameActionGradientGallery = 45545,
    kFrameActionHatchGallery = 45546,
    kFrameActionGradientFill = 45444,
    kFrameActionHatchFill = 45445,
    kFrameActionShadow = 45455,
    kFrameActionShadowColor = 45456,
    kFrameActionReflection = 45457,
    kFrameActionGlow = 45458,
    kFrameActionGlowColor = 45459,
    kFrameActionSoftEdge = 45460,
    kFrameActionShadowColorPicker = 45568,
    kFrameActionGlowColorPicker = 45569,
    // Pictures.
    kFrameActionPictureShapeGallery = 45537,
    kFrameActionSetPictureShape = 45437,
    // Colour modes and recolour presets.
    kFrameActionPictureColorGallery = 45588,
    kFrameActionRecolor = 45523,
    // A recolour from a picked colour.
    kFrameActionRecolorColor = 45596,
    kFrameActionBrightnessList = 45589,
    kFrameActionContrastList = 45590,
    kFrameActionAdjustPicture = 45524,
    kFrameActionPictureModeList = 45597,
    kFrameActionSetPictureMode = 45598,
    // Shape drawing: the gallery (group and position), its last group, the
    // end of the active tool and the two text box tools.
    kFrameActionShapeGallery = 45533,
    kFrameActionShapeGalleryLastGroup = 33644,
    kFrameActionEndShapeTool = 45541,
    kFrameActionTextBox = 45434,
    kFrameActionVerticalTextBox = 45435,
    // Charts: the six chart types and the chart settings.
    kFrameActionFirstChartType = 33536,
    kFrameActionLastChartType = 33541,
    // A list whose entry n runs the command kFrameActionFirstListedCommand + n.
    kFrameActionCommandList = 33192,
    kFrameActionFirstListedCommand = 33193,
    // The selection pickers: a slide, several slides, several pages, a layout
    // or master.
    kFrameActionSelectionPicker = 33974,
    kFrameActionSelectionMaster = 33976,
    kFrameActionSelectionSlides = 33978,
    kFrameActionSelectionSlide = 33979,
    kFrameActionSelectionPages = 33980,
    // Transitions, the theme show, the stamps of the show's two stamp commands
    // and the monitor the show runs on.
    kFrameActionTransitionGallery = 34309,
    kFrameActionThemeRuzu = 53447,
    // The pictures of the tick and the cross stamp.
    kFrameActionTickStampPicker = 53449,
    kFrameActionCrossStampPicker = 53450,
    kFrameActionRuzuMonitor = 53451,

    // The line colour picker without a "no line" entry: a pick always sets a
    // colour.
    kFrameActionLineColorOnly = 45551,
};

// Controls that stand on several bars, one id for each copy; every copy
// runs the same handler. The first of each list is the one named above; the
// other copies are known only by their ids.
inline constexpr UINT kFrameShapeWidthBoxes[] = {kFrameActionWidthBox, 33634, 45570, 45601};
inline constexpr UINT kFrameShapeHeightBoxes[] = {kFrameActionHeightBox, 33637, 45571, 45602};
inline constexpr UINT kFrameFillColorPickers[] = {kFrameActionFillColor, 45544};
inline constexpr UINT kFramePictureShapeGalleries[] = {kFrameActionPictureShapeGallery, 45587};
inline constexpr UINT kFrameShapeGalleries[] = {kFrameActionShapeGallery, 45534};
inline constexpr UINT kFrameSelectionPickers[] = {kFrameActionSelectionPicker, 33975};
inline constexpr UINT kFrameTransitionGalleries[] = {kFrameActionTransitionGallery, 34310};

// An inclusive run of ids.
struct FrameActionRange
{
    UINT first;
    UINT last;
};
// The effect galleries: three shadow groups, reflection, glow and soft edge,
// one run of six ids on each of two bars.
inline constexpr FrameActionRange kFrameEffectGalleries[] = {{45558, 45563}, {45604, 45609}};

// The ids in the tables below are those of controls and commands that belong
// to the editing action modules: the frame knows them only by the ids the
// modules register, and by what it hands them.

// The commands the entries of the view choice box run, by entry.
inline constexpr UINT kFrameViewChoiceCommands[] = {33383, 33384};

// The colour mode commands of the picture colour gallery's first row, by
// choice (0, 1, 2); they run with no parameter set.
inline constexpr UINT kFramePictureColorModeCommands[] = {45520, 45522, 45521};

// The chart settings: the id of the control, the undo record (kind,
// description string) and the chart plug-in operation it applies (its
// position in the plug-in's operation list, counted from 0). The controls
// 33545 and 33546 apply the same setting.
struct FrameChartSetting
{
    UINT id;
    int undoKind;
    int undoText;
    int operation;
};
inline constexpr FrameChartSetting kFrameChartSettings[] = {
    {33547, 155, 268, 46}, {33548, 156, 269, 50}, {33545, 158, 277, 63},
    {33546, 158, 277, 63}, {33574, 159, 278, 59}, {33577, 160, 279, 61},
};

// Lists whose pick runs a command with the pair set {index or 0, data}: the
// list, the command it runs (some run themselves) and whether the first item
// is the picked index.
struct FramePairList
{
    UINT list;
    UINT command;
    bool firstIsIndex;
};
inline constexpr FramePairList kFramePairLists[] = {
    {33133, 33133, false}, {33134, 33153, true},  {33135, 33153, true},  {34049, 34050, true},
    {34144, 34145, true},  {34151, 34151, true},  {34153, 34153, true},  {34154, 34155, true},
    {45542, 45440, false}, {45543, 45440, false}, {45547, 45446, false}, {45585, 45518, false},
    {45586, 45518, false},
};

// Page pickers: each runs the variant of its command for the page type
// edited: one slide or several, layout, slide master, notes slide, notes
// master, handout master (some run the master's variant for layouts too).
struct FramePagePicker
{
    UINT picker;
    UINT slide, slides, layout, master, notes, notesMaster, handout;
};
inline constexpr FramePagePicker kFramePagePickers[] = {
    {34071, 34076, 34078, 34082, 34080, 34233, 34232, 34231},
    {34089, 34076, 34078, 34082, 34080, 34233, 34232, 34231},
    {33954, 33956, 33957, 33958, 33958, 33960, 33961, 33962},
    {33955, 33964, 33965, 33966, 33966, 33968, 33969, 33970},
    {33985, 33988, 33989, 33991, 33991, 33994, 33996, 33997},
};

// True when id is one of ids.
template <size_t N>
constexpr bool FrameActionIn(const UINT (&ids)[N], UINT id)
{
    for (UINT each : ids)
        if (each == id) return true;
    return false;
}

// The parameter sets the frame's controls hand to those commands, and their
// keys (the font, paragraph, bullet, colour and fill sets are the text's and
// the shape library's own).
namespace ZorFrameCommandSetId {
constexpr DWORD Find = 515;
constexpr DWORD Size = 522;
constexpr DWORD PictureAdjust = 527;
constexpr DWORD WordArt = 530;
constexpr DWORD LineWidth = 12396;
constexpr DWORD LineDash = 12397;
constexpr DWORD Arrows = 12398;
constexpr DWORD PictureShape = 12405;
constexpr DWORD TableGrid = 12408;
constexpr DWORD Zoom = 12465;
constexpr DWORD Symbol = 12472;
constexpr DWORD Multiplier = 12490;
} // namespace ZorFrameCommandSetId

// Each set has its own key set: the same number names different items in
// different sets (0x4000 is the find text, a width and a word art style;
// 0x7000 the one value of a set, an arrow's begin type, the grid's rows and
// the zoom's dialog request), so each is an enum class and FrameKey() gives
// the stored item id.
// Find: the text and the search flags.
enum class FrameFindKey : DWORD
{
    Text = 0x4000,
    Flags = 0x400A,
};
// Size: a shape's width or height.
enum class FrameSizeKey : DWORD
{
    Width = 0x4000,
    Height = 0x4001,
};
// Picture adjustments: a brightness or contrast step, a colour mode.
enum class FramePictureAdjustKey : DWORD
{
    Brightness = 0x4002,
    Contrast = 0x4003,
    Mode = 0x4008,
};
// Word art: the style, the size, the face and the shape.
enum class FrameWordArtKey : DWORD
{
    Style = 0x4000,
    Size = 0x4001,
    Face = 0x4004,
    Shape = 0x4005,
};
// Sets of one value: line width (EMU), dash style, preset shape code,
// multiplier and symbol text.
enum class FrameValueKey : DWORD
{
    Value = 0x7000,
};
// The pair set of a list pick: the index (or 0) and the entry's data.
enum class FramePairKey : DWORD
{
    First = 0x7000,
    Data = 0x7001,
};
// Arrows: the two ends' types and sizes.
enum class FrameArrowKey : DWORD
{
    BeginType = 0x7000,
    EndType = 0x7001,
    BeginSize = 0x7002,
    EndSize = 0x7003,
};
// Table grid: rows and columns.
enum class FrameTableGridKey : DWORD
{
    Rows = 0x7000,
    Columns = 0x7001,
};
// Zoom: ask the command's dialog, fit the window, or a percentage.
enum class FrameZoomKey : DWORD
{
    Dialog = 0x7000,
    Fit = 0x7001,
    Value = 0x7002,
};
// The fill set: the fill kind and the nested gradient or hatch set.
enum class FrameFillKey : DWORD
{
    Kind = 0xA002,
    GradientFill = 0xA004,
    HatchFill = 0xA005,
};

template <typename K>
concept FrameKeyEnum = std::same_as<K, FrameFindKey> || std::same_as<K, FrameSizeKey> ||
    std::same_as<K, FramePictureAdjustKey> || std::same_as<K, FrameWordArtKey> ||
    std::same_as<K, FrameValueKey> || std::same_as<K, FramePairKey> || std::same_as<K, FrameArrowKey> ||
    std::same_as<K, FrameTableGridKey> || std::same_as<K, FrameZoomKey> || std::same_as<K, FrameFillKey>;

// The stored item id of a key.
template <FrameKeyEnum K>
constexpr DWORD FrameKey(K key)
{
    return static_cast<DWORD>(key);
}

// Fill kinds of the fill set.
constexpr LONG kZorFillKindGradient = 2;
constexpr LONG kZorFillKindHatch = 4;
