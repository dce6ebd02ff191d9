// Interned character formats. A format is the pair (run font, text brush);
// every format is stored once in the process-wide table CZorTextFormats and
// characters refer to it through counted CZorTextFormatRef handles. Entry 0
// is the default format, kept until the table goes; any other entry is
// removed when its last reference goes, and entry indexes are never reused.
#pragma once

#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"

#include <memory>
#include <vector>

class CZorTextFormatRef;

// Keys of a format set (class 0x30DC).
namespace ZorTextFormatKey {
constexpr DWORD Font = 0x7001;
// Only when the brush holds a fill.
constexpr DWORD Brush = 0x7002;
} // namespace ZorTextFormatKey

// Keys of a format reference set (class 0x30CF).
namespace ZorTextFormatRefKey {
// The entry's index in the saving process's table.
constexpr DWORD Index = 0x7000;
// The whole format, a format set.
constexpr DWORD Format = 0x7001;
} // namespace ZorTextFormatRefKey

class CZorTextFormats
{
public:
    class CZorTextFormat : public IZorTextParameterSet
    {
    public:
        CZorTextFormat();
        CZorTextFormat(const CZorTextFont& font, const CZorTextBrush& brush);
        virtual ~CZorTextFormat();

        CZorTextFont font;
        CZorTextBrush brush;
        int count = 0;
        int index = 0; // the entry's index while the format is in the table

        // Equal brushes and equal fonts.
        bool Equals(const CZorTextFont& otherFont, const CZorTextBrush& otherBrush) const;

        // Key 0x7001 the font, 0x7002 the brush (only when it holds a fill).
        // Loading fills this value's own font and brush: only for values
        // that are not in the table.
        int Save(CQelParameterSet& holder) override;
        int Load(const CQelParameterSet& holder) override;
    };

    struct Entry
    {
        std::unique_ptr<CZorTextFormat> format;
        int index;
    };
    using Entries = std::vector<Entry>;

    // The process-wide table, made on first use.
    static CZorTextFormats* Instance();

    // One entry, the default format (a default font, no fill), index 0.
    CZorTextFormats();
    ~CZorTextFormats();
    CZorTextFormats(const CZorTextFormats&) = delete;
    CZorTextFormats& operator=(const CZorTextFormats&) = delete;

    // A reference to the first entry equal to (font, brush), appended (with
    // copies of both) when there is none.
    CZorTextFormatRef FindOrAdd(const CZorTextFont& font, const CZorTextBrush& brush);
    CZorTextFormatRef MakeRef(const CZorTextFont& font, const CZorTextBrush& brush);
    CZorTextFormatRef DefaultRef();
    Entries::iterator FindByIndex(int index);
    Entries::iterator FindEqual(const CZorTextFont& font, const CZorTextBrush& brush);
    Entries::iterator End() { return m_entries.end(); }
    // Index 0: nothing, 1. An index not in the table: 0. Else the format is
    // destroyed and its entry erased: 1.
    int Remove(int index);

    size_t GetCount() const { return m_entries.size(); }
    const Entries& GetEntries() const { return m_entries; }

private:
    Entries m_entries;
    int m_nextIndex = 0;
};

// The create callback and the release of the table's process object.
void* CreateTextFormats();
void ReleaseTextFormats();

// A counted reference to an interned format. It saves and loads itself like
// a text class but holds no table of virtual functions: every character holds
// two of them, so a reference is the one pointer.
class CZorTextFormatRef
{
public:
    // Refers to the default format.
    CZorTextFormatRef();
    CZorTextFormatRef(const CZorTextFormatRef& other);
    CZorTextFormatRef& operator=(const CZorTextFormatRef& other);
    ~CZorTextFormatRef();

    // A moved-from reference holds no format: it may only be assigned to or
    // destroyed.
    CZorTextFormatRef(CZorTextFormatRef&& other) noexcept : m_format(other.m_format)
    {
        other.m_format = nullptr;
    }
    CZorTextFormatRef& operator=(CZorTextFormatRef&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    void Swap(CZorTextFormatRef& other) noexcept
    {
        CZorTextFormats::CZorTextFormat* const format = m_format;
        m_format = other.m_format;
        other.m_format = format;
    }

    int GetIndex() const { return m_format ? m_format->index : 0; }
    const CZorTextFormats::CZorTextFormat* GetFormat() const { return m_format; }
    const CZorTextFont& GetFont() const { return m_format->font; }
    const CZorTextBrush& GetBrush() const { return m_format->brush; }
    bool operator==(const CZorTextFormatRef& other) const { return m_format == other.m_format; }
    bool operator!=(const CZorTextFormatRef& other) const { return m_format != other.m_format; }

    // Key 0x7000 the index, key 0x7001 the whole format. Loading interns the
    // loaded format: the reference ends at the equal entry of this process's
    // table, whatever index the saving process used.
    int Save(CQelParameterSet& holder);
    int Load(const CQelParameterSet& holder);

private:
    friend class CZorTextFormats;
    explicit CZorTextFormatRef(CZorTextFormats::CZorTextFormat* format);
    void Release();

    // The index is the format's own: a reference is one pointer, as there is
    // one in every character of every text body.
    CZorTextFormats::CZorTextFormat* m_format = nullptr;
};
