// Tokenizers of path strings: the character-class tokenizer that cuts motion
// paths and VML paths into numbers and command letters, and the plain space
// splitter that guide formulas are read with.
//
// They belong to the animation engine's text helpers but live here, beside
// the path parsers of the shape library, so that both the shape library and
// the animation code above it use them without a dependency cycle.
#pragma once

#include "foundation/string/qelstring.h"

#include <string>

class PathStringTokenizer
{
public:
    // separators are dropped between tokens; each delimiter is a token of its
    // own. With emitEmpty, a missing token (a separator where a token should
    // begin) yields emptyToken.
    PathStringTokenizer(const CQelStringW& emptyToken, const WCHAR* separators, const WCHAR* delimiters,
                        const CQelStringW& source, bool emitEmpty);

    // Stores the next token in out; false at the end of the source.
    bool Next(CQelStringW& out);

private:
    bool IsSeparator(WCHAR c) const;
    bool IsDelimiter(WCHAR c) const;

    std::u16string m_separators;
    std::u16string m_delimiters;
    CQelStringW m_source;
    int m_pos = 0;
    bool m_emitEmpty;
    CQelStringW m_emptyToken;
    bool m_pending = false;
};

// Splits a text at U+0020 characters; runs of spaces separate like one.
class SpaceSplitter
{
public:
    SpaceSplitter(const WCHAR* text, int length) : m_text(text), m_length(length) {}

    // The start of the next run of other characters and its length, or null
    // at the end.
    const WCHAR* Next(int* length);

private:
    const WCHAR* m_text;
    int m_length;
    int m_pos = 0;
};
