// The RTF tokens of an Office drawing shape's text and the tables that map
// every control word the shape-text reader knows to a field of a formatting
// record (paragraph, character, font, colour, style and the others). The
// text walked is the normalised form of rtfnormalise.h: escaped braces and
// backslashes are four-character hex escapes, so a byte-wise walk never
// meets them inside a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum RtfTokenKind : int
{
    kRtfNothing = -1,
    kRtfWord = 0,
    kRtfOpen = 1,
    kRtfClose = 2,
    kRtfText = 3,
    kRtfSemicolon = 4,
    kRtfEscape = 5,
};

// Letters kept of a control word; a longer word is cut (its token still
// covers all of it).
constexpr size_t kRtfWordMax = 35;

struct RtfToken
{
    std::string word;      // the control word's letters, without backslash and parameter
    size_t text = 0;       // where the token's characters start in the text
    int32_t parameter = 1; // 1 without a number; 0 for a "cf" word without one
    int kind = kRtfNothing;
    size_t length = 0; // characters the token covers
};

// The reading position of a text: the cursor, the group depth, whether a
// group was just opened and the kind of the last token skipped.
struct RtfPosition
{
    std::string_view text;
    size_t cursor = 0;
    int depth = 0;
    bool justOpened = false;
    int previousKind = kRtfNothing;
};

// The token at the cursor, without moving it; false at the end of the text.
bool NextRtfToken(RtfToken& token, const RtfPosition& position);
// Moves past the token (never past the end) and keeps the group depth:
// 0 after "{", 1 after "}", 2 for any other token.
int SkipRtfToken(const RtfToken& token, RtfPosition& position);

// What a row stores.
enum RtfValueKind : int
{
    kRtfStoreNothing = 0,
    kRtfString = 1,
    kRtfStoreNothingToo = 2,
    kRtfInteger = 3,
    kRtfNestedBorder = 4,
    kRtfIgnored = 5,
    kRtfSwitch = 6,
};

// The records; a table's lookup category is its record type.
enum RtfRecordType : int
{
    kRtfBorderRecord = 1,
    kRtfParagraphRecord = 2,
    kRtfFrameRecord = 3,
    kRtfTabRecord = 4,
    kRtfCharacterRecord = 6,
    kRtfInformationRecord = 7,
    kRtfDocumentRecord = 8,
    kRtfSectionRecord = 10,
    kRtfFontRecord = 13,
    kRtfColorRecord = 14,
    kRtfStyleRecord = 15,
    kRtfTableRowRecord = 17,
    kRtfPictureRecord = 18,
    kRtfTableCellRecord = 19,
    kRtfObjectRecord = 20,
    kRtfSpecialRecord = 25,
    kRtfUnicodeRecord = 26,
};

// One control word of a record. Fields are addressed by slot: the row's
// place among the rows of its record type.
struct RtfWordRow
{
    int recordType;
    int kind;
    const char* word;
    int32_t defaultValue; // strings: the longest text kept
    int tab;              // 1 for the tab positions "tx" and "tb"
    int slot;
};

// The first row of the record type whose word equals word; null when none.
const RtfWordRow* FindRtfControlWord(int recordType, std::string_view word);

// A formatting record: one integer per row of its type, the text of its
// string row, and a border record for every nested-border row.
struct RtfRecord
{
    int type = 0;
    std::vector<int32_t> values;
    std::string text;
    std::vector<RtfRecord> borders; // by slot; empty for rows of other kinds

    // The field of the type's word (its default when never set); -1 for a
    // word the type lacks.
    int32_t Field(std::string_view word) const;
    void SetField(std::string_view word, int32_t value);
    // The border record of a nested-border word; null for other words.
    RtfRecord* Border(std::string_view word);
};

// Gives every field of the type its default (and makes the record of that
// type).
void InitRtfRecord(int type, RtfRecord& record);
// Strings keep at most the row's length of the token's text; integers take
// the parameter; switches 1 for a parameter of 1, else 0; ignored rows
// answer 1 and change nothing; other kinds answer 0.
int ApplyRtfControlWord(const RtfWordRow& row, const RtfToken& token, std::string_view text,
                        RtfRecord& record);

// The byte a four-character escape stands for: "{", "}" or "\" for 7b, 7d
// and 5c; the marker "?" with the character of a double-byte pair (the
// eight characters at the escape) or of c9; else 0.
char RtfEscapeChar(std::string_view escape, char16_t& character);
char DecodeRtfPair(std::string_view eight, char16_t& character);
