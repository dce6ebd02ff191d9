// Table styles: a named set of formatting for the thirteen parts of a table
// (whole table, first and last row and column, row and column bands, corner
// cells) and a table background. A part (CellProperty) holds the fill and
// borders of its cells (TableCellStyle) and their text formatting
// (TableTextStyle). Parts are built once and then shared by styles and by the
// style grids of tables.
#pragma once

#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"
#include "shape/core/keptmarkup.h"
#include "shape/style/fontref.h"
#include "shape/table/style/propertyinfo.h"

#include <memory>

namespace Qel::Shape::Table {

// Style part codes: the keys of a style's part bag.
enum TablePartCode : LONG
{
    kPartNone = 0,
    kPartNeCell = 1,
    kPartNwCell = 2,
    kPartSeCell = 3,
    kPartSwCell = 4,
    kPartFirstRow = 5,
    kPartLastRow = 6,
    kPartFirstCol = 7,
    kPartLastCol = 8,
    kPartBand1V = 9,
    kPartBand2V = 10,
    kPartBand1H = 11,
    kPartBand2H = 12,
    kPartWholeTbl = 13,
};

// Border keys of a part's cell style.
enum TableBorderKey : LONG
{
    kBorderNone = 0,
    kBorderLeft = 1,
    kBorderTop = 2,
    kBorderRight = 3,
    kBorderBottom = 4,
    kBorderInsideH = 5,
    kBorderInsideV = 6,
    kBorderTl2Br = 7,
    kBorderTr2Bl = 8,
};

// Bold and italic values of a text style.
enum TableOnOff : int32_t
{
    kOnOffUnset = 0,
    kOnOffOff = 1,
    kOnOffOn = 2,
};

// The fill and borders of a part.
class TableCellStyle
{
public:
    // No fill, an empty border bag.
    TableCellStyle();
    // Shares the fill, copies the border bag.
    TableCellStyle(const TableCellStyle& other);
    TableCellStyle& operator=(const TableCellStyle&) = delete;
    ~TableCellStyle();

    const BrushInfoPtr& GetFill() const { return m_fill; }
    // Takes the value (null clears the fill).
    void SetFill(std::unique_ptr<BrushInfo> fill);
    [[nodiscard]] Memory::UniquePtr<Brush> ResolveFill(const Theme* theme) const;

    const Property::PropertyBagPtr& GetBorders() const { return m_borders; }
    // True when the bag has an entry for the key, whatever its state.
    bool HasBorder(LONG key) const;
    // The border's value; empty when the bag has none.
    PenInfoPtr GetBorder(LONG key) const;
    // The border's pen for drawing; empty without an entry or value.
    [[nodiscard]] Memory::UniquePtr<Pen> ResolveBorder(LONG key, const Theme* theme) const;
    // Stores the value under the key in state 1 (an entry of another kind
    // throws BadCast "SetValue").
    void SetBorder(LONG key, std::unique_ptr<PenInfo> border);

    // Equal fills and equal border bags.
    bool operator==(const TableCellStyle& other) const;
    bool operator<(const TableCellStyle& other) const;

    // What the style file gave the part's cells beside these (their 3-D
    // look), written back with it; copies share it.
    KeptMarkupPtr kept;

private:
    BrushInfoPtr m_fill;
    Property::PropertyBagPtr m_borders;
};

// The text formatting of a part. Bold and italic: 0 not set, 1 off, 2 on.
class TableTextStyle
{
public:
    TableTextStyle() = default;
    // Shares the five members.
    TableTextStyle(const TableTextStyle& other) = default;
    TableTextStyle& operator=(const TableTextStyle&) = default;

    const Memory::UniquePtr<FontSet>& GetFont() const { return m_font; }
    void SetFont(const Memory::UniquePtr<FontSet>& font) { m_font = font; }
    const Memory::UniquePtr<FontRef>& GetFontRef() const { return m_fontRef; }
    void SetFontRef(const Memory::UniquePtr<FontRef>& ref) { m_fontRef = ref; }
    // Interns the reference and stores it.
    void SetFontRef(std::unique_ptr<FontRef> ref);
    int32_t GetBold() const { return m_bold; }
    void SetBold(int32_t value) { m_bold = value; }
    int32_t GetItalic() const { return m_italic; }
    void SetItalic(int32_t value) { m_italic = value; }
    const Memory::UniquePtr<Color>& GetColor() const { return m_color; }
    void SetColor(const Memory::UniquePtr<Color>& color) { m_color = color; }

    // Fills what this style lacks from the other: the font (font set and font
    // reference as one item, both taken only when this style has neither),
    // bold and italic when 0, the colour when empty. Items are shared.
    void MergeMissing(const TableTextStyle& other);

    bool operator==(const TableTextStyle& other) const;
    bool operator<(const TableTextStyle& other) const;

private:
    Memory::UniquePtr<FontSet> m_font;
    Memory::UniquePtr<FontRef> m_fontRef;
    int32_t m_bold = kOnOffUnset;
    int32_t m_italic = kOnOffUnset;
    Memory::UniquePtr<Color> m_color;
};

// The table background of a style (a:tblBg).
class TableBackground
{
public:
    TableBackground() = default;
    // Shares the fill and the effect.
    TableBackground(const TableBackground& other) = default;
    TableBackground& operator=(const TableBackground&) = delete;

    const BrushInfoPtr& GetFill() const { return m_fill; }
    void SetFill(std::unique_ptr<BrushInfo> fill);
    [[nodiscard]] Memory::UniquePtr<Brush> ResolveFill(const Theme* theme) const;
    const EffectInfoPtr& GetEffect() const { return m_effect; }
    void SetEffect(std::unique_ptr<EffectInfo> effect);
    [[nodiscard]] Memory::UniquePtr<Effects> ResolveEffects(const Theme* theme) const;

    bool operator==(const TableBackground& other) const;

private:
    BrushInfoPtr m_fill;
    EffectInfoPtr m_effect;
};

// One part of a style: a cell style and a text style, either may be none.
class CellProperty
{
public:
    CellProperty(std::unique_ptr<TableCellStyle> cellStyle, std::unique_ptr<TableTextStyle> textStyle);
    CellProperty(const CellProperty&) = delete;
    CellProperty& operator=(const CellProperty&) = delete;
    ~CellProperty();

    const TableCellStyle* GetCellStyle() const { return m_cellStyle.get(); }
    const TableTextStyle* GetTextStyle() const { return m_textStyle.get(); }

    bool operator==(const CellProperty& other) const;
    bool operator<(const CellProperty& other) const;

private:
    std::unique_ptr<TableCellStyle> m_cellStyle;
    std::unique_ptr<TableTextStyle> m_textStyle;
};

using CellPropertyPtr = Memory::SharePtr<CellProperty>;

class TableStyle
{
public:
    explicit TableStyle(const CQelStringW& name);
    // Shares the name, copies the part bag (the parts are shared), and a new
    // background that shares the fill and effect.
    TableStyle(const TableStyle& other);
    TableStyle& operator=(const TableStyle&) = delete;
    ~TableStyle();

    [[nodiscard]] static std::unique_ptr<TableStyle> Create(const CQelStringW& name);

    const CQelStringW& GetName() const { return m_name; }
    void SetName(const CQelStringW& name) { m_name = name; }
    const Property::PropertyBagPtr& GetParts() const { return m_parts; }
    // The part of a code; empty when the style has none.
    CellPropertyPtr GetPart(LONG code) const;
    // Stores the part in state 1 (an entry of another kind throws BadCast
    // "SetValue").
    void SetPart(LONG code, const CellPropertyPtr& part);
    const TableBackground* GetBackground() const { return m_background.get(); }
    void SetBackground(std::unique_ptr<TableBackground> background);

    // Equal names (exact), part bags and backgrounds.
    bool operator==(const TableStyle& other) const;
    bool operator!=(const TableStyle& other) const { return !(*this == other); }

    // What the style file gave the style beside its parts (its extensions),
    // written back with it; copies share it.
    KeptMarkupPtr kept;

private:
    CQelStringW m_name;
    Property::PropertyBagPtr m_parts;
    std::unique_ptr<TableBackground> m_background;
};

// Shared records compare by content; the same record or two empty handles
// are equal.
bool CellPropertyPtrEquals(const CellPropertyPtr& a, const CellPropertyPtr& b);
bool CellPropertyPtrLess(const CellPropertyPtr& a, const CellPropertyPtr& b);

} // namespace Qel::Shape::Table

namespace Qel::Property {

// Style parts and borders in property bags compare their records.
template <>
struct PropertyValueTraits<Memory::SharePtr<Shape::Table::CellProperty>>
{
    using H = Memory::SharePtr<Shape::Table::CellProperty>;
    static bool Equals(const H& a, const H& b) { return Shape::Table::CellPropertyPtrEquals(a, b); }
    static bool Less(const H& a, const H& b) { return Shape::Table::CellPropertyPtrLess(a, b); }
    static bool Differs(const H& a, const H& b) { return !Equals(a, b); }
    static constexpr LONG ForcedState = -1;
};

template <>
struct PropertyValueTraits<Shape::Table::PenInfoPtr>
{
    using H = Shape::Table::PenInfoPtr;
    static bool Equals(const H& a, const H& b) { return Shape::Table::InfoEquals(a, b); }
    static bool Less(const H& a, const H& b) { return Shape::Table::InfoLess(a, b); }
    static bool Differs(const H& a, const H& b) { return !Equals(a, b); }
    static constexpr LONG ForcedState = -1;
};

} // namespace Qel::Property
