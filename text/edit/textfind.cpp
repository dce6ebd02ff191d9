/*
 * Finds text in body 0 and replaces a found match or a given range. FindNext searches a copy of
 * the raw text and leaves its hit in the selection as the find match, where ReplaceFound picks it
 * up, so a find has to come first. Both replace functions go through Replace, which deletes the
 * old characters and then inserts the new ones at the same offset. Only ReplaceRange then clears
 * the caches and lays the text out again. The character tests decide word borders.
 */
#include "text/edit/textfind.h"

#include "platform/base/xmlchars.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <string_view>

namespace {

// A character that joins the word of a whole-word match.
bool JoinsWord(WCHAR ch)
{
    // IsXmlLetter leaves digits out, so they are added here; otherwise "cat" would pass as a whole
    // word in "cat5".
    return IsXmlLetter(ch) || (ch >= u'0' && ch <= u'9');
}

} // namespace

bool IsXmlLetter(WCHAR ch)
{
    return ch == u'_' || QelXmlIsBaseChar(ch) || QelXmlIsIdeographic(ch);
}

bool IsWordSeparator(WCHAR ch)
{
    if (ch >= u'a' && ch <= u'z') return false;
    // This test has to come before the next one, whose range contains U+3000 and would make that
    // space a word character.
    if (ch == u' ' || ch == 0x3000) return true;
    if (ch >= 0x00F8 && ch <= 0xFEFE) return false;
    struct Range
    {
        WCHAR first, last;
    };
    static constexpr Range kSeparators[] = {
        {0x0001, 0x0021}, {0x0023, 0x0026}, {0x0028, 0x002F}, {0x003A, 0x0040},
        {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00A7}, {0x00A9, 0x00B3},
        {0x00B5, 0x00B7}, {0x00B9, 0x00BF}, {0x00F7, 0x00F7}, {0xFEFF, 0xFEFF},
    };
    for (const Range& r : kSeparators)
        if (ch >= r.first && ch <= r.last) return true;
    return false;
}

void LowerCase(CQelStringW& text)
{
    text.MakeLower();
}

int FindNext(CZorTextObject& text, int from, const CZorTextFindReplaceChanger& finder,
             CZorTextSelection& selection, const CQelStringW& needle, int& end)
{
    const CZorTextString* string = text.GetString();
    if (!string || needle.IsEmpty() || from < 0) return 0;
    CQelStringW haystack;
    // The raw text: paragraph marks as 0xFFFF, the final mark left out.
    string->GetText(0, haystack, 0, true);
    if (from >= haystack.GetLength()) return 0;
    CQelStringW wanted = needle;
    if (!(finder.GetFlags() & ZorFindFlag::MatchCase)) {
        // Both copies are folded alike, one unit for one, so an offset found in the copy is also
        // valid in the text itself.
        LowerCase(haystack);
        LowerCase(wanted);
    }
    const std::u16string_view all(haystack.GetString(), size_t(haystack.GetLength()));
    const std::u16string_view what(wanted.GetString(), size_t(wanted.GetLength()));
    const bool whole = (finder.GetFlags() & ZorFindFlag::WholeWords) != 0;
    // In "other the", a whole-word search for "the" from 0 first hits 1, which the "o" before it
    // rules out. It goes on from 4, hits 6 and accepts it: a space stands before it and the text
    // ends at 9.
    for (size_t at = all.find(what, size_t(from)); at != std::u16string_view::npos;
         at = all.find(what, at + what.size())) {
        const size_t behind = at + what.size();
        if (whole && ((behind < all.size() && JoinsWord(all[behind])) || (at > 0 && JoinsWord(all[at - 1]))))
            continue;
        // Positions are 16-bit: a match behind them cannot be selected.
        if (behind > 0xFFFF) return 0;
        selection.Remove(ZorSelectionKind::FindMatch);
        selection.SetStart(ZorSelectionKind::FindMatch, TextPosition(0, WORD(at)));
        selection.SetEnd(ZorSelectionKind::FindMatch, TextPosition(0, WORD(behind)));
        end = int(behind);
        return 1;
    }
    return 0;
}

namespace {

int Replace(CZorTextObject& text, const TextRange& range, const CQelStringW& replacement, int& end)
{
    CZorTextString* string = text.GetString(range.start.body);
    // The last character of the body is its final mark, so a range that starts there has nothing
    // to replace.
    if (!string || range.start.offset >= string->Length() - 1 || range.end < range.start) return 0;
    const int removed = range.end.offset - range.start.offset;
    // A replacement the body cannot hold changes nothing.
    if (string->Length() - removed + replacement.GetLength() > ZorMaxBodyLength) return 0;
    // The character and its format are taken before the deletion, which may remove the very
    // character they come from.
    const CZorTextChar first = string->At(range.start.offset);
    const CZorTextFormatRef format = first.GetRunFormat();
    if (removed > 0) {
        CZorTextDeleteChanger erase;
        erase.ApplyToRange(&text, TextRange{range.start, range.end, 0});
    }
    end = range.start.offset;
    if (replacement.IsEmpty()) return 1;
    CZorTextInsertChanger insert(replacement);
    insert.SetFont(&format.GetFont());
    if (format.GetBrush().IsSet()) insert.SetBrush(&format.GetBrush());
    insert.SetDefaultMask(first.GetMask());
    if (!insert.ApplyToRange(&text, TextRange{range.start, range.start, 0})) return 0;
    end = insert.GetEndOffset();
    return 1;
}

} // namespace

int ReplaceRange(CZorTextObject& text, const TextRange& range, const CQelStringW& replacement, int& end)
{
    if (!Replace(text, range, replacement, end)) return 0;
    text.ClearCaches(1);
    RelayoutWholeText(text, true);
    return 1;
}

int ReplaceFound(CZorTextObject& text, const CZorTextSelection& selection, const CQelStringW& replacement,
                 int& end)
{
    TextRange range;
    if (!selection.Get(ZorSelectionKind::FindMatch, range)) return 0;
    return Replace(text, range, replacement, end);
}
