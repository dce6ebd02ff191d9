// Paragraph data: alignment, outline level, indents, line-break options and
// the default tab interval in a parameter set of its own (class 0x30CB),
// with two records beside it: the bullet record (kind, character or
// numbering scheme, size, colour, face, picture) and the spacing record (line
// spacing, space before and after). A missing key gives the default.
#pragma once

#include "text/fonts/textparameterset.h"
#include "text/model/textbrush.h"

#include <memory>

// Keys of the paragraph data set.
namespace ZorParaKey {
constexpr DWORD Alignment = 0x7001;
constexpr DWORD Level = 0x7002;
constexpr DWORD Indent = 0x7003;
constexpr DWORD LeftMargin = 0x7004;
constexpr DWORD BulletRecord = 0x7005;
constexpr DWORD SpacingRecord = 0x7006;
// A paragraph format set's command (a level or line-spacing step) in place
// of its values.
constexpr DWORD Command = 0x7007;
constexpr DWORD LatinLineBreak = 0x7009;
constexpr DWORD HangingPunctuation = 0x700A;
constexpr DWORD EastAsianLineBreak = 0x700B;
constexpr DWORD DefaultTabInterval = 0x700C;
} // namespace ZorParaKey

// Alignments.
constexpr int ZorAlignLeft = 1;
constexpr int ZorAlignRight = 2;
constexpr int ZorAlignCentre = 4;
constexpr int ZorAlignJustify = 256;
constexpr int ZorAlignDistribute = 512;

// Keys of the bullet record.
namespace ZorBulletKey {
constexpr DWORD Face = 0x7000;
constexpr DWORD Code = 0x7001;
constexpr DWORD HasColour = 0x7002;
constexpr DWORD Size = 0x7003;
constexpr DWORD NumberStart = 0x7004;
constexpr DWORD Kind = 0x7005;
constexpr DWORD ColourFollowsText = 0x7006;
constexpr DWORD FaceFollowsText = 0x7007;
constexpr DWORD SizeFollowsText = 0x7008;
} // namespace ZorBulletKey

// Bullet kinds (key 0x7005); bit 15 switches a bullet off.
constexpr int ZorBulletNone = 0;
constexpr int ZorBulletCharacter = 16;
constexpr int ZorBulletAutoNumber = 32;
constexpr int ZorBulletPicture = 48;
constexpr int ZorBulletOff = 0x8000;

// Keys of the spacing record.
namespace ZorSpacingKey {
constexpr DWORD LineSpacing = 0x7000;
constexpr DWORD SpaceBefore = 0x7001;
constexpr DWORD SpaceAfter = 0x7002;
constexpr DWORD BeforeInPercent = 0x7003;
constexpr DWORD AfterInPercent = 0x7004;
// Exact line spacing (hundredths of a point from one line to the next);
// 0 or absent: the spacing is the percentage of LineSpacing.
constexpr DWORD LineSpacingExact = 0x7005;
} // namespace ZorSpacingKey

// The number of auto-number counters the layout keeps, one per outline level.
constexpr int ZorAutoNumberLevels = 10;
// The counter index of an outline level: levels come from files and are
// signed, so they are limited to 0 to 9 before they index the counters.
int AutoNumberCounterIndex(int level);

// A document length in quarter-centimetres (trunc(v / 914400 x
// kCentimetresPerInch x 4 + 0.5), in single precision).
int UnitsToQuarterCentimetres(float units);

// Picture bullets keep a drawn picture cached with their record.
class CZorTextBulletPicture
{
public:
    virtual ~CZorTextBulletPicture() = default;
    [[nodiscard]] virtual std::unique_ptr<CZorTextBulletPicture> Clone() const = 0;
};

class CZorTextBulletRecord : public IZorTextParameterSet
{
public:
    CZorTextBulletRecord();
    CZorTextBulletRecord(const CZorTextBulletRecord& other);
    CZorTextBulletRecord& operator=(const CZorTextBulletRecord& other);
    virtual ~CZorTextBulletRecord();
    void Swap(CZorTextBulletRecord& other) noexcept;

    WORD GetCode() const;
    SHORT GetNumberStart() const;
    bool GetFontFollowsText() const;
    bool GetColourFollowsText() const;
    bool GetSizeFollowsText() const;
    // Sets the bullet face (and key 0x7007 to 0).
    void SetFont(LONG faceIndex);
    // Only a fill of kind 0 or 1 is stored; then 0x7002 := 1, 0x7006 := 0.
    void SetColour(const CZorTextBrush& brush);
    bool IsEqual(const CZorTextBulletRecord& other) const;

    CQelParameterSet& Set() { return m_set; }
    const CQelParameterSet& Set() const { return m_set; }
    CZorTextBrush colour;
    CZorTextBrush pictureBrush;
    // The picture drawn for a picture bullet, cached by GetBulletPicture.
    mutable std::unique_ptr<CZorTextBulletPicture> picture;

    // The own set, and key 0x7002 as the colour brush when there is one.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    CQelParameterSet m_set;
};

class CZorTextSpacingRecord : public IZorTextParameterSet
{
public:
    CZorTextSpacingRecord();
    CZorTextSpacingRecord(const CZorTextSpacingRecord& other);
    CZorTextSpacingRecord& operator=(const CZorTextSpacingRecord& other);
    virtual ~CZorTextSpacingRecord();
    void Swap(CZorTextSpacingRecord& other) noexcept;

    CQelParameterSet& Set() { return m_set; }
    const CQelParameterSet& Set() const { return m_set; }

    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    CQelParameterSet m_set;
};

class CZorTextParaData : public IZorTextParameterSet
{
public:
    CZorTextParaData();
    CZorTextParaData(const CZorTextParaData& other);
    CZorTextParaData& operator=(const CZorTextParaData& other);
    virtual ~CZorTextParaData();
    void Assign(const CZorTextParaData& other) { *this = other; }
    // The three sets and the records; the positions stay.
    void Swap(CZorTextParaData& other) noexcept;

    // Own values over the base's, for the own set and both records; the
    // bullet record takes the base's brushes where its own are empty.
    int InheritFrom(const CZorTextParaData& base);
    int CountItems() const;
    // The left and first-line positions in quarter-centimetres.
    struct Indents
    {
        int firstLine = 0;
        int left = 0;
    };
    Indents GetIndents() const;
    // firstLinePosition and leftPosition := GetIndents().
    void ComputeIndents();

    int GetAlignment() const;
    void SetAlignment(int alignment);
    SHORT GetLevel() const;
    void SetLevel(SHORT level);
    float GetIndent() const;
    void SetIndent(float units);
    float GetLeftMargin() const;
    void SetLeftMargin(float units);
    bool GetLatinLineBreak() const;
    void SetLatinLineBreak(bool on);
    bool GetHangingPunctuation() const;
    void SetHangingPunctuation(bool on);
    bool GetEastAsianLineBreak() const;
    void SetEastAsianLineBreak(bool on);
    float GetDefaultTabInterval() const;

    bool HasBullet() const;
    int GetBulletKind() const;
    void SetBulletKind(int kind);
    WORD GetBulletCode() const;
    void SetBulletCode(WORD code);
    // 0 without a bullet face, else 1 and the face.
    int GetBulletFont(WORD& face) const;
    void SetBulletFont(WORD face);
    bool GetBulletFontFollowsText() const;
    void SetBulletFontFollowsText(bool on);
    bool GetBulletColourFollowsText() const;
    void SetBulletColourFollowsText(bool on);
    // When the bullet colour does not follow the text (key present and 0),
    // the bullet colour becomes the brush: 1; else 0.
    int UseTextColourForBullet(const CZorTextBrush& brush);
    void SetBulletSizeFollowsText(bool on);
    WORD GetBulletSize() const;
    // Below 25 raised to 25; also 0x7008 := 0.
    void SetBulletSize(WORD percent);
    SHORT GetNumberStart() const;
    void SetNumberStart(SHORT start);
    void SetBulletPictureBrush(const CZorTextBrush& brush);
    void SetBulletPicture(std::unique_ptr<CZorTextBulletPicture> picture);

    SHORT GetLineSpacing() const;
    void SetLineSpacing(SHORT extraPercent);
    // Exact spacing in hundredths of a point (0: the percentage holds).
    LONG GetExactLineSpacing() const;
    void SetExactLineSpacing(LONG centipoints);
    SHORT GetSpaceBefore() const;
    void SetSpaceBefore(SHORT value, bool inPercent);
    SHORT GetSpaceAfter() const;
    void SetSpaceAfter(SHORT value, bool inPercent);

    CQelParameterSet& Set() { return m_set; }
    const CQelParameterSet& Set() const { return m_set; }
    CZorTextBulletRecord& Bullet() { return m_bullet; }
    const CZorTextBulletRecord& Bullet() const { return m_bullet; }
    CZorTextSpacingRecord& Spacing() { return m_spacing; }
    const CZorTextSpacingRecord& Spacing() const { return m_spacing; }

    int firstLinePosition = 0;
    int leftPosition = 0;

    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    CQelParameterSet m_set;
    CZorTextBulletRecord m_bullet;
    CZorTextSpacingRecord m_spacing;
};

// Whether two data hold the same values: their sets (an empty set and none
// alike) and the bullet's brushes.
bool SameParaDataValues(const CZorTextParaData& a, const CZorTextParaData& b);
