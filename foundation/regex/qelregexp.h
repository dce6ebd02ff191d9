// Wide-character regular expressions: a pattern is compiled into a program of
// instructions that a backtracking matcher runs over UTF-16 text.
//
// Syntax: '.' any unit; '[...]' / '[^...]' a listed unit or range (a
// backslash takes the next unit literally, "\t" is a tab, a range's upper
// bound is literal); '{...}' a capture group (numbered from 0 by its opening
// brace); '(...)' a group without capture; '!' atom: matches empty where the
// atom does not match; a backslash and digits: the text of that group; a
// backslash and a, b, c, d, h, n, q, w, z or k: a character class (letters
// and digits, blank, letter, digit, hex digit, line break, double-quoted run,
// word of letters or Hangul syllables, digit run, Hangul syllable); any other
// escaped unit literally; '$' as the last unit: the end of the text; '^' as
// the first: the match starts at the text's start; quantifiers '*', '+', '?'
// and their lazy forms '*?', '+?', '??'; 'x|y' alternates the single terms on
// either side ('ab|cd' is a, then b or c, then d).
//
// The work is bounded: patterns longer than kRegExpMaxPatternUnits or nested
// deeper than kRegExpMaxNesting are refused, texts longer than
// kRegExpMaxTextUnits are not matched, and a match stops with an error after
// its step limit.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <vector>

class CQelStringW;

// Parse errors.
enum : int
{
    REGEXP_OK = 0,
    REGEXP_E_OUTOFMEMORY = 1,
    REGEXP_E_CAPTURE_UNCLOSED = 2, // '{' without '}'
    REGEXP_E_GROUP_UNCLOSED = 3,   // '(' without ')'
    REGEXP_E_LIST_UNCLOSED = 4,    // '[' without ']', or a range without upper bound
    REGEXP_E_CLASS = 5,            // a class abbreviation did not compile
    REGEXP_E_LIST_EMPTY = 6,       // '[]' or '[^]'
    REGEXP_E_BACKREF = 7,          // a group that is not opened yet
    REGEXP_E_RANGE_ORDER = 8,      // a range whose upper bound lies below its lower
    REGEXP_E_EMPTY_LOOP = 9,       // '*', '+', '*?' or '+?' on a term that can match empty
    REGEXP_E_NO_PATTERN = 10,
    REGEXP_E_TOO_COMPLEX = 11, // longer or deeper than the limits
};

// Match errors (CQelRegExpMatch::GetError).
enum : int
{
    REGEXP_MATCH_OK = 0,
    REGEXP_MATCH_OUTOFMEMORY = 1,
    REGEXP_MATCH_STEP_LIMIT = 2,
    REGEXP_MATCH_TEXT_TOO_LONG = 3,
};

constexpr int kRegExpMaxPatternUnits = 4096;
constexpr int kRegExpMaxNesting = 200;
constexpr int kRegExpMaxTextUnits = 1 << 20;
constexpr int64_t kRegExpDefaultStepLimit = 1000000;

struct RegExpInstruction
{
    int32_t opcode;
    int32_t operand;
};

// The state of one match: where it was found, the capture groups, and the
// matcher's memory and backtracking stack.
class CQelRegExpMatch
{
public:
    struct Group
    {
        int start = 0;
        int end = 0;
    };

    CQelRegExpMatch() { m_stack.reserve(256); }

    int GetStart() const { return m_start; }
    int GetEnd() const { return m_end; }
    int GetGroupCount() const { return int(m_groups.size()); }
    Group GetGroup(int index) const { return m_groups.at(size_t(index)); }
    // Why the last match failed beyond not finding anything.
    int GetError() const { return m_error; }
    // Instructions a match may run before it stops with REGEXP_MATCH_STEP_LIMIT.
    void SetStepLimit(int64_t steps) { m_stepLimit = steps; }

private:
    friend class CQelRegExp;
    int m_start = 0;
    int m_end = 0;
    int m_error = REGEXP_MATCH_OK;
    int64_t m_stepLimit = kRegExpDefaultStepLimit;
    std::vector<Group> m_groups;
    std::vector<intptr_t> m_memory;
    std::vector<intptr_t> m_stack;
};

class CQelRegExp
{
public:
    // Compiles the pattern; the parse error (REGEXP_OK for success).
    int Parse(const WCHAR* pattern);
    int GetError() const { return m_error; }
    int GetGroupCount() const { return m_groups; }
    const std::vector<RegExpInstruction>& GetProgram() const { return m_program; }

    // Runs the program over the 0-terminated text: true with the match and its
    // groups in the state; false when nothing matches, on bad arguments, an
    // uncompiled pattern, or an error the state reports.
    [[nodiscard]] BOOL Match(const WCHAR* text, CQelRegExpMatch* match) const;

private:
    std::vector<RegExpInstruction> m_program;
    int m_error = REGEXP_E_NO_PATTERN;
    int m_groups = 0;
    int m_memory = 0;

    friend class RegExpParser;
};

// 1 when the pattern compiles and occurs in the text, else 0.
int RegExpIsMatch(const CQelStringW& pattern, const CQelStringW& text);
