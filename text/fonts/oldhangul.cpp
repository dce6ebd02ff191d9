/*
 * Splits text into ordinary runs and blocks of old Hangul jamo, and turns such a block into three
 * glyphs through a table in the font. The checker has two independent halves: LoadCompositionTable
 * fills the arrays ComposeGlyphs reads, while SetText starts a scan that NextRun and NextUnit
 * advance. UnitAt measures within the same text without moving the scan. A process-wide switch,
 * probed from the presence of the old Hangul face or set by SetOldHangulOff, decides whether the
 * scan treats jamo specially.
 */
#include "text/fonts/oldhangul.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/jamo.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/text.h"
#include "text/fonts/textengine.h"
#include "text/fonts/textstrings.h"

#include <algorithm>

namespace {

// -1 until detected.
int g_oldHangulOff = -1;

// Reads big-endian values from a table, never past its end.
class TableReader
{
public:
    TableReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    bool Byte(BYTE& out)
    {
        if (m_at >= m_size) return false;
        out = m_data[m_at++];
        return true;
    }
    bool Word(WORD& out)
    {
        // The position only advances after a successful check, so it never exceeds the size and
        // the subtraction does not wrap.
        if (m_size - m_at < 2 || m_at > m_size) return false;
        out = WORD((m_data[m_at] << 8) | m_data[m_at + 1]);
        m_at += 2;
        return true;
    }
    bool Dword(DWORD& out)
    {
        WORD hi, lo;
        if (!Word(hi) || !Word(lo)) return false;
        out = (DWORD(hi) << 16) | lo;
        return true;
    }
    bool AtEnd() const { return m_at == m_size; }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

bool IsOldHangulOff()
{
    // The probe runs on the first question only, and not at all if SetOldHangulOff came before.
    if (g_oldHangulOff < 0) DetectOldHangulFont();
    return g_oldHangulOff == 1;
}

void DetectOldHangulFont()
{
    const CQelStringW face = TextEngineString(IDS_TEXT_FACE_OLD_HANGUL);
    const Qel::Gdiplus::FontFamily family(face.IsEmpty() ? u"" : face.GetString());
    // The flag is inverted: 1 means off, when the face is missing. Calling this directly replaces
    // a value set by SetOldHangulOff.
    g_oldHangulOff = family.IsAvailable() ? 0 : 1;
}

void SetOldHangulOff(bool off)
{
    g_oldHangulOff = off ? 1 : 0;
}

bool IsHangulJamo(WCHAR u)
{
    // The ranges follow the assigned jamo, so the gap U+D7C7-D7CA stays out. Precomposed syllables
    // from U+AC00 are not jamo here and pass as ordinary text.
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97C) || (u >= 0xD7B0 && u <= 0xD7C6) ||
           (u >= 0xD7CB && u <= 0xD7FB);
}

// CZorTextOldHangulChecker

CZorTextOldHangulChecker::CZorTextOldHangulChecker()
{
    ResetScan();
}

CZorTextOldHangulChecker::~CZorTextOldHangulChecker()
{
    ClearTable();
}

void* CreateTextOldHangulChecker()
{
    return QelNewProcessObject<CZorTextOldHangulChecker>();
}

CZorTextOldHangulChecker* CZorTextOldHangulChecker::Instance()
{
    return TextEngineInstance<CZorTextOldHangulChecker>(&CreateTextOldHangulChecker);
}

void ReleaseTextOldHangulChecker()
{
    ReleaseTextEngineObject<CZorTextOldHangulChecker>(&CreateTextOldHangulChecker);
}

void CZorTextOldHangulChecker::ClearTable()
{
    m_loaded = 0;
    m_version = 0;
    for (int i = 0; i < 3; ++i) {
        m_counts[i] = m_groups[i] = 0;
        m_index[i].clear();
        m_base[i].clear();
        m_group[i].clear();
        m_offset[i].clear();
    }
    // The name goes too, so code that must remember the face puts it back after calling this.
    m_faceName = u"";
}

HRESULT CZorTextOldHangulChecker::LoadCompositionTable(const LOGFONTW& font)
{
    WCHAR face[LF_FACESIZE];
    // The copy is bounded and then terminated, so a name that fills the whole field is still a
    // valid string.
    std::copy(font.lfFaceName, font.lfFaceName + LF_FACESIZE, face);
    face[LF_FACESIZE - 1] = 0;
    // Only the name is compared, not height or weight. S_FALSE means the same face as last time,
    // even if that load failed, so it does not promise a table.
    if (m_faceName == face) return S_FALSE;
    ClearTable();
    // Set before reading, because ReadCompositionTable saves this name and restores it around its
    // own clearing.
    m_faceName = face;
    // Stays the answer for a missing device context, font or table as well as for a malformed
    // table.
    HRESULT result = E_FAIL;
    HDC dc = QelGetScreenDC();
    HFONT handle = dc ? CreateFontIndirectW(&font) : nullptr;
    if (handle) {
        HGDIOBJ old = SelectObject(dc, handle);
        const DWORD tag = QelFontTableTag('H', 'J', 'C', 'T');
        const DWORD size = GetFontData(dc, tag, 0, nullptr, 0);
        if (size != GDI_ERROR && size > 0) {
            std::vector<BYTE> bytes(size);
            if (GetFontData(dc, tag, 0, bytes.data(), size) == size &&
                ReadCompositionTable(bytes.data(), size))
                result = S_OK;
        }
        SelectObject(dc, old);
        DeleteObject(handle);
    }
    if (dc) QelReleaseScreenDC(dc);
    m_faceName = face; // a face without a table stays held as failed
    return result;
}

bool CZorTextOldHangulChecker::ReadCompositionTable(const BYTE* data, size_t size)
{
    const CQelStringW face = m_faceName;
    ClearTable();
    m_faceName = face;
    if (!data) return false;
    TableReader r(data, size);
    // The table holds a four-byte version, three list lengths and three group counts, then for the
    // three lists all codes, all base glyphs and all group numbers, and last the offset arrays.
    // The first failed read clears ok, which stops every later loop.
    bool ok = r.Dword(m_version);
    for (int i = 0; ok && i < 3; ++i)
        ok = r.Byte(m_counts[i]);
    for (int i = 0; ok && i < 3; ++i)
        ok = r.Byte(m_groups[i]);
    // Jamo codes: entry i of a list gets index i.
    for (int i = 0; ok && i < 3; ++i)
        for (int e = 0; ok && e < m_counts[i]; ++e) {
            WORD code;
            ok = r.Word(code);
            // The list length is one byte, so the index is at most 254 and fits. A code listed
            // twice keeps its later index.
            if (ok) m_index[i][code] = BYTE(e);
        }
    for (int i = 0; ok && i < 3; ++i)
        for (int e = 0; ok && e < m_counts[i]; ++e) {
            WORD glyph;
            ok = r.Word(glyph);
            if (ok) m_base[i].push_back(glyph);
        }
    for (int i = 0; ok && i < 3; ++i)
        for (int e = 0; ok && e < m_counts[i]; ++e) {
            BYTE group;
            // A group number beyond the group count would read outside the
            // offset arrays.
            ok = r.Byte(group) && group < m_groups[i];
            if (ok) m_group[i].push_back(group);
        }
    // Each offset array has one byte per combination of groups: group counts 2, 3 and 4 give 24
    // bytes per list.
    const size_t triples = size_t(m_groups[0]) * m_groups[1] * m_groups[2];
    for (int i = 0; ok && i < 3; ++i)
        for (size_t e = 0; ok && e < triples; ++e) {
            BYTE offset;
            ok = r.Byte(offset);
            if (ok) m_offset[i].push_back(offset);
        }
    // The table ends exactly after the last offset array.
    if (!ok || !r.AtEnd()) {
        // Drops the half-filled arrays but keeps the name, so the same face is not tried again by
        // LoadCompositionTable.
        ClearTable();
        m_faceName = face;
        return false;
    }
    // Set last, so ComposeGlyphs works only with a table that was read completely.
    m_loaded = 1;
    return true;
}

bool CZorTextOldHangulChecker::ComposeGlyphs(WCHAR leading, WCHAR vowel, WCHAR trailing, WORD glyphs[3]) const
{
    if (!m_loaded) return false;
    // Two fillers and no trailing consonant leave nothing to draw.
    if (leading == 0x115F && vowel == 0x1160 && trailing == 0) return false;
    const WCHAR codes[3] = {leading, vowel, trailing};
    size_t index[3];
    for (int i = 0; i < 3; ++i) {
        // A trailing 0 is looked up like any other code, so a block without a trailing consonant
        // composes only if the third list contains 0. The glyphs stay untouched when a code is
        // missing.
        auto it = m_index[i].find(codes[i]);
        if (it == m_index[i].end()) return false;
        index[i] = it->second;
    }
    // The three group numbers form one index with the last running fastest. With group counts 2,
    // 3, 4 and groups 1, 2, 3 it is (1 * 3 + 2) * 4 + 3 = 23, the last of 24.
    const size_t p = (size_t(m_group[0][index[0]]) * m_groups[1] + m_group[1][index[1]]) * m_groups[2] +
                     m_group[2][index[2]];
    // The same position is used in all three offset arrays, so each part's shape depends on the
    // groups of its neighbours. A base glyph of 100 with offset 7 gives 107.
    for (int i = 0; i < 3; ++i)
        glyphs[i] = WORD(m_offset[i][p] + m_base[i][index[i]]);
    return true;
}

void CZorTextOldHangulChecker::ResetScan()
{
    m_text.clear();
    m_position = 0;
    m_lastLength = 0;
}

void CZorTextOldHangulChecker::SetText(const WCHAR* text, int count)
{
    // Resetting first means that null text or a count of 0 or less leaves an empty scan. The text
    // is copied, so the caller's buffer is not needed afterwards.
    ResetScan();
    if (text && count > 0) m_text.assign(text, size_t(count));
}

int CZorTextOldHangulChecker::Next(CQelStringW& out, bool whole)
{
    out = u"";
    const int length = int(m_text.size());
    // 0 marks the end of the text and comes with an empty out.
    if (m_text.empty() || m_position >= length) return 0;
    const bool on = !IsOldHangulOff();
    const WCHAR* at = m_text.data() + m_position;
    if (on && IsHangulJamo(*at)) {
        WCHAR parts[3];
        // The limit keeps the block reader inside the text when fewer than three units remain.
        const int n = QelGetJamoBlock(at, std::min(3, length - m_position), &parts[0], &parts[1], &parts[2]);
        if (n > 0) {
            // The scan moves by the units consumed, while the result is the length of out, which
            // is built from the non-zero parts.
            m_position += n;
            for (WCHAR part : parts)
                if (part) out += part;
            return out.GetLength();
        }
        // A jamo that starts no block comes alone.
        (void)out.AssignChar(*at);
        // Stepping over the lone jamo keeps a caller's loop from standing still.
        ++m_position;
        return 1;
    }
    // At least one unit is taken. For "ab" before a jamo NextRun gives both letters and NextUnit
    // only "a"; with old Hangul off, NextRun gives all the remaining text.
    int end = m_position + 1;
    if (whole)
        while (end < length && !(on && IsHangulJamo(m_text[size_t(end)])))
            ++end;
    (void)out.AssignCopy(end - m_position, at);
    m_position = end;
    return out.GetLength();
}

int CZorTextOldHangulChecker::NextRun(CQelStringW& out)
{
    return Next(out, true);
}

int CZorTextOldHangulChecker::NextUnit(CQelStringW& out)
{
    return Next(out, false);
}

int CZorTextOldHangulChecker::UnitAt(int position)
{
    const int length = int(m_text.size());
    // A negative position counts as 0. One at or past the end answers the text length, with a last
    // length of 0.
    if (position < 0) position = 0;
    if (position >= length) {
        m_lastLength = 0;
        return length;
    }
    m_lastLength = 1;
    if (!IsOldHangulOff() && IsHangulJamo(m_text[size_t(position)])) {
        // Only the length of the block is wanted, so no parts are requested.
        const int n = QelGetJamoBlock(m_text.data() + position, std::min(3, length - position), nullptr,
                                      nullptr, nullptr);
        // A jamo that starts no block counts as one unit, as it does in Next.
        m_lastLength = std::max(n, 1);
    }
    // The position is not moved back to the start of a block: one inside a block is measured from
    // there on.
    return position;
}
