// Searching a text, and the character tests that text editing uses for words:
// the XML letters that decide whole-word matches and the word separators of
// caret movement by words.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

class CZorTextObject;
class CZorTextSelection;

// Search flags.
namespace ZorFindFlag {
constexpr DWORD MatchCase = 1;
constexpr DWORD WholeWords = 2;
} // namespace ZorFindFlag

// The find and replace command's search settings.
class CZorTextFindReplaceChanger
{
public:
    explicit CZorTextFindReplaceChanger(DWORD flags = 0) : m_flags(flags) {}
    virtual ~CZorTextFindReplaceChanger() = default;
    DWORD GetFlags() const { return m_flags; }
    void SetFlags(DWORD flags) { m_flags = flags; }

private:
    DWORD m_flags;
};

// True for the letters of XML 1.0 (its base characters and ideographs) and
// the underscore; digits, combining marks, extenders and punctuation are not
// letters.
bool IsXmlLetter(WCHAR ch);
// Whether caret movement by words stops at the character: small Latin
// letters, capitals, digits, the double quote, the apostrophe and the
// letters from U+00F8 up are word characters; spaces, U+3000, controls and
// the ASCII and Latin-1 punctuation and symbols separate words.
bool IsWordSeparator(WCHAR ch);
// Lower-cases the string in place, one UTF-16 unit for one (the positions of
// its characters stay).
void LowerCase(CQelStringW& text);

// Finds the needle at or after the offset from in body 0's text (paragraph
// marks included, the final mark not). A whole-word match must not touch a
// letter, an underscore or a digit on either side; a paragraph mark, the
// start and the end of the text bound words. On success the find selection
// covers the match, end receives the offset behind it and the result is 1;
// otherwise 0 and nothing changes.
int FindNext(CZorTextObject& text, int from, const CZorTextFindReplaceChanger& finder,
             CZorTextSelection& selection, const CQelStringW& needle, int& end);

struct TextRange;

// Replaces the find match of the selection by the replacement, which takes
// the format and attribute mask of the match's first character; end receives
// the offset behind the replacement. 0 when there is no find match or no
// character at its start.
int ReplaceFound(CZorTextObject& text, const CZorTextSelection& selection, const CQelStringW& replacement,
                 int& end);
// The same for a range, then the whole text is laid out again.
int ReplaceRange(CZorTextObject& text, const TextRange& range, const CQelStringW& replacement, int& end);
