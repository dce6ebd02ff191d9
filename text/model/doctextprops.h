// The document-side records of DrawingML paragraph and character properties
// (a:pPr and its list-level forms, a:rPr, a:defRPr, a:endParaRPr), kept as
// the file has them: the element's attributes in a parameter set of their own
// and the child elements as structured members. The conversions between these
// records and the text model's paragraph data and fonts work on them; the
// DrawingML import and export fill and read them.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "platform/base/qelassert.h"
#include "shape/core/keptmarkup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "shape/style/color.h"
#include "shape/style/effect.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "text/model/texthyperlink.h"

// Attribute keys of paragraph properties (set class 519).
namespace DocParaKey {
constexpr DWORD SetClass = 519;
constexpr DWORD MarL = 0x4000;
constexpr DWORD MarR = 0x4001;
constexpr DWORD Lvl = 0x4002;
constexpr DWORD Indent = 0x4003;
constexpr DWORD Algn = 0x4004;
constexpr DWORD DefTabSz = 0x4005;
constexpr DWORD Rtl = 0x4006;
constexpr DWORD EaLnBrk = 0x4007;
constexpr DWORD FontAlgn = 0x4008;
constexpr DWORD LatinLnBrk = 0x4009;
constexpr DWORD HangingPunct = 0x400A;
} // namespace DocParaKey

// Attribute keys of run properties (set class 518).
namespace DocRunKey {
constexpr DWORD SetClass = 518;
constexpr DWORD Kumimoji = 0x4000;
constexpr DWORD Lang = 0x4001;
constexpr DWORD AltLang = 0x4002;
constexpr DWORD Sz = 0x4003;
constexpr DWORD B = 0x4004;
constexpr DWORD I = 0x4005;
constexpr DWORD U = 0x4006;
constexpr DWORD Strike = 0x4007;
constexpr DWORD Kern = 0x4008;
constexpr DWORD Cap = 0x4009;
constexpr DWORD Spc = 0x400A;
constexpr DWORD NormalizeH = 0x400B;
constexpr DWORD Baseline = 0x400C;
constexpr DWORD NoProof = 0x400D;
constexpr DWORD Dirty = 0x400E;
constexpr DWORD Err = 0x400F;
constexpr DWORD SmtClean = 0x4010;
constexpr DWORD SmtId = 0x4011;
constexpr DWORD Embossed = 0x4012;
// The size a word-art run was read with (-1: it named none), kept while the
// run shows the size its shape's height gives it, so that a save writes
// the file's own value back. Not an attribute of the file.
constexpr DWORD ReadSz = 0x4013;
} // namespace DocRunKey

// A spacing or a size: kind 0 a percentage (1/1000 percent), kind 1 points
// (1/100 point).
struct TextSpacing
{
    int32_t value = 0;
    int32_t kind = 0;
    bool operator==(const TextSpacing&) const = default;
};

// A face of a run or a bullet (a:latin, a:ea, a:cs, a:sym, a:buFont). A new
// face names the minor East Asian theme font and has no PANOSE value (empty),
// pitch family or character set (-1): what a file gives is kept as given.
// The character set of a face that names none (a file's values are bytes,
// negative ones among them).
constexpr int16_t kNoFaceCharset = INT16_MIN;

struct TextFace
{
    CQelStringW typeface{u"+mn-ea"};
    CQelStringW panose; // ten bytes as twenty hexadecimal digits
    int16_t pitchFamily = -1;
    int16_t charset = kNoFaceCharset;
    bool operator==(const TextFace& other) const;
};

// The numbering of a:buAutoNum: its scheme and start value as the import
// delivers them.
struct TextAutoNumber
{
    int32_t scheme = 0;
    int32_t start = 0;
    bool operator==(const TextAutoNumber&) const = default;
};

// A bullet: kind 0 none, 1 automatic numbering, 2 a character, 3 a picture.
class TextBullet
{
public:
    enum Kind : int32_t
    {
        kNone = 0,
        kAutoNumber = 1,
        kCharacter = 2,
        kPicture = 3,
    };
    TextBullet() = default;
    // Shares the numbering and the picture with the source.
    TextBullet(const TextBullet&) = default;
    TextBullet& operator=(const TextBullet&) = delete;

    void SetAutoNumber(std::unique_ptr<TextAutoNumber> numbering);
    void SetPicture(std::unique_ptr<Qel::Shape::ImageBrush> brush);
    void SetCharacter(const CQelStringW& character);
    // Same kind, equal numbering, character and picture.
    bool operator==(const TextBullet& other) const;

    int32_t kind = kNone;
    Qel::Memory::SharePtr<TextAutoNumber> numbering;
    CQelStringW character;
    Qel::Memory::SharePtr<Qel::Shape::ImageBrush> picture;
};

// A tab stop of a:tabLst: its position in EMU and its alignment (l 0, ctr 1,
// r 2, dec 3).
struct TabStop
{
    int32_t position = 0;
    int32_t alignment = 0;
    bool operator==(const TabStop&) const = default;
};

// Tab stops; copies copy every stop.
class TabStopList
{
public:
    TabStopList() { m_stops.reserve(20); }
    TabStopList(const TabStopList& other);
    TabStopList& operator=(const TabStopList& other);

    size_t size() const { return m_stops.size(); }
    bool empty() const { return m_stops.empty(); }
    const TabStop& operator[](size_t index) const
    {
        QEL_ASSERT(index < m_stops.size() && !m_stops[index].IsEmpty());
        return *m_stops[index];
    }
    void push_back(const TabStop& stop);
    void clear() { m_stops.clear(); }
    bool operator==(const TabStopList& other) const;

private:
    std::vector<Qel::Memory::SharePtr<TabStop>> m_stops;
};

// Effects of a run, by effect type id.
using DocEffectMap = std::map<int32_t, Qel::Memory::SharePtr<Qel::Shape::Effect>>;

class DocTextRunProperties
{
public:
    DocTextRunProperties();
    // Outline and fills share their interned values, the effects are shared,
    // the other members are copied; the attributes are cloned.
    DocTextRunProperties(const DocTextRunProperties& other);
    DocTextRunProperties& operator=(const DocTextRunProperties&) = delete;
    ~DocTextRunProperties();

    [[nodiscard]] std::unique_ptr<DocTextRunProperties> Clone() const;

    // The attributes (keys DocRunKey); null only when memory ran out.
    const CQelParameterSet& GetAttributes() const { return m_attributes; }

    const Qel::Memory::UniquePtr<Qel::Shape::Pen>& GetOutline() const { return m_outline; }
    void SetOutline(const Qel::Shape::Pen& pen);
    void SetOutline(const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen) { m_outline = pen; }
    const Qel::Memory::UniquePtr<Qel::Shape::Brush>& GetFill() const { return m_fill; }
    void SetFill(const Qel::Memory::UniquePtr<Qel::Shape::Brush>& fill) { m_fill = fill; }

    const DocEffectMap& GetEffects() const { return m_effects; }
    // Enters the effect under its type id.
    void AddEffect(const Qel::Memory::SharePtr<Qel::Shape::Effect>& effect);
    void SetEffects(const DocEffectMap& effects);

    const Qel::Memory::SharePtr<Qel::Shape::Color>& GetHighlight() const { return m_highlight; }
    void SetHighlight(const Qel::Memory::SharePtr<Qel::Shape::Color>& colour) { m_highlight.Assign(colour); }
    const Qel::Memory::UniquePtr<Qel::Shape::Pen>& GetUnderlineLine() const { return m_underlineLine; }
    void SetUnderlineLine(const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen) { m_underlineLine = pen; }
    const Qel::Memory::UniquePtr<Qel::Shape::Brush>& GetUnderlineFill() const { return m_underlineFill; }
    void SetUnderlineFill(const Qel::Memory::UniquePtr<Qel::Shape::Brush>& fill) { m_underlineFill = fill; }

    // Faces by slot: 0 Latin, 1 East Asian, 2 complex script, 3 symbol.
    enum FaceSlot
    {
        kLatin = 0,
        kEastAsian = 1,
        kComplex = 2,
        kSymbol = 3,
    };
    const Qel::Memory::SharePtr<TextFace>& GetFace(FaceSlot slot) const { return m_faces[slot]; }
    void SetFace(FaceSlot slot, std::unique_ptr<TextFace> face);

    // The click and mouse-over hyperlinks.
    const Qel::Memory::SharePtr<IZorTextLinkRecord>& GetClickLink() const { return m_clickLink; }
    const Qel::Memory::SharePtr<IZorTextLinkRecord>& GetHoverLink() const { return m_hoverLink; }
    void SetClickLink(std::unique_ptr<IZorTextLinkRecord> link);
    void SetHoverLink(std::unique_ptr<IZorTextLinkRecord> link);
    // The click and mouse-over hyperlinks of another record (shared).
    void TakeLinksOf(const DocTextRunProperties& other)
    {
        m_clickLink = other.m_clickLink;
        m_hoverLink = other.m_hoverLink;
    }

    // Key 0x4012: 1 for a non-zero flag, else 0.
    void SetEmbossed(int flag);
    // The alternate language (key 0x4002), empty when absent.
    CQelStringW GetAltLanguage() const;

    // Completes the record from another one: its own attributes and members
    // win, missing ones come from the other record (shared). Effects are not
    // merged. 0 without another record or when the attributes cannot merge.
    int MergeFrom(const DocTextRunProperties* other);
    // Equal members and equal attributes.
    bool Equals(const DocTextRunProperties& other) const;

    // Children of the element that no member holds, written back with it.
    const Qel::Shape::KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(Qel::Shape::KeptMarkupPtr kept) { m_kept = std::move(kept); }

private:
    Qel::Memory::UniquePtr<Qel::Shape::Pen> m_outline;
    Qel::Memory::UniquePtr<Qel::Shape::Brush> m_fill;
    DocEffectMap m_effects;
    Qel::Memory::SharePtr<Qel::Shape::Color> m_highlight;
    Qel::Memory::UniquePtr<Qel::Shape::Pen> m_underlineLine;
    Qel::Memory::UniquePtr<Qel::Shape::Brush> m_underlineFill;
    Qel::Memory::SharePtr<TextFace> m_faces[4];
    Qel::Memory::SharePtr<IZorTextLinkRecord> m_clickLink;
    Qel::Memory::SharePtr<IZorTextLinkRecord> m_hoverLink;
    CQelParameterSet m_attributes;
    Qel::Shape::KeptMarkupPtr m_kept;
};

class DocTextParagraphProperties
{
public:
    DocTextParagraphProperties();
    // The converted flag starts clear; the members are copied (the bullet
    // shares its numbering and picture), the attributes are cloned.
    DocTextParagraphProperties(const DocTextParagraphProperties& other);
    DocTextParagraphProperties& operator=(const DocTextParagraphProperties&) = delete;
    ~DocTextParagraphProperties();

    [[nodiscard]] std::unique_ptr<DocTextParagraphProperties> Clone() const;

    // The attributes (keys DocParaKey); null only when memory ran out.
    const CQelParameterSet& GetAttributes() const { return m_attributes; }

    // Set by a list style once it has converted the record.
    int converted = 0;

    const Qel::Memory::SharePtr<TextSpacing>& GetLineSpacing() const { return m_lineSpacing; }
    const Qel::Memory::SharePtr<TextSpacing>& GetSpaceBefore() const { return m_spaceBefore; }
    const Qel::Memory::SharePtr<TextSpacing>& GetSpaceAfter() const { return m_spaceAfter; }
    const Qel::Memory::SharePtr<Qel::Shape::Color>& GetBulletColour() const { return m_bulletColour; }
    const Qel::Memory::SharePtr<TextSpacing>& GetBulletSize() const { return m_bulletSize; }
    const Qel::Memory::SharePtr<TextFace>& GetBulletFace() const { return m_bulletFace; }
    const Qel::Memory::SharePtr<TextBullet>& GetBullet() const { return m_bullet; }
    const TabStopList& GetTabStops() const { return m_tabStops; }
    const Qel::Memory::SharePtr<DocTextRunProperties>& GetDefaultRunProperties() const
    {
        return m_defaultRun;
    }

    void SetLineSpacing(std::unique_ptr<TextSpacing> spacing);
    void SetSpaceBefore(std::unique_ptr<TextSpacing> spacing);
    void SetSpaceAfter(std::unique_ptr<TextSpacing> spacing);
    void SetBulletColour(const Qel::Memory::SharePtr<Qel::Shape::Color>& colour)
    {
        m_bulletColour.Assign(colour);
    }
    void SetBulletSize(std::unique_ptr<TextSpacing> size);
    void SetBulletFace(std::unique_ptr<TextFace> face);
    void SetBullet(std::unique_ptr<TextBullet> bullet);
    void SetTabStops(const TabStopList& stops) { m_tabStops = stops; }
    void SetDefaultRunProperties(std::unique_ptr<DocTextRunProperties> properties);

    // Completes the record from another one: own attributes and members win,
    // missing ones are shared from the other record, default run properties
    // merge. Tab stops are not merged. 0 without another record or when a
    // merge fails.
    int MergeFrom(const DocTextParagraphProperties* other);
    // Equal members, tab stops, default run properties and attributes; the
    // converted flag does not count.
    bool Equals(const DocTextParagraphProperties& other) const;

    // Children of the element that no member holds (bullets that follow the
    // text, extensions), written back with it.
    const Qel::Shape::KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(Qel::Shape::KeptMarkupPtr kept) { m_kept = std::move(kept); }

private:
    Qel::Memory::SharePtr<TextSpacing> m_lineSpacing;
    Qel::Memory::SharePtr<TextSpacing> m_spaceBefore;
    Qel::Memory::SharePtr<TextSpacing> m_spaceAfter;
    Qel::Memory::SharePtr<Qel::Shape::Color> m_bulletColour;
    Qel::Memory::SharePtr<TextSpacing> m_bulletSize;
    Qel::Memory::SharePtr<TextFace> m_bulletFace;
    Qel::Memory::SharePtr<TextBullet> m_bullet;
    TabStopList m_tabStops;
    Qel::Memory::SharePtr<DocTextRunProperties> m_defaultRun;
    CQelParameterSet m_attributes;
    Qel::Shape::KeptMarkupPtr m_kept;
};

// Wraps the record in a new shared block in place of the held one; a record
// that is the held one already stays as it is.
template <class T>
bool StoreShared(Qel::Memory::SharePtr<T>& member, std::unique_ptr<T> value)
{
    if (value && value.get() == member.Get()) {
        value.release();
        return false;
    }
    member = Qel::Memory::SharePtr<T>::Adopt(std::move(value));
    return true;
}

// Both absent, the same record or equal records.
bool SameDocRunProperties(const DocTextRunProperties* a, const DocTextRunProperties* b);
bool SameDocParagraphProperties(const DocTextParagraphProperties* a, const DocTextParagraphProperties* b);

// (b / a) x 100, rounded half away from zero at the first decimal by adding
// (or subtracting) 0.05, in single precision.
float RatioToPercent(float a, float b);
// (b / 100) x a with the same adjustment.
float PercentToValue(float a, float b);

// A new attribute set whose items are the held set's, completed by the items
// of the source it lacks. With nothing held the holder gets a clone of the
// source (0 for no source); with no source the held set stays (1).
int MergeMissingItems(CQelParameterSet& held, const CQelParameterSet& source);
