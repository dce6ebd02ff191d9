// The characters of a text body: CZorTextString holds them all in reading
// order, with a paragraph mark (0xFFFF) at the end of every paragraph, so it
// always ends with one. Each CZorTextChar carries its code, the mask of the
// attributes set on it directly, its run format (what the file or the user
// gave it) and its effective format (what the style resolution computed and
// layout and painting read), both counted references into the interned
// format table.
#pragma once

#include "platform/base/qelassert.h"
#include "text/model/textformats.h"

#include <algorithm>
#include <memory>
#include <vector>

class CZorTextFontInfo;
class FaceNameTable;

// Character codes with a meaning of their own.
constexpr WCHAR ZorParagraphMark = 0xFFFF;
constexpr WCHAR ZorLineBreak = 11;

// Keys of a character set.
namespace ZorCharKey {
constexpr DWORD Code = 0x7000;
constexpr DWORD Mask = 0x7001;
constexpr DWORD RunFormat = 0x7002;
} // namespace ZorCharKey

// Keys of a string set.
namespace ZorStringKey {
// The characters, an array of character sets.
constexpr DWORD Chars = 0x7000;
} // namespace ZorStringKey

// Mask bit: the brush was set on the character.
constexpr WORD ZorCharMaskBrush = 0x1000;

// The run and effective formats of characters, held once for every
// character that holds the same two (the characters of a run mostly do).
struct CZorTextFormatPair
{
    CZorTextFormatRef run;
    CZorTextFormatRef effective;
    size_t count = 0; // the characters holding the pair
};

// A character saves and loads itself like a text class but holds no table of
// virtual functions: a text body holds one per unit of its text, so it is
// two pointers' worth (its pair of formats, then code, mask, flags and the
// number of its set of further items). As a member of a saved set it goes
// through ZorTextMember.
class CZorTextChar
{
public:
    // No code, no mask, both formats the default one, nothing valid.
    CZorTextChar();
    CZorTextChar(const CZorTextChar& other);
    CZorTextChar(CZorTextChar&& other) noexcept;
    CZorTextChar& operator=(const CZorTextChar& other);
    CZorTextChar& operator=(CZorTextChar&& other) noexcept;
    ~CZorTextChar();
    void Swap(CZorTextChar& other) noexcept;

    // The code (0 when it has none) and the mask (0 when none).
    WCHAR GetCode() const { return m_body.own.hasCode ? m_body.own.code : 0; }
    WORD GetMask() const { return m_body.own.hasMask ? m_body.own.mask : 0; }
    bool HasCode() const { return m_body.own.hasCode != 0; }
    void SetCode(WCHAR code);
    void SetMask(WORD mask);
    // Appends the code when the character has one.
    void AppendCodeTo(CQelStringW& text) const;

    // The references stay valid while the character holds the same formats.
    const CZorTextFormatRef& GetRunFormat() const { return m_body.formats->run; }
    const CZorTextFormatRef& GetEffectiveFormat() const { return m_body.formats->effective; }
    bool IsFontValid() const { return m_body.own.fontValid != 0; }
    bool IsBrushValid() const { return m_body.own.brushValid != 0; }
    void SetFontValid(bool valid) { m_body.own.fontValid = valid; }
    void SetBrushValid(bool valid) { m_body.own.brushValid = valid; }

    // The run format becomes the interned (font, brush).
    void SetRunFormat(const CZorTextFont& font, const CZorTextBrush& brush);
    // Run format (its font, brush); mask gains the brush bit; brush invalid.
    void SetBrush(const CZorTextBrush& brush);
    // Run format (font, its brush); mask gains the bits; font invalid.
    void SetFontWithMask(const CZorTextFont& font, WORD mask);
    // The run format becomes the reference; both invalid.
    void SetRunFormatRef(const CZorTextFormatRef& format);
    // Applies a font info to the run font; when it reports bits, the run
    // format takes the changed font and the mask the bits. Returns the bits.
    DWORD ApplyFontInfo(const CZorTextFontInfo* info, FaceNameTable& table);
    // Applies a font info relative to a base font; the mask stays; font
    // invalid. Returns the bits.
    DWORD ApplyFontChange(const CZorTextFontInfo* info, const CZorTextFont* base, FaceNameTable& table,
                          WCHAR character);
    // The effective format becomes the interned (font, brush), or (font, its
    // brush); both valid.
    void SetEffectiveFormat(const CZorTextFont& font, const CZorTextBrush& brush);
    void SetEffectiveFont(const CZorTextFont& font);
    // The effective format becomes the reference; both valid.
    void SetEffectiveFormatRef(const CZorTextFormatRef& format);

    // Code and mask, then the run format under 0x7002. Load makes both
    // formats invalid first.
    int Save(CQelParameterSet& holder);
    int Load(const CQelParameterSet& holder);

private:
    // The own set of a character is kept in fields: its code and mask, and
    // only when a loaded set brought other items, a set holding those. The
    // fields are the character's own (no allocation of their own): a text
    // body holds one character per unit of its text. The rare set of further
    // items is held in a process-wide table under a number that shares the
    // last word with code, mask and flags (0: none).
    struct Own
    {
        WCHAR code = 0;
        WORD mask = 0;
        DWORD extra : 28 = 0;
        DWORD hasCode : 1 = 0;
        DWORD hasMask : 1 = 0;
        DWORD fontValid : 1 = 0;
        DWORD brushValid : 1 = 0;
    };
    struct Body
    {
        CZorTextFormatPair* formats = nullptr; // never null
        Own own;
    };
    // The character takes the pair of the two formats and lets go of the one
    // it held.
    void SetFormats(const CZorTextFormatRef& run, const CZorTextFormatRef& effective);
    Body m_body;
};

class CZorTextString : public IZorTextParameterSet
{
public:
    using Chars = std::vector<CZorTextChar>;
    using Iterator = Chars::iterator;
    using ConstIterator = Chars::const_iterator;

    // One paragraph mark.
    CZorTextString();
    CZorTextString(const CZorTextString& other);
    CZorTextString& operator=(const CZorTextString& other);
    virtual ~CZorTextString();

    // Characters, marks included; with asText the length of GetText of the
    // whole string (the final mark not counted).
    int Length(bool asText = false) const;
    // 0 when the index is at or past the end.
    int GetChar(int index, CZorTextChar& out) const;
    int IteratorAt(int index, Iterator& out);
    Iterator Begin() { return m_chars.begin(); }
    Iterator End() { return m_chars.end(); }
    ConstIterator Begin() const { return m_chars.begin(); }
    ConstIterator End() const { return m_chars.end(); }
    // [start, start + count), the end iterator when it reaches past the end;
    // 0 when count is 0 or start is the length (or beyond).
    int GetRange(int start, int count, Iterator& first, Iterator& last);
    // The character at the index (no bounds check; index below Length()).
    // The index is a character of the string (0 to Length() - 1).
    CZorTextChar& At(int index)
    {
        QEL_ASSERT(index >= 0 && size_t(index) < m_chars.size());
        return m_chars[size_t(index)];
    }
    const CZorTextChar& At(int index) const
    {
        QEL_ASSERT(index >= 0 && size_t(index) < m_chars.size());
        return m_chars[size_t(index)];
    }

    // The text of [start, start + count) (count 0: the whole string); a range
    // that counts as reaching the end (count 0 or at least the length) loses
    // its final mark, and unless raw every other mark becomes U+0000.
    int GetText(int count, CQelStringW& out, int start = 0, bool raw = false) const;

    // Insertions before an index of 0 to the length; 0 for an index outside.
    int InsertChar(int index, const CZorTextChar& ch);
    int InsertRange(int index, ConstIterator first, ConstIterator last);
    void Append(ConstIterator first, ConstIterator last);
    // Inserts the text's units with one format and mask; 0 for empty text.
    int InsertText(int index, const WCHAR* text, int length, const CZorTextFont& font,
                   const CZorTextBrush& brush, WORD mask);
    // 0 when start + count exceeds the length; else removes the range and
    // keeps a final paragraph mark.
    int Erase(int start, int count);
    // Gives back the room the characters grew into while text was inserted
    // (a body read from a file is inserted run by run, then mostly kept as
    // it is).
    void ShrinkToFit() { m_chars.shrink_to_fit(); }
    // Room for count characters in all, so that text added up to that makes no new copy.
    void Reserve(int count) { m_chars.reserve(size_t(std::max(count, 0))); }
    void Clear();
    void EnsureParagraphMark();

    // Key 0x7000: the characters as an array of character sets. A loaded
    // string holds exactly the loaded characters.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

    const Chars& GetChars() const { return m_chars; }

private:
    Chars m_chars;
};

// Replaces every unit equal to find by the replacement; returns the count.
int ReplaceAllChars(WCHAR find, CQelStringW& text, WCHAR replacement);
