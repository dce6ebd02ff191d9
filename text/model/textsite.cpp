/*
 * Stores the result of laying text out and carries it to and from keyed parameter sets. A document
 * site holds its paragraph sites by value, and each of those holds its lines and character boxes,
 * so Save and Load work downwards from document to paragraph to line or box. Character boxes are
 * split over parallel arrays that CharBoxAt and SetCharBox join and divide. The pointers handed
 * out for lines and sites point into vectors, so they last only until the vector next grows,
 * shrinks or is replaced.
 */
#include "text/model/textsite.h"

#include <algorithm>

namespace {

// Keys of a line (class 0x30D7).
constexpr DWORD kLineTop = 0x7000;
constexpr DWORD kLineHeight = 0x7001;
constexpr DWORD kLineContentEnd = 0x7002;
constexpr DWORD kLineAscent = 0x7003;
constexpr DWORD kLineFirstChar = 0x7004;
constexpr DWORD kLineCharCount = 0x7005;

// Keys of a character box (class 0x30D6).
constexpr DWORD kBoxLeft = 0x7000;
// Numbering starts again at 0x7000 in each class, so a key has meaning only within its own set:
// 0x7001 is a line's height but a box's right edge. Changing a value makes sets saved earlier read
// into the wrong field.
constexpr DWORD kBoxRight = 0x7001;
constexpr DWORD kBoxOffset = 0x7002;
constexpr DWORD kBoxFirst = 0x7003;

// Keys of a paragraph site (class 0x30D8).
constexpr DWORD kSiteLeft = 0x7000;
constexpr DWORD kSiteTop = 0x7001;
constexpr DWORD kSiteRight = 0x7002;
constexpr DWORD kSiteBottom = 0x7003;
constexpr DWORD kSiteBoxes = 0x7004;
constexpr DWORD kSiteBoundaries = 0x7005;
constexpr DWORD kSiteBulletAscent = 0x7006;
constexpr DWORD kSiteBulletDescent = 0x7007;
constexpr DWORD kSiteBulletHeight = 0x7008;
constexpr DWORD kSiteBulletMetrics = 0x7009;
constexpr DWORD kSiteFirstLineStart = 0x700A;
constexpr DWORD kSiteSpaceBefore = 0x700B;
constexpr DWORD kSiteSpaceAfter = 0x700C;
constexpr DWORD kSiteDirty = 0x700D;
constexpr DWORD kSiteLines = 0x700E;

// Keys of a document site (class 0x30D9).
constexpr DWORD kDocSites = 0x7000;
constexpr DWORD kDocLeft = 0x7001;
constexpr DWORD kDocTop = 0x7002;
constexpr DWORD kDocRight = 0x7003;
constexpr DWORD kDocBottom = 0x7004;

// An absent key leaves the value as it was. A fresh object therefore keeps its defaults, and an
// object loaded a second time keeps its earlier value for that field.
void ReadFloat(const CQelParameterSet& set, DWORD key, float& value)
{
    if (set->HasItem(key)) value = ParamGetFloat(set, key);
}

// Same rule for absent keys as ReadFloat; the cast lets one helper serve fields of different
// integer types.
template <class T>
void ReadInt(const CQelParameterSet& set, DWORD key, T& value)
{
    if (set->HasItem(key)) value = T(ParamGetInt(set, key));
}

// Writes into a set that must already exist, unlike the Save methods, which can make one. The
// result is there for the SaveTextArray callback.
int SaveCharBox(const CZorTextCharBox& box, CQelParameterSet& set)
{
    ParamSetFloat(set, kBoxLeft, box.left);
    ParamSetFloat(set, kBoxRight, box.right);
    ParamSetFloat(set, kBoxOffset, box.alignmentOffset);
    ParamSetInt(set, kBoxFirst, box.firstOnLine, PARAM_LONG);
    return 1;
}

void LoadCharBox(CZorTextCharBox& box, const CQelParameterSet& set)
{
    ReadFloat(set, kBoxLeft, box.left);
    ReadFloat(set, kBoxRight, box.right);
    ReadFloat(set, kBoxOffset, box.alignmentOffset);
    ReadInt(set, kBoxFirst, box.firstOnLine);
}

} // namespace

// CZorTextParagraphLine

int CZorTextParagraphLine::Save(CQelParameterSet& holder)
{
    // Only an empty holder gets a new set; one that already has a set is written into directly. A
    // failure here ends the save before any key is written.
    if (!holder.Get() && !PrepareTextSet(holder, ZorTextClass::ParagraphLine)) return 0;
    ParamSetFloat(holder, kLineTop, top);
    ParamSetFloat(holder, kLineHeight, height);
    ParamSetFloat(holder, kLineContentEnd, contentEnd);
    ParamSetFloat(holder, kLineAscent, ascent);
    ParamSetInt(holder, kLineFirstChar, LONG(firstChar), PARAM_ULONG);
    ParamSetInt(holder, kLineCharCount, LONG(charCount), PARAM_ULONG);
    return 1;
}

int CZorTextParagraphLine::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    ReadFloat(holder, kLineTop, top);
    ReadFloat(holder, kLineHeight, height);
    ReadFloat(holder, kLineContentEnd, contentEnd);
    ReadFloat(holder, kLineAscent, ascent);
    ReadInt(holder, kLineFirstChar, firstChar);
    ReadInt(holder, kLineCharCount, charCount);
    // The overhang is not among the saved keys, so it is reset rather than left over from whatever
    // the line held before.
    overhang = 0;
    return 1;
}

// CZorTextParagraphSite

CZorTextParagraphSite::CZorTextParagraphSite() = default;
CZorTextParagraphSite::CZorTextParagraphSite(const CZorTextParagraphSite& other) = default;

CZorTextParagraphSite& CZorTextParagraphSite::operator=(const CZorTextParagraphSite& other)
{
    // The copy is finished before anything here changes, so an allocation that throws leaves this
    // site as it was.
    if (this != &other) {
        CZorTextParagraphSite copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextParagraphSite::~CZorTextParagraphSite() = default;

// Assignment and Clear both work through this exchange, so a field missing from it would silently
// keep its old value in both. m_linesAscending has to travel with m_lines, because AddLine chooses
// its search by it.
void CZorTextParagraphSite::Swap(CZorTextParagraphSite& other) noexcept
{
    std::swap(box, other.box);
    m_spans.swap(other.m_spans);
    m_offsets.swap(other.m_offsets);
    m_firstOnLine.swap(other.m_firstOnLine);
    bulletBoundaries.swap(other.bulletBoundaries);
    std::swap(bulletAscent, other.bulletAscent);
    std::swap(bulletDescent, other.bulletDescent);
    std::swap(bulletHeight, other.bulletHeight);
    std::swap(bulletMetrics, other.bulletMetrics);
    std::swap(firstLineStart, other.firstLineStart);
    std::swap(spaceBefore, other.spaceBefore);
    std::swap(spaceAfter, other.spaceAfter);
    std::swap(dirty, other.dirty);
    m_lines.swap(other.m_lines);
    std::swap(m_linesAscending, other.m_linesAscending);
}

// Exchanging with a new site restores the defaults and also frees the arrays, which go with the
// temporary.
void CZorTextParagraphSite::Clear()
{
    CZorTextParagraphSite empty;
    Swap(empty);
}

// An index outside the boxes, negative ones included, gives the last box: with 5 boxes, both -1
// and 5 return box 4. Without boxes the result is a default one. The box is put together by value,
// so changes to it reach the site only through SetCharBox.
CZorTextCharBox CZorTextParagraphSite::CharBoxAt(int index) const
{
    if (m_spans.empty()) return {};
    const size_t at = index < 0 || size_t(index) >= m_spans.size() ? m_spans.size() - 1 : size_t(index);
    // An empty m_offsets stands for an offset of 0 on every box, which spares the array for text
    // that needs none.
    return CZorTextCharBox{m_spans[at].left, m_spans[at].right, m_offsets.empty() ? 0.0f : m_offsets[at],
                           m_firstOnLine[at] ? 1 : 0};
}

// Replaces the box at the index or appends when the index equals the count. With 3 boxes, index 3
// appends and index 4 is ignored. In a site without boxes, any index from 0 up stores the box as
// box 0.
void CZorTextParagraphSite::SetCharBox(int index, const CZorTextCharBox& box)
{
    if (index < 0) return;
    size_t at = size_t(index);
    if (m_spans.empty() || at == m_spans.size()) {
        at = m_spans.size();
        m_spans.push_back({});
        m_firstOnLine.push_back(false);
        // Once m_offsets exists it must stay as long as m_spans, since CharBoxAt indexes both with
        // the same number.
        if (!m_offsets.empty()) m_offsets.push_back(0);
    } else if (at > m_spans.size()) {
        return;
    }
    m_spans[at] = Span{box.left, box.right};
    m_firstOnLine[at] = box.firstOnLine != 0;
    // The first offset other than 0 creates the array, after the append above so that it covers
    // the new box too. Adding a box with offset 2.5 to three boxes without offsets gives 0, 0, 0,
    // 2.5.
    if (box.alignmentOffset != 0 && m_offsets.empty()) m_offsets.resize(m_spans.size(), 0.0f);
    // Zero is written as well, or a replaced box would keep the offset of the one before it.
    if (!m_offsets.empty()) m_offsets[at] = box.alignmentOffset;
}

// Only makes room; the count stays the same and boxes still arrive through SetCharBox. m_offsets
// is left out because it may never be needed.
void CZorTextParagraphSite::ReserveCharBoxes(int count)
{
    const size_t room = size_t(std::max(count, 0));
    m_spans.reserve(room);
    m_firstOnLine.reserve(room);
}

// Null outside the lines. Changing firstChar through the pointer does not update m_linesAscending,
// so the order must be kept by whoever does it.
CZorTextParagraphLine* CZorTextParagraphSite::LineAt(int index)
{
    return index >= 0 && size_t(index) < m_lines.size() ? &m_lines[size_t(index)] : nullptr;
}

const CZorTextParagraphLine* CZorTextParagraphSite::LineAt(int index) const
{
    return index >= 0 && size_t(index) < m_lines.size() ? &m_lines[size_t(index)] : nullptr;
}

int CZorTextParagraphSite::LineCount() const
{
    return int(m_lines.size());
}

const CZorTextParagraphLine* CZorTextParagraphSite::LineOfChar(DWORD offset, int* index) const
{
    for (size_t i = m_lines.size(); i-- > 0;) {
        if (m_lines[i].firstChar <= offset) {
            if (index) *index = int(i);
            return &m_lines[i];
        }
    }
    return nullptr;
}

// A line is identified by its firstChar: one with the same start is replaced, otherwise the new
// line goes at the end.
int CZorTextParagraphSite::AddLine(const CZorTextParagraphLine& line)
{
    // Layout adds a paragraph's lines in the order of their first characters:
    // while they stay in that order a new last line is appended at once and
    // a line to replace is found by halving, so a paragraph of any number of
    // lines is laid out in time linear in its lines.
    if (m_linesAscending) {
        if (m_lines.empty() || m_lines.back().firstChar < line.firstChar) {
            m_lines.push_back(line);
            return 1;
        }
        // The last line starts at or after the new one at this point, so the search always lands
        // on a line; only an equal start means replacement.
        const auto it = std::lower_bound(
            m_lines.begin(), m_lines.end(), line.firstChar,
            [](const CZorTextParagraphLine& present, DWORD first) { return present.firstChar < first; });
        if (it != m_lines.end() && it->firstChar == line.firstChar) {
            *it = line;
            return 1;
        }
        // The new start falls before or between existing ones. Adding 15 to 0, 10, 20 stores 0,
        // 10, 20, 15, which halving can no longer search, so later calls take the full scan below.
        m_linesAscending = false;
        m_lines.push_back(line);
        return 1;
    }
    // The scan does not stop at the first match, because loaded lines may share a firstChar and
    // each of them is replaced.
    bool found = false;
    for (CZorTextParagraphLine& present : m_lines) {
        if (present.firstChar == line.firstChar) {
            present = line;
            found = true;
        }
    }
    if (!found) m_lines.push_back(line);
    return 1;
}

float CZorTextParagraphSite::FirstBulletBoundary() const
{
    return bulletBoundaries.empty() ? 0.0f : bulletBoundaries.front();
}

void CZorTextParagraphSite::OffsetBulletBoundaries(float dx)
{
    for (float& x : bulletBoundaries)
        x += dx;
}

// Left and top are cut toward zero, while right and bottom get 0.5 first and so round to nearest
// for positive values: 10.7 to 20.5 becomes 10 to 21, and a right of 20.4 becomes 20.
void CZorTextParagraphSite::GetBoxRect(RECT& out) const
{
    out.left = LONG(box.left);
    out.top = LONG(box.top);
    out.right = LONG(box.right + 0.5f);
    out.bottom = LONG(box.bottom + 0.5f);
}

int CZorTextParagraphSite::Save(CQelParameterSet& holder)
{
    if (!holder.Get() && !PrepareTextSet(holder, ZorTextClass::ParagraphSite)) return 0;
    ParamSetFloat(holder, kSiteLeft, box.left);
    ParamSetFloat(holder, kSiteTop, box.top);
    ParamSetFloat(holder, kSiteRight, box.right);
    ParamSetFloat(holder, kSiteBottom, box.bottom);
    SaveTextArray(holder, kSiteBoxes, CharBoxCount(), ZorTextClass::CharBox,
                  [&](int i, CQelParameterSet& set) { return SaveCharBox(CharBoxAt(i), set); });
    // Boundaries are stored as bare floats rather than as one set each. If no array is returned
    // they are skipped and the remaining fields are still saved.
    if (IQelParameterArray* array =
            ZorTextArrayForSave(holder, kSiteBoundaries, int(bulletBoundaries.size()))) {
        for (size_t i = 0; i < bulletBoundaries.size(); ++i) {
            ParameterItem item;
            item.type = PARAM_FLOAT;
            item.value.fltVal = bulletBoundaries[i];
            (void)array->SetAt(int(i), &item);
        }
    }
    ParamSetInt(holder, kSiteBulletAscent, bulletAscent, PARAM_LONG);
    ParamSetInt(holder, kSiteBulletDescent, bulletDescent, PARAM_LONG);
    ParamSetInt(holder, kSiteBulletHeight, bulletHeight, PARAM_LONG);
    ParamSetInt(holder, kSiteBulletMetrics, bulletMetrics, PARAM_LONG);
    ParamSetFloat(holder, kSiteFirstLineStart, firstLineStart);
    ParamSetInt(holder, kSiteSpaceBefore, spaceBefore, PARAM_LONG);
    ParamSetInt(holder, kSiteSpaceAfter, spaceAfter, PARAM_LONG);
    ParamSetInt(holder, kSiteDirty, dirty, PARAM_LONG);
    SaveTextArray(holder, kSiteLines, int(m_lines.size()), ZorTextClass::ParagraphLine,
                  [&](int i, CQelParameterSet& set) { return m_lines[size_t(i)].Save(set); });
    return 1;
}

// Fields whose keys are absent keep their present values, so loading gives exactly the saved state
// only on a new or cleared site.
int CZorTextParagraphSite::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    ReadFloat(holder, kSiteLeft, box.left);
    ReadFloat(holder, kSiteTop, box.top);
    ReadFloat(holder, kSiteRight, box.right);
    ReadFloat(holder, kSiteBottom, box.bottom);
    LoadTextArray(
        holder, kSiteBoxes,
        [&] {
            // The three arrays are emptied together, since they must agree in length before boxes
            // are appended.
            m_spans.clear();
            m_offsets.clear();
            m_firstOnLine.clear();
        },
        [&](const CQelParameterSet& set) {
            CZorTextCharBox charBox;
            LoadCharBox(charBox, set);
            // An index equal to the count takes SetCharBox's append path, so boxes keep their
            // saved order and m_offsets appears only if one of them has an offset.
            SetCharBox(CharBoxCount(), charBox);
        });
    if (IQelParameterArray* array = holder->GetArray(kSiteBoundaries)) {
        bulletBoundaries.clear();
        for (int i = 0; i < array->GetCount(); ++i) {
            ParameterItem item;
            const bool isFloat =
                array->GetAt(i, &item) && (item.type == PARAM_FLOAT || item.type == PARAM_FLOAT2);
            // An item that cannot be read as a float still takes a place as 0, so the boundaries
            // after it keep their indexes.
            bulletBoundaries.push_back(isFloat ? item.value.fltVal : 0.0f);
        }
    }
    ReadInt(holder, kSiteBulletAscent, bulletAscent);
    ReadInt(holder, kSiteBulletDescent, bulletDescent);
    ReadInt(holder, kSiteBulletHeight, bulletHeight);
    ReadInt(holder, kSiteBulletMetrics, bulletMetrics);
    ReadFloat(holder, kSiteFirstLineStart, firstLineStart);
    ReadInt(holder, kSiteSpaceBefore, spaceBefore);
    ReadInt(holder, kSiteSpaceAfter, spaceAfter);
    ReadInt(holder, kSiteDirty, dirty);
    LoadTextArray(
        holder, kSiteLines, [&] { m_lines.clear(); },
        [&](const CQelParameterSet& set) {
            CZorTextParagraphLine line;
            line.Load(set);
            m_lines.push_back(line);
        });
    // The lines were pushed without AddLine, so their order is checked afresh. The search looks
    // for a neighbouring pair that does not strictly rise: 0, 10, 10 clears the flag, while an
    // empty list or a single line sets it.
    m_linesAscending = std::adjacent_find(m_lines.begin(), m_lines.end(),
                                          [](const CZorTextParagraphLine& a, const CZorTextParagraphLine& b) {
                                              return a.firstChar >= b.firstChar;
                                          }) == m_lines.end();
    return 1;
}

// CZorTextDocumentSite

CZorTextDocumentSite::CZorTextDocumentSite() : m_sites(1) {}
CZorTextDocumentSite::CZorTextDocumentSite(const CZorTextDocumentSite& other) = default;

CZorTextDocumentSite& CZorTextDocumentSite::operator=(const CZorTextDocumentSite& other)
{
    if (this != &other) {
        CZorTextDocumentSite copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextDocumentSite::~CZorTextDocumentSite() = default;

// Paragraph sites change owner without being copied, so a pointer to one stays valid but now
// belongs to the other document site.
void CZorTextDocumentSite::Swap(CZorTextDocumentSite& other) noexcept
{
    m_sites.swap(other.m_sites);
    std::swap(extentLeft, other.extentLeft);
    std::swap(extentTop, other.extentTop);
    std::swap(extentRight, other.extentRight);
    std::swap(extentBottom, other.extentBottom);
}

CZorTextParagraphSite* CZorTextDocumentSite::ParagraphSiteAt(int index)
{
    return index >= 0 && size_t(index) < m_sites.size() ? &m_sites[size_t(index)] : nullptr;
}

const CZorTextParagraphSite* CZorTextDocumentSite::ParagraphSiteAt(int index) const
{
    return index >= 0 && size_t(index) < m_sites.size() ? &m_sites[size_t(index)] : nullptr;
}

// Past the end, every new place receives a copy of the site, not just the one at the index: with 2
// sites, index 4 makes 5, and sites 2, 3 and 4 are all copies. InsertParagraphSite fills such a
// gap with empty sites instead.
CZorTextParagraphSite* CZorTextDocumentSite::SetParagraphSite(int index, const CZorTextParagraphSite& site)
{
    if (index < 0) return nullptr;
    if (size_t(index) < m_sites.size())
        m_sites[size_t(index)] = site;
    else
        m_sites.resize(size_t(index) + 1, site);
    return &m_sites[size_t(index)];
}

// Sites from the index on move up by one. With 1 site and index 3, two empty sites are added first
// and the new one becomes the fourth.
CZorTextParagraphSite* CZorTextDocumentSite::InsertParagraphSite(int index, const CZorTextParagraphSite& site)
{
    if (index < 0) return nullptr;
    // Grown with empty sites up to the index, so that the new site lands there.
    if (size_t(index) > m_sites.size()) m_sites.resize(size_t(index));
    return &*m_sites.insert(m_sites.begin() + index, site);
}

void CZorTextDocumentSite::EraseParagraphSite(int index)
{
    if (index < 0 || size_t(index) >= m_sites.size()) return;
    m_sites.erase(m_sites.begin() + index);
    // Giving back the room may move the remaining sites, so even pointers to sites before the
    // erased one must be fetched again.
    m_sites.shrink_to_fit();
}

void CZorTextDocumentSite::EraseAllParagraphSites()
{
    // The room goes too: a text whose layout is let go holds no sites.
    std::vector<CZorTextParagraphSite>().swap(m_sites);
}

void CZorTextDocumentSite::MarkParagraphSiteDirty(int index)
{
    if (CZorTextParagraphSite* site = ParagraphSiteAt(index)) site->dirty = 1;
}

void CZorTextDocumentSite::GetExtentRect(RECT& out) const
{
    out.left = LONG(extentLeft);
    out.top = LONG(extentTop);
    out.right = LONG(extentRight + 0.5f);
    out.bottom = LONG(extentBottom + 0.5f);
}

// Searches back from the last paragraph for a line with characters. Left and top come from the
// whole extent, right and bottom from the box of the paragraph that line belongs to, so empty
// paragraphs at the end add no height. Returns 0 with out untouched when no line has characters.
int CZorTextDocumentSite::GetFilledExtentRect(RECT& out) const
{
    for (size_t i = m_sites.size(); i-- > 0;) {
        const CZorTextParagraphSite& site = m_sites[i];
        for (int k = site.LineCount(); k-- > 0;) {
            if (site.LineAt(k)->charCount < 1) continue;
            RECT extent;
            GetExtentRect(extent);
            out.left = extent.left;
            out.top = extent.top;
            // Cut here, not rounded as in GetBoxRect: a right of 99.7 gives 99 rather than 100.
            out.right = LONG(site.box.right);
            out.bottom = LONG(site.box.bottom);
            return 1;
        }
    }
    return 0;
}

int CZorTextDocumentSite::Save(CQelParameterSet& holder)
{
    // PrepareTextSet is called even when the holder already has a set, unlike in the paragraph and
    // line versions.
    if (!PrepareTextSet(holder, ZorTextClass::DocumentSite)) return 0;
    SaveTextArray(holder, kDocSites, int(m_sites.size()), ZorTextClass::ParagraphSite,
                  [&](int i, CQelParameterSet& set) { return m_sites[size_t(i)].Save(set); });
    ParamSetFloat(holder, kDocLeft, extentLeft);
    ParamSetFloat(holder, kDocTop, extentTop);
    ParamSetFloat(holder, kDocRight, extentRight);
    ParamSetFloat(holder, kDocBottom, extentBottom);
    return 1;
}

int CZorTextDocumentSite::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    LoadTextArray(
        holder, kDocSites, [&] { m_sites.clear(); },
        [&](const CQelParameterSet& set) {
            // A new site for each set means that absent keys leave defaults, not values from the
            // paragraph before.
            CZorTextParagraphSite site;
            site.Load(set);
            m_sites.push_back(std::move(site));
        });
    // The extents are read without asking whether the key is present, so unlike the paragraph
    // fields they do not keep their earlier values when it is absent.
    extentLeft = ParamGetFloat(holder, kDocLeft);
    extentTop = ParamGetFloat(holder, kDocTop);
    extentRight = ParamGetFloat(holder, kDocRight);
    extentBottom = ParamGetFloat(holder, kDocBottom);
    return 1;
}
