// Named attribute keys of the HTML document model, one key set per kind of
// node or table entry. The same number means different things on different
// kinds (0x5001 is a paragraph's style number and a cell's row span), so each
// kind has its own enum class and the typed accessors below take only these.
// The numbers are those the model stores, the writer reads and the tests use.
#pragma once

#include "platform/base/wintypes.h"

#include <concepts>
#include <type_traits>

// Paragraph node (612).
enum class HtmlParagraphKey : DWORD
{
    Style = 0x5001,           // style number (style table)
    ParagraphFormat = 0x5002, // paragraph format number
    CharacterFormat = 0x5003, // the paragraph's own run format number
    ListMark = 0x5004,        // string: the bullet or number an Office list item shows
};

// Text run node (613).
enum class HtmlRunKey : DWORD
{
    CharacterFormat = 0x5000,
    ClassStyle = 0x5002, // the style number of the run's class
    ListMark = 0x5003,   // 1: the run is its paragraph's bullet or number
};

// Text container node (618).
enum class HtmlContainerKey : DWORD
{
    Flow = 0x5000, // text direction of a text box
};

// Style entry (617).
enum class HtmlStyleKey : DWORD
{
    DisplayName = 0x5002,
    Selector = 0x5003,
    Parent = 0x5004,
    CharacterFormat = 0x5005,
    ParagraphFormat = 0x5006,
    Border = 0x5007,
    Shading = 0x5008,
    List = 0x5009,
};

// Table node (642).
enum class HtmlTableKey : DWORD
{
    Rows = 0x5001,    // grid rows
    Columns = 0x5002, // grid columns
    Width = 0x5003,   // 1/100 pt
    Height = 0x5004,  // 1/100 pt
    Border = 0x5007,
    Shading = 0x5008,
    CellCount = 0x5009,
};

// Table row node (643).
enum class HtmlRowKey : DWORD
{
    RowSpan = 0x5001,
};

// Table cell node (644).
enum class HtmlCellKey : DWORD
{
    RowSpan = 0x5001,
    ColumnSpan = 0x5002,
    Width = 0x5003,  // 1/100 pt
    Height = 0x5004, // 1/100 pt
    Border = 0x5005,
    Shading = 0x5006,
    PaddingLeft = 0x5008, // then right, top, bottom (1/100 pt)
    PaddingRight = 0x5009,
    PaddingTop = 0x500A,
    PaddingBottom = 0x500B,
    VerticalAlign = 0x500E, // 0 top, 1 middle, 2 bottom
    GridRow = 0x500F,
    GridColumn = 0x5010,
    IgnoreColumnSpan = 0x5011,
};

// The block box the CSS of a table, a cell or a drawing fills: the table
// placement keys (the placement child 712 of a table) and the cell extras.
enum class HtmlBoxKey : DWORD
{
    RowSpan = 0x5001, // mso-xlrowspan
    Width = 0x5003,   // 1/100 pt
    Height = 0x5004,  // 1/100 pt
    VerticalAnchor = 0x5006,
    VerticalAlign = 0x5007,
    VerticalOffset = 0x5008,
    HorizontalAnchor = 0x5009,
    HorizontalAlign = 0x500A,
    HorizontalOffset = 0x500B,
    MayOverlap = 0x500D,
    Placement = 0x500E, // 1 = in line with text
    WrapSide = 0x500F,
    IgnoreColumnSpan = 0x5011,
    PaddingLeft = 0x5014,  // padding of a cell box: left, right, top, bottom,
    PaddingRight = 0x5015, // in the order of the cell's padding keys
    PaddingTop = 0x5016,
    PaddingBottom = 0x5017,
};

// Border entry (619); sides in the order left, right, top, bottom.
enum class HtmlBorderKey : DWORD
{
    KindLeft = 0x5001,
    KindRight = 0x5002,
    KindTop = 0x5003,
    KindBottom = 0x5004,
    WidthLeft = 0x5005,
    WidthRight = 0x5006,
    WidthTop = 0x5007,
    WidthBottom = 0x5008,
    ColourLeft = 0x5009, // 0x00BBGGRR, -1 none
    ColourRight = 0x500A,
    ColourTop = 0x500B,
    ColourBottom = 0x500C,
    DiagonalUp = 0x500D,
    DiagonalDown = 0x500E,
    DiagonalKind = 0x500F,
    DiagonalWidth = 0x5010,
    DiagonalColour = 0x5011,
};

// Shading entry (620), also the fill below a drawing object.
enum class HtmlShadingKey : DWORD
{
    Kind = 0x5001,          // 0 none, 1 solid, 4 pattern; a drawing's fill also 2 picture, 3 gradient
    Background = 0x5002,    // 0x00BBGGRR; a drawing's fill colour
    PatternColour = 0x5003, // 0x00BBGGRR; a drawing's second (gradient) colour
    Opacity = 0x5004,       // a drawing's fill: 0 to 255
    SecondOpacity = 0x5005, // of the second colour, kept
    Picture = 0x5006,       // string: a drawing's fill picture
    PictureFrame = 0x5007,  // a drawing's fill picture: 5 stretched to the frame, 0 tiled
    Carried08 = 0x5008,     // set to 0 by the Office drawing reader, never read
    Carried09 = 0x5009,
    Carried0A = 0x500A,
    GradientKind = 0x500B,  // a drawing's gradient: 1 linear, 4 radial
    GradientAngle = 0x500C, // degrees
    FocusX = 0x500D,        // percent (linear gradients: the focus)
    FocusY = 0x500E,        // percent
    Carried0F = 0x500F,     // set by the Office drawing reader's gradients, never read
    Carried13 = 0x5013,
    Pattern = 0x5014,
};

// Tab stop entry (727).
enum class HtmlTabKey : DWORD
{
    Stops = 0x5000, // integer array: position, leader and alignment per stop
};

// Paragraph format entry (615). Lengths of the margins are 1/200 pt.
enum class HtmlParaFormatKey : DWORD
{
    MarginLeft = 0x5000,
    MarginRight = 0x5001,
    FirstLineIndent = 0x5002,
    SpaceBefore = 0x5003,
    SpaceAfter = 0x5004,
    LineSpacingRule = 0x5005,
    LineSpacing = 0x5006,
    Alignment = 0x5007, // 0 justify, 1 left, 2 right, 3 centre, 4/5 distributed
    BreakKoreanWords = 0x5009,
    SnapToGrid = 0x500A,
    WidowControl = 0x500C,
    KeepWithNext = 0x500D,
    KeepTogether = 0x500E,
    PageBreakBefore = 0x500F,
    VerticalAlign = 0x5010,
    OutlineKind = 0x5012,
    Level = 0x5013,
    Carried14 = 0x5014,   // kept and written back, never read
    PaddingLeft = 0x5016, // then right, top, bottom
    PaddingRight = 0x5017,
    PaddingTop = 0x5018,
    PaddingBottom = 0x5019,
    Bulleted = 0x501B,   // 1: the paragraph shows a bullet (the RTF text of a drawing)
    BulletChar = 0x501C, // the bullet's character code
    Shading = 0x501D,
    Border = 0x501E,
    AutospaceIdeographs = 0x501F,
    AutospaceNumbers = 0x5020,
    TabList = 0x5021,
    InList = 0x5022,
    TabInterval = 0x5023,
    MirrorIndents = 0x5024,
    List = 0x5025,
};

// Character format entry (614). Faces and the per-script groups come in
// seven script slots; the first key of each group is named.
enum class HtmlCharKey : DWORD
{
    Face = 0x5000,        // script slot 0 (Latin)
    FarEastFace = 0x5001, // script slot 1
    Face2 = 0x5002,
    Face3 = 0x5003,
    Face4 = 0x5004,
    Face5 = 0x5005,
    Face6 = 0x5006,
    Width = 0x5015,         // per script, percent
    LetterSpacing = 0x501C, // per script, 1/10 pt
    BaselineShift = 0x5023, // per script, 1/100 pt, positive = down
    Bold = 0x502A,
    Italic = 0x502B,
    Unsupported = 0x502C,
    Emboss = 0x502D,
    Engrave = 0x502E,
    Superscript = 0x502F,
    Subscript = 0x5030,
    Underline = 0x5031,
    Outline = 0x5032,
    Shadow = 0x5033,
    Colour = 0x5034, // 0x00BBGGRR
    Highlight = 0x5035,
    UnderlineKind = 0x5036,
    UnderlineColour = 0x5037,
    ShadowOffsetX = 0x5038,
    ShadowOffsetY = 0x5039,
    ShadowColour = 0x503A,
    Strike = 0x503B, // 2 and 4 double
    Emphasis = 0x503C,
    KerningFrom = 0x503E, // pt
    Size = 0x503F,        // 1/100 pt
    Shading = 0x5040,
    Border = 0x5041,
};

// List definition entry (621): nine level slots per property.
enum class HtmlListKey : DWORD
{
    LevelText = 0x5000,
    NumberFormat = 0x5009,
    Type = 0x5012,
    Start = 0x5013,
    TabPosition = 0x501C,
    NumberAlign = 0x5025,
    LeftIndent = 0x502E,
    FirstLineIndent = 0x5037,
    NumberFormatEntry = 0x5040,
    PictureBullet = 0x5052,
    Suffix = 0x505B,
};

// The column settings of a page section (kept on the font face node of the
// CSS target while a section's rule is read).
enum class HtmlColumnsKey : DWORD
{
    Count = 0x5000,
    Even = 0x5001,
    Gaps = 0x5002, // integer array
    Separator = 0x5003,
};

// Anchor start node (723).
enum class HtmlAnchorKey : DWORD
{
    Kind = 0x5001, // 1 hyperlink, 2 bookmark, 3 comment reference, 4 comment
    Valid = 0x5002,
    Target = 0x5003,
    Bookmark = 0x5004,
    CommentReference = 0x5005,
    CommentDate = 0x5006,
};

// ---- The drawing side: drawing nodes (662 to 670) and the layout, line and
// fill below them. Each drawing kind has its own key set: a line's 0x5000 is
// its start x, a group's and an oval's is the path of the fallback picture.

// The layout (712) below a drawing node: its place, size and wrapping. The
// same node kind holds a table's placement (HtmlBoxKey), where 0x5000 to
// 0x5002 and 0x5014 to 0x5017 mean other things.
enum class HtmlShapeLayoutKey : DWORD
{
    Id = 0x5000, // string: the VML element's id
    ZIndex = 0x5001,
    Inline = 0x5002,             // 1: in line with the text (w:wrap type none); no position is written
    Width = 0x5003,              // 1/100 pt
    Height = 0x5004,             // 1/100 pt
    VerticalRelative = 0x5006,   // 0 page, 1 margin, 2 line
    VerticalAlign = 0x5007,      // 0 absolute, 1 centre, 2 bottom
    Top = 0x5008,                // 1/100 pt
    HorizontalRelative = 0x5009, // 0 page, 1 margin, 2 text
    HorizontalAlign = 0x500A,    // 0 absolute, 1 centre, 2 right, 3 inside, 4 outside
    Left = 0x500B,               // 1/100 pt
    LockAnchor = 0x500C,
    MayOverlap = 0x500D,
    WrapType = 0x500E,     // 0 square or tight, 1 top and bottom, 2 behind text, 3 through
    WrapSide = 0x500F,     // 0 both, 1 left, 2 right, 3 largest
    DistanceLeft = 0x5010, // from the text around, 1/100 pt
    DistanceRight = 0x5011,
    Carried12 = 0x5012, // set by the defaults, kept and never read
    Carried13 = 0x5013,
    TextInsetLeft = 0x5014,  // the text box's insets, 1/100 pt (0.25 cm left
    TextInsetRight = 0x5015, // and right, 0.13 cm top and bottom by default)
    TextInsetTop = 0x5016,
    TextInsetBottom = 0x5017,
    Rotation = 0x5018, // degrees, 0 to 359
    HasTextBox = 0x5019,
    FlipX = 0x501A,
    FlipY = 0x501B,
    Wrapped = 0x501C, // 0 when mso-wrap-style is none
    FitShapeToText = 0x501D,
    TextAnchorVertical = 0x501E,   // 0 top, 1 middle, 2 bottom
    TextAnchorHorizontal = 0x501F, // 1 left, 3 centre
    FontDirection = 0x5021,        // the Office drawing's font direction, kept
    AltText = 0x5022,              // string
};

// The line (714) below a drawing node.
enum class HtmlStrokeKey : DWORD
{
    Colour = 0x5001, // 0x00BBGGRR
    Style = 0x5002,  // 0 no line, 1 single, then the double and triple styles
    Dash = 0x5003,
    Weight = 0x5004, // 1/100 pt
    StartArrow = 0x5006,
    EndArrow = 0x5007,
    StartArrowSize = 0x5008,
    EndArrowSize = 0x5009,
    Carried05 = 0x5005, // set by the Office drawing reader, never read
    Carried0B = 0x500B, // set for lines, kept and never read
};

// Picture node (662).
enum class HtmlPictureKey : DWORD
{
    Path = 0x5001,       // string: the picture file (also the fallback picture)
    Carried02 = 0x5002,  // set by the Office drawing reader, never read
    ColourMode = 0x5003, // 0 colour, 1 grayscale, 2 black and white
    Brightness = 0x5004, // percent
    Contrast = 0x5005,   // percent
    CropLeft = 0x5008,   // in units of the picture's own size below
    CropRight = 0x5009,
    CropTop = 0x500A,
    CropBottom = 0x500B,
    PictureWidth = 0x500C, // the size the crops are measured against
    PictureHeight = 0x500D,
};

// Imported drawing node (671): a control or embedded object shown as its
// picture.
enum class HtmlImportedDrawingKey : DWORD
{
    Path = 0x5001, // string: the picture file
};

// Connector node (672): the connector rule of an Office drawing.
enum class HtmlConnectorKey : DWORD
{
    Kind = 0x5001,
    StartShape = 0x5002, // shape ids
    EndShape = 0x5003,
    StartSite = 0x5004, // connection site numbers
    EndSite = 0x5005,
    Adjustments = 0x5006, // integer array
};

// Group node (663).
enum class HtmlGroupKey : DWORD
{
    FallbackPath = 0x5000, // string: the picture written for programs without VML
};

// Line node (664): its ends relative to the layout's top left, 1/100 pt.
enum class HtmlLineKey : DWORD
{
    StartX = 0x5000,
    StartY = 0x5001,
    EndX = 0x5002,
    EndY = 0x5003,
    FallbackPath = 0x5004,
};

// Rectangle node (665).
enum class HtmlRectKey : DWORD
{
    ArcSize = 0x5001, // percent of the shorter side; not 0: rounded corners
    FallbackPath = 0x5002,
};

// Oval node (666).
enum class HtmlOvalKey : DWORD
{
    FallbackPath = 0x5000,
};

// Arc node (667): its ends, centre and radii, 1/100 pt.
enum class HtmlArcKey : DWORD
{
    StartX = 0x5000,
    StartY = 0x5001,
    EndX = 0x5002,
    EndY = 0x5003,
    CentreX = 0x5005,
    CentreY = 0x5006,
    RadiusX = 0x5007,
    RadiusY = 0x5008,
    FallbackPath = 0x5009,
};

// Polyline (668) and freeform (669) nodes; the freeform's segment kinds sit
// where the polyline keeps its fallback path.
enum class HtmlPolylineKey : DWORD
{
    PointCount = 0x5001,
    Points = 0x5002, // integer array, two per point, 1/100 pt
    FallbackPath = 0x5003,
};
// The freeform keeps its points where the polyline does: the point list
// readers serve both.
enum class HtmlFreeformKey : DWORD
{
    PointCount = 0x5001,
    Points = 0x5002,
    SegmentKinds = 0x5003, // byte array, one per point
    FallbackPath = 0x5004,
};

// Preset shape node (670).
enum class HtmlPresetShapeKey : DWORD
{
    Preset = 0x5000,      // the shape type number (2 rounded rectangle); 0 a path of its own
    Adjustments = 0x5001, // integer array
    CoordWidth = 0x5002,
    CoordHeight = 0x5003,
    FallbackPath = 0x5004,
};

template <class K>
concept HtmlKeyEnum = std::is_enum_v<K> &&
    (std::same_as<K, HtmlParagraphKey> || std::same_as<K, HtmlRunKey> || std::same_as<K, HtmlContainerKey> ||
     std::same_as<K, HtmlStyleKey> || std::same_as<K, HtmlTableKey> || std::same_as<K, HtmlRowKey> ||
     std::same_as<K, HtmlCellKey> || std::same_as<K, HtmlBoxKey> || std::same_as<K, HtmlBorderKey> ||
     std::same_as<K, HtmlShadingKey> || std::same_as<K, HtmlParaFormatKey> || std::same_as<K, HtmlCharKey> ||
     std::same_as<K, HtmlListKey> || std::same_as<K, HtmlColumnsKey> || std::same_as<K, HtmlAnchorKey> ||
     std::same_as<K, HtmlTabKey> || std::same_as<K, HtmlShapeLayoutKey> || std::same_as<K, HtmlStrokeKey> ||
     std::same_as<K, HtmlPictureKey> || std::same_as<K, HtmlGroupKey> || std::same_as<K, HtmlLineKey> ||
     std::same_as<K, HtmlRectKey> || std::same_as<K, HtmlOvalKey> || std::same_as<K, HtmlArcKey> ||
     std::same_as<K, HtmlPolylineKey> || std::same_as<K, HtmlFreeformKey> ||
     std::same_as<K, HtmlPresetShapeKey> || std::same_as<K, HtmlImportedDrawingKey> ||
     std::same_as<K, HtmlConnectorKey>);

// The stored item id of a key (for switches over an entry's items).
template <HtmlKeyEnum K>
constexpr DWORD HtmlKey(K key)
{
    return static_cast<DWORD>(key);
}

// A key of any node kind, made only from a named key: for tables that mix
// the keys of several kinds (a side's kind, width and colour keys, the items
// a test expects on several nodes).
class HtmlAnyKey
{
public:
    // Implicit: any named key will do where a key of any kind is taken.
    template <HtmlKeyEnum K>
    constexpr HtmlAnyKey(K key) : m_id(HtmlKey(key))
    {}
    // The stored item id.
    constexpr DWORD Id() const { return m_id; }
    constexpr bool operator==(const HtmlAnyKey&) const = default;

private:
    DWORD m_id;
};

// The key `offset` places after `first`: a script slot, a list level or a
// side of a run of per-side keys.
template <HtmlKeyEnum K, std::integral I>
constexpr K HtmlKeyAt(K first, I offset)
{
    return static_cast<K>(static_cast<DWORD>(first) + static_cast<DWORD>(offset));
}

static_assert(HtmlKey(HtmlPolylineKey::PointCount) == HtmlKey(HtmlFreeformKey::PointCount) &&
              HtmlKey(HtmlPolylineKey::Points) == HtmlKey(HtmlFreeformKey::Points));
