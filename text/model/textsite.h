// Layout records: the result of laying out a text body, kept apart from the
// text. A document site holds one paragraph site per paragraph and the
// extent of the laid-out text; a paragraph site holds the paragraph's box,
// one character box per character, its lines, its bullet's boundaries and
// metrics, its spacing in pixels and a dirty flag. Positions are pixels at
// 96 dpi relative to the text's layout origin, before zoom.
#pragma once

#include "text/fonts/textparameterset.h"

#include <algorithm>
#include <memory>
#include <vector>

// A character's place on its line (class 0x30D6 when saved).
struct CZorTextCharBox
{
    float left = 0;
    float right = 0;           // left plus advance
    float alignmentOffset = 0; // added by readers
    LONG firstOnLine = 0;
};

class CZorTextParagraphLine final : public IZorTextParameterSet
{
public:
    float top = 0;
    float height = 0;
    float contentEnd = 0;
    float ascent = 0;
    DWORD firstChar = 0; // relative to the paragraph start
    DWORD charCount = 0;
    float overhang = 0; // not saved

    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;
};

class CZorTextParagraphSite : public IZorTextParameterSet
{
public:
    struct BoxF
    {
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    CZorTextParagraphSite();
    CZorTextParagraphSite(const CZorTextParagraphSite& other);
    CZorTextParagraphSite& operator=(const CZorTextParagraphSite& other);
    virtual ~CZorTextParagraphSite();
    void Assign(const CZorTextParagraphSite& other) { *this = other; }
    void Swap(CZorTextParagraphSite& other) noexcept;

    // Empties the records, zeroes the values, dirty := 1.
    void Clear();
    // The box at the index; the last one past the end; zeros without boxes.
    CZorTextCharBox CharBoxAt(int index) const;
    // Replaces the box at the index, or appends at the count; a larger index
    // changes nothing.
    void SetCharBox(int index, const CZorTextCharBox& box);
    // Room for the boxes of a paragraph of the length.
    void ReserveCharBoxes(int count);
    int CharBoxCount() const { return int(m_spans.size()); }
    // The line at the index, or null. A caller may change the line's fields
    // but not its first character (AddLine keeps the lines in its order).
    CZorTextParagraphLine* LineAt(int index);
    const CZorTextParagraphLine* LineAt(int index) const;
    int LineCount() const;
    // The last line whose first character is at or before the offset.
    const CZorTextParagraphLine* LineOfChar(DWORD offset, int* index = nullptr) const;
    // Lines with the same first character take the new line's fields; without
    // one it is appended. 1.
    int AddLine(const CZorTextParagraphLine& line);
    float FirstBulletBoundary() const;
    void OffsetBulletBoundaries(float dx);
    // Left and top truncated, right and bottom + 0.5 truncated.
    void GetBoxRect(RECT& out) const;

    BoxF box;
    std::vector<float> bulletBoundaries;
    LONG bulletAscent = 0, bulletDescent = 0, bulletHeight = 0, bulletMetrics = 0;
    float firstLineStart = 0;
    LONG spaceBefore = 0;
    LONG spaceAfter = 0;
    LONG dirty = 1;

    // The caller prepares the set (class 0x30D8).
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    // A box is kept in parts: a paragraph holds one box per character, and
    // most of its lines are not aligned. Every box has its span; the
    // alignment offsets are held only once a box has one that is not zero
    // (then one per box), the first-on-line flags as bits.
    struct Span
    {
        float left = 0;
        float right = 0;
    };
    std::vector<Span> m_spans;
    std::vector<float> m_offsets; // empty, or one per span
    std::vector<bool> m_firstOnLine;
    std::vector<CZorTextParagraphLine> m_lines;
    // The lines' first characters rise strictly (as layout adds them).
    bool m_linesAscending = true;
};

class CZorTextDocumentSite : public IZorTextParameterSet
{
public:
    // One empty paragraph site.
    CZorTextDocumentSite();
    CZorTextDocumentSite(const CZorTextDocumentSite& other);
    CZorTextDocumentSite& operator=(const CZorTextDocumentSite& other);
    virtual ~CZorTextDocumentSite();
    void Swap(CZorTextDocumentSite& other) noexcept;

    int ParagraphSiteCount() const { return int(m_sites.size()); }
    CZorTextParagraphSite* ParagraphSiteAt(int index);
    const CZorTextParagraphSite* ParagraphSiteAt(int index) const;
    CZorTextParagraphSite* SetParagraphSite(int index, const CZorTextParagraphSite& site);
    CZorTextParagraphSite* InsertParagraphSite(int index, const CZorTextParagraphSite& site);
    void EraseParagraphSite(int index);
    void EraseAllParagraphSites();
    // Room for the sites of a document of the paragraph count.
    void ReserveParagraphSites(int count) { m_sites.reserve(size_t(std::max(count, 0))); }
    void MarkParagraphSiteDirty(int index);
    // {trunc(left), trunc(top), trunc(right + 0.5), trunc(bottom + 0.5)}.
    void GetExtentRect(RECT& out) const;
    // The extent's left and top with the right and bottom of the last
    // paragraph site that has a line with characters; 0 when none has one.
    int GetFilledExtentRect(RECT& out) const;

    float extentLeft = 0, extentTop = 0, extentRight = 0, extentBottom = 0;

    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    std::vector<CZorTextParagraphSite> m_sites;
};
