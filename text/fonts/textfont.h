// CZorTextFont: the character half of an interned text format. Every setting
// is an item of the font's own parameter set (class 0x30CD), so a font is
// sparse: an absent key is inherited from the paragraph level's style, and
// each getter gives a fixed default for it. CZorTextFontInfo collects the
// fonts of a selection attribute by attribute (off, on, mixed) and applies
// the user's choices back onto run fonts.
#pragma once

#include "foundation/string/qelstring.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/textparameterset.h"

#include <map>

// Keys of a font set.
namespace ZorFontKey {
constexpr DWORD Regular = 0x7000;
constexpr DWORD Bold = 0x7001;
constexpr DWORD Italic = 0x7002;
constexpr DWORD Flag7003 = 0x7003;
constexpr DWORD Underline = 0x7004;
constexpr DWORD Strikeout = 0x7005;
constexpr DWORD Superscript = 0x7006;
constexpr DWORD Subscript = 0x7007;
constexpr DWORD Embossed = 0x7008;
constexpr DWORD Flag7009 = 0x7009;
constexpr DWORD Shadow = 0x700A;
constexpr DWORD Size = 0x700B;
constexpr DWORD FaceIndex = 0x700C;
constexpr DWORD BaselineOffset = 0x700D;
constexpr DWORD CharSpacing = 0x700E;
constexpr DWORD Language = 0x700F;
constexpr DWORD AltLanguage = 0x7010;
// A font format set's command (one size or spacing step) in place of its
// values.
constexpr DWORD Command = 0x7011;
// A font format set's face names by script class, the class of the
// character they were taken at, and the theme faces those names resolve to.
constexpr DWORD LatinFace = 0x7012;
constexpr DWORD EastAsianFace = 0x7013;
constexpr DWORD ComplexFace = 0x7014;
constexpr DWORD SymbolFace = 0x7015;
constexpr DWORD ScriptClass = 0x7016;
constexpr DWORD StyleFaceIndex = 0x7017;
constexpr DWORD ResolvedLatinFace = 0x7018;
constexpr DWORD ResolvedEastAsianFace = 0x7019;
constexpr DWORD OwnFaceIndex = 0x701A;
constexpr DWORD SizeExplicit = 0x701B;
constexpr DWORD Caps = 0x701C;
// The size from which the run is kerned, in hundredths of a point (absent or
// 0: never kerned).
constexpr DWORD KerningFrom = 0x701D;
} // namespace ZorFontKey

// Capitals of a run (font key Caps): the characters stay as typed, the run
// shows them as capitals; small capitals show the letters that are not
// capitals as capitals at ZorSmallCapsScale of the run's size.
constexpr LONG ZorCapsNone = 0;
constexpr LONG ZorCapsSmall = 1;
constexpr LONG ZorCapsAll = 2;
constexpr float ZorSmallCapsScale = 0.8f;

// The character a run with the capitals setting shows for a character (its
// capital, one UTF-16 unit for one, whatever the program's locale); reduced
// tells whether it is drawn at the small-capitals size.
WCHAR ZorCapsShownCode(WCHAR c, LONG caps, bool* reduced);

// Bits of the result of the font info apply operations.
namespace ZorFontApplied {
constexpr DWORD Size = 0x1;
constexpr DWORD CharSpacing = 0x2;
constexpr DWORD Bold = 0x10;
constexpr DWORD Underline = 0x20;
constexpr DWORD Italic = 0x40;
constexpr DWORD Shadow = 0x80;
constexpr DWORD Superscript = 0x100;
constexpr DWORD Subscript = 0x200;
constexpr DWORD Embossed = 0x400;
constexpr DWORD Strikeout = 0x800;
constexpr DWORD Language = 0x2000;
constexpr DWORD AltLanguage = 0x4000;
constexpr DWORD Faces = 0x8000;
} // namespace ZorFontApplied

class CZorTextFontInfo;

class CZorTextFont : public IZorTextParameterSet
{
public:
    // A new set with the current input language (and, outside the en-US
    // locale, the default alternate language).
    CZorTextFont();
    // Copies share the other's set until one of them changes: a change is
    // made on a set of the changing font's own, so no font sees another's.
    CZorTextFont(const CZorTextFont& other);
    CZorTextFont& operator=(const CZorTextFont& other);
    virtual ~CZorTextFont();
    void Swap(CZorTextFont& other) noexcept;

    // The sets compare equal (same keys, equal values).
    bool operator==(const CZorTextFont& other) const;
    bool operator!=(const CZorTextFont& other) const { return !(*this == other); }

    // Flags: the key is present with a value above 0.
    bool IsBold() const;
    bool IsItalic() const;
    bool IsUnderline() const;
    bool IsStrikeout() const;
    bool IsSuperscript() const;
    bool IsSubscript() const;
    bool IsEmbossed() const;
    bool GetFlag7009() const;
    bool HasShadow() const;
    bool IsSizeExplicit() const;
    // ZorCapsNone when absent.
    LONG GetCaps() const;
    // The size from which the run is kerned (hundredths of a point, 0 when
    // absent), and whether it is kerned at its own size: the face's kerning
    // pairs apply from that size up.
    LONG GetKerningFrom() const;
    bool IsKerned() const;

    // 18 when absent, never below 1.
    float GetSize() const;
    SHORT GetBaselineOffset() const;
    LONG GetCharSpacing() const;
    WORD GetFaceIndex() const;
    WORD GetOwnFaceIndex() const;
    WORD GetStyleFaceIndex() const;
    // The stored tag, else the current input language; the stored alternate
    // tag, else DefaultAltLanguage.
    CQelStringW GetLanguage() const;
    CQelStringW GetAltLanguage() const;
    // 1 bold, 2 italic, 4 underline, 8 strikeout, 0x400 embossed, 0x1000
    // shadow, and 0x100 superscript or else 0x200 subscript.
    DWORD GetStyleFlags() const;

    void SetBold(bool on);
    void SetItalic(bool on);
    void SetSuperscript(bool on, SHORT offset);
    void SetSubscript(bool on, SHORT offset);
    // Clamped to -99..5555.
    void SetCharSpacing(LONG value);
    void SetSize(float points);
    void SetFaceIndex(WORD index);
    void SetCaps(LONG caps);
    void SetKerningFrom(LONG hundredthsOfPoint);
    void SetLanguage(const WCHAR* tag);
    void SetAltLanguage(const WCHAR* tag);
    void ClearStyleFlags();
    void UpdateRegularFlag();

    // Raw key access for the style resolution and the converters.
    bool Has(DWORD key) const;
    LONG GetInt(DWORD key) const;
    void SetInt(DWORD key, LONG value, WORD type);
    void Remove(DWORD key);
    const CQelParameterSet& GetSet() const { return m_set; }

    // Fills every key this font lacks from the base (null: nothing).
    void FillMissing(const CZorTextFont* base);

    // Apply a font info's recorded choices; the result tells bit by bit what
    // was applied (ZorFontApplied). The face operations give 0 when the
    // font's face set cannot be read from the table.
    DWORD ApplyFontInfoAttributes(const CZorTextFontInfo& info, const CZorTextFont* base);
    DWORD ApplyFontInfo(const CZorTextFontInfo* info, FaceNameTable& table);
    DWORD ApplyFontInfoRelative(const CZorTextFont* base, const CZorTextFontInfo* info, FaceNameTable& table,
                                WCHAR character);

    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    // The set, made the font's own first when another font shares it.
    const CQelParameterSet& Writable();
    bool Flag(DWORD key) const;
    void SetFlag(DWORD key, bool on);
    // The face set of the font (index 0 when the key is absent).
    bool ReadFaces(FaceNameTable& table, const FaceTableKey& key, FaceMap& out) const;

    CQelParameterSet m_set;
};

// Attribute indexes of the collected states.
namespace ZorFontAttr {
constexpr int Bold = 0;
constexpr int Italic = 1;
constexpr int Underline = 2;
constexpr int Strikeout = 3;
constexpr int Superscript = 4;
constexpr int Subscript = 5;
constexpr int Embossed = 6;
constexpr int Flag7009 = 7;
constexpr int Shadow = 8;
constexpr int Size = 9;
constexpr int CharSpacing = 10;
constexpr int Language = 11;
constexpr int AltLanguage = 12;
} // namespace ZorFontAttr

// States of a collected attribute.
constexpr int FontStateNone = 0;
constexpr int FontStateOff = 1;
constexpr int FontStateOn = 2;
constexpr int FontStateMixed = 3;

class CZorTextFontInfo
{
public:
    struct FaceEntry
    {
        CQelStringW name;
        int uniform = 1; // every recorded run used this name
    };

    explicit CZorTextFontInfo(const FaceTableKey& key = FaceTableKey());
    virtual ~CZorTextFontInfo();

    void Reset();
    void SetFaceTableKey(const FaceTableKey& key) { faceTableKey = key; }

    void SetFaceName(int slot, const CQelStringW& name);
    void SetSize(float points);
    void SetCharSpacing(LONG value);
    void SetFlag(bool on, int index);
    void SetSuperscript(bool on, SHORT offset);
    void SetLanguage(const CQelStringW& tag);
    void SetAltLanguage(const CQelStringW& tag);
    // Records one run's font; 0 when its face set cannot be read.
    int CollectFont(const CZorTextFont& font, FaceNameTable& table);

    int GetState(int index) const;
    void SetState(int index, int state) { states[index] = state; }
    bool HasFaceNames() const;

    // A font changer answers the face table key of the text object it edits
    // (all zero without one); a plain info is no changer.
    virtual bool IsFontChanger() const { return false; }
    virtual FaceTableKey GetChangerThemeKey() const { return FaceTableKey(); }

    // The recorded values, read directly by the font commands.
    float size = 12.0f;
    std::map<int, FaceEntry> faceNames;
    std::map<int, int> states;
    int collecting = 1;
    LONG charSpacing = 0;
    SHORT baselineOffset = 0;
    int explicitSize = 0;
    CQelStringW language;
    CQelStringW altLanguage;
    FaceTableKey faceTableKey;
};
