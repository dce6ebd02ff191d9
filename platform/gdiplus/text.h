// Font families, fonts and string formats for the text of Graphics. Families
// are looked up among the installed fonts and the program's font rules
// (fontconfig); their faces are opened with FreeType.
#pragma once

#include "platform/gdiplus/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Qel::Gdiplus {

class Graphics;

class FontFamily
{
public:
    FontFamily() = default;
    // FontFamilyNotFound (GetLastStatus) when no installed font has the name.
    explicit FontFamily(const WCHAR* name);
    // The generic sans-serif family (the family the font system picks for it).
    static FontFamily GenericSansSerif();
    bool IsAvailable() const { return available_; }
    // The family's name; with a language other than 0, the name the
    // family's fonts give in that language when they give one (the name as
    // asked for otherwise, also for a family the font rules put in place).
    Status GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language = 0) const;
    // Design metrics of the family's face of the style, in units of an em
    // of GetEmHeight units: the cell above and below the baseline and the
    // distance between baselines. 0 when the family is not available.
    WORD GetEmHeight(INT style) const;
    WORD GetCellAscent(INT style) const;
    WORD GetCellDescent(INT style) const;
    WORD GetLineSpacing(INT style) const;
    const std::u16string& Name() const { return name_; }
    Status GetLastStatus() const;

private:
    std::u16string name_;
    bool available_ = false;
    mutable Status last_ = Status::Ok;
};

// Fonts the program adds from its own files. They are drawn like installed
// ones: the files join the fonts of the font system's configuration, and
// FontFamily finds their families by name.
class PrivateFontCollection
{
public:
    // One face of an added file.
    struct Face
    {
        std::u16string family;
        LONG weight = 400; // 100-900
        bool italic = false;
    };
    PrivateFontCollection() = default;
    PrivateFontCollection(const PrivateFontCollection&) = delete;
    PrivateFontCollection& operator=(const PrivateFontCollection&) = delete;

    // Adds every face of the font file; FileNotFound when it cannot be read,
    // NotTrueTypeFont when it holds no font the font system takes.
    Status AddFontFile(const WCHAR* filename);
    // The families added, each once, in the order added.
    INT GetFamilyCount() const { return INT(families_.size()); }
    Status GetFamilies(INT wanted, FontFamily* families, INT* found) const;
    const std::vector<Face>& GetFaces() const { return faces_; }

private:
    std::vector<Face> faces_;
    std::vector<std::u16string> families_;
};

class Font
{
public:
    // Sizes are in the unit given: Point, Pixel or World (taken as pixels).
    Font(const FontFamily* family, float emSize, INT style = FontStyleRegular, Unit unit = Unit::Point);
    std::unique_ptr<Font> Clone() const;
    bool IsAvailable() const { return available_; }
    float GetSize() const { return size_; }
    INT GetStyle() const { return style_; }
    Unit GetUnit() const { return unit_; }
    Status GetFamily(FontFamily* family) const;
    const std::u16string& FamilyName() const { return family_; }
    // The em size in pixels for a resolution.
    float PixelSize(float dpi) const;
    // The font as a GDI font description for the graphics' device: the em
    // in device pixels as a negative height, weight, italic, underline,
    // strike-out and the family name.
    Status GetLogFontW(const Graphics* graphics, LOGFONTW* logFont) const;
    Status GetLastStatus() const;

private:
    std::u16string family_;
    float size_ = 0;
    INT style_ = FontStyleRegular;
    Unit unit_ = Unit::Point;
    bool available_ = false;
    mutable Status last_ = Status::Ok;
};

// Options of strings drawn glyph by glyph (Graphics::DrawDriverString).
enum DriverStringOptions : INT
{
    DriverStringOptionsCmapLookup = 0x1,      // the values are characters, else glyph indices of the face
    DriverStringOptionsVertical = 0x2,        // a vertical line: East Asian characters upright, others turned
    DriverStringOptionsRealizedAdvance = 0x4, // one position, the glyphs' advances place the rest
    DriverStringOptionsLimitSubpixel = 0x8,
    // With DriverStringOptionsVertical: every character stands upright, one
    // below the other (stacked letters), each centred on its position's x
    // with its cell's top at the position's y.
    DriverStringOptionsUpright = 0x10,
};

// String format flags.
enum StringFormatFlags : INT
{
    StringFormatFlagsDirectionRightToLeft = 0x0001,
    // Lines run downwards and follow each other leftwards.
    StringFormatFlagsDirectionVertical = 0x0002,
    StringFormatFlagsNoFitBlackBox = 0x0004,
    // Trailing spaces count in measured widths.
    StringFormatFlagsMeasureTrailingSpaces = 0x0800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};

class StringFormat
{
public:
    explicit StringFormat(INT flags = 0, LANGID language = 0) : flags_(flags), language_(language) {}
    // The format of typographic measuring: no padding, no clipping, whole
    // lines only.
    static StringFormat GenericTypographic();
    std::unique_ptr<StringFormat> Clone() const { return std::make_unique<StringFormat>(*this); }
    INT GetFormatFlags() const { return flags_; }
    Status SetFormatFlags(INT flags);
    StringAlignment GetAlignment() const { return align_; }
    Status SetAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return lineAlign_; }
    Status SetLineAlignment(StringAlignment align);
    LANGID GetLanguage() const { return language_; }
    Status GetLastStatus() const;

private:
    INT flags_ = 0;
    LANGID language_ = 0;
    StringAlignment align_ = StringAlignment::Near;
    StringAlignment lineAlign_ = StringAlignment::Near;
    mutable Status last_ = Status::Ok;
};

} // namespace Qel::Gdiplus
