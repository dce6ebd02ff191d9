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
    Kind = 0x5001, // 1 solid, 4 pattern
    Background = 0x5002,
    PatternColour = 0x5003,
    Pattern = 0x5014,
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

template <class K>
concept HtmlKeyEnum = std::is_enum_v<K> &&
    (std::same_as<K, HtmlParagraphKey> || std::same_as<K, HtmlRunKey> || std::same_as<K, HtmlContainerKey> ||
     std::same_as<K, HtmlStyleKey> || std::same_as<K, HtmlTableKey> || std::same_as<K, HtmlRowKey> ||
     std::same_as<K, HtmlCellKey> || std::same_as<K, HtmlBoxKey> || std::same_as<K, HtmlBorderKey> ||
     std::same_as<K, HtmlShadingKey> || std::same_as<K, HtmlParaFormatKey> || std::same_as<K, HtmlCharKey> ||
     std::same_as<K, HtmlListKey> || std::same_as<K, HtmlColumnsKey> || std::same_as<K, HtmlAnchorKey>);

// The stored item id of a key (for switches over an entry's items).
template <HtmlKeyEnum K>
constexpr DWORD HtmlKey(K key)
{
    return static_cast<DWORD>(key);
}

// The key `offset` places after `first`: a script slot, a list level or a
// side of a run of per-side keys.
template <HtmlKeyEnum K, std::integral I>
constexpr K HtmlKeyAt(K first, I offset)
{
    return static_cast<K>(static_cast<DWORD>(first) + static_cast<DWORD>(offset));
}
