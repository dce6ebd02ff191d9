// Old-Hangul syllables: archaic Korean syllables have no precomposed
// characters and are written as conjoining jamo (a leading consonant, a
// vowel, an optional trailing consonant). The text engine treats each such
// syllable block as one unit: the line breaker never splits it, the caret
// moves over it whole and the painter draws it as one syllable, composed
// from the face's composition table ('HJCT': three glyphs per block) when the
// face has one, else shaped by the drawing layer.
//
// CZorTextOldHangulChecker is one process-wide object that holds the table of
// the face last asked for and walks a text block by block.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <map>
#include <string>
#include <vector>

// True while old-Hangul handling is off: the old-Hangul face (text engine
// string 12070) is not installed. Detected on first use.
bool IsOldHangulOff();
// Detects the old-Hangul face and sets the flag.
void DetectOldHangulFont();
// Sets the flag (the engine's start detects it; tests set it).
void SetOldHangulOff(bool off);

// U+1100-11FF, U+A960-A97C, U+D7B0-D7C6 and U+D7CB-D7FB.
bool IsHangulJamo(WCHAR unit);

class CZorTextOldHangulChecker
{
public:
    CZorTextOldHangulChecker();
    ~CZorTextOldHangulChecker();
    CZorTextOldHangulChecker(const CZorTextOldHangulChecker&) = delete;
    CZorTextOldHangulChecker& operator=(const CZorTextOldHangulChecker&) = delete;

    // The process-wide checker (a text engine object).
    static CZorTextOldHangulChecker* Instance();

    // Composition table.
    // S_OK when the face's table was read, 1 when the face is the one held
    // already (nothing done; a face without a table stays held as failed),
    // E_FAIL when the face has no usable table.
    [[nodiscard]] HRESULT LoadCompositionTable(const LOGFONTW& font);
    // Reads a table's bytes; false (and the table cleared) when the bytes
    // do not hold exactly one valid table.
    bool ReadCompositionTable(const BYTE* data, size_t size);
    // The three glyphs that draw the block; false when the block is only
    // fillers or a jamo is not in the table.
    bool ComposeGlyphs(WCHAR leading, WCHAR vowel, WCHAR trailing, WORD glyphs[3]) const;
    void ClearTable();
    bool IsLoaded() const { return m_loaded != 0; }
    DWORD GetVersion() const { return m_version; }
    const CQelStringW& GetFaceName() const { return m_faceName; }

    // Scanning.
    void ResetScan();
    // The text to scan from its start.
    void SetText(const WCHAR* text, int count);
    // The next segment from the scan position: the jamo of one old-Hangul
    // block, or the ordinary units up to the next jamo (a backslash stays a
    // backslash). Returns its length, 0 at the end.
    int NextRun(CQelStringW& out);
    // The same, but an ordinary unit comes alone.
    int NextUnit(CQelStringW& out);
    int GetScanPosition() const { return m_position; }
    // The position of the unit at the position of the scanned text (its
    // length when past the end); the unit's length (a whole block of jamo)
    // is kept as GetUnitLength.
    int UnitAt(int position);
    int GetUnitLength() const { return m_lastLength; }

private:
    int Next(CQelStringW& out, bool whole);

    // Table.
    int m_loaded = 0;
    DWORD m_version = 0;
    BYTE m_counts[3] = {0, 0, 0}; // leading, vowel, trailing entries
    BYTE m_groups[3] = {0, 0, 0}; // leading, vowel, trailing groups
    std::map<WORD, BYTE> m_index[3];
    std::vector<WORD> m_base[3];
    std::vector<BYTE> m_group[3];
    std::vector<BYTE> m_offset[3];
    CQelStringW m_faceName;

    // Scan state.
    std::u16string m_text;
    int m_lastLength = 0;
    int m_position = 0;
};

void* CreateTextOldHangulChecker();
void ReleaseTextOldHangulChecker();

// A position of a caret range: an offset into the body's text.
struct JamoRangePosition
{
    WORD part = 0;
    WORD offset = 0;
};
struct JamoRange
{
    JamoRangePosition start;
    JamoRangePosition end;
    DWORD reserved = 0;
};

// The syllable block of a text document's position is JamoBlockRange
// (text/model/jamoblock.h).
