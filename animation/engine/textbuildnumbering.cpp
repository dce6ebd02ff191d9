/*
 * Counts the letters and words of a whole text or of one paragraph, bullets and automatic numbers
 * included, and writes numbers in seven formats. TextBuildNumbering first walks the paragraphs
 * from the first one on, so that the running number is right when the wanted paragraph is reached,
 * and counts what stands in front of them. It then counts the text itself through CountUnits.
 * TextBuildNumberText supplies the number as text because its length goes into the letter count.
 * The caller's counters are touched only after both passes have succeeded.
 */
#include "animation/engine/textbuildnumbering.h"

#include "animation/core/ruzutext.h"
#include "text/model/textbullets.h"
#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/textnumbering.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <string>

namespace Stsa {

namespace TextBuildNumberingImpl {

CQelStringW FromU16(const std::u16string& text)
{
    return CQelStringW(text.c_str(), static_cast<int>(text.size()));
}

std::u16string DecimalText(int n)
{
    std::u16string text;
    for (char c : std::to_string(n))
        text += char16_t(c);
    return text;
}

// Counts the segments of the text and its letters (every unit but spaces,
// tabs and paragraph marks).
void CountUnits(const WCHAR* text, int count, int& letters, int& words)
{
    // Both counters are added to, not set, so bullets counted earlier stay in. The segment flag is
    // not asked for, so a line break, a segment of its own, counts as a word: "a", line feed, "b"
    // gives three.
    for (int at = 0, length = 0; at < count && NextTextSegment(text + at, count - at, &length, nullptr);
         at += length) {
        // A segment without length would leave the position where it is and the loop would not
        // end.
        if (length <= 0) break;
        ++words;
    }
    // Letters are 16-bit units, so both halves of a surrogate pair count, and so does a line
    // break; "ab cd" gives 4.
    for (int i = 0; i < count; ++i)
        if (text[i] != u' ' && text[i] != u'\t' && text[i] != ZorParagraphMark) ++letters;
}

// The paragraph's data as the text is drawn: resolved over its level style.
CZorTextParaData DrawnData(CZorTextObject& text, const CZorTextParagraph& paragraph)
{
    if (paragraph.IsResolved()) return paragraph.GetResolvedData();
    TextStyleContext context(&text);
    // The level style has to be in the context before the paragraph is resolved over it. If
    // resolving fails, the paragraph's own unresolved data is used.
    EnsureTextLevelStyle(context, paragraph.GetLevel(), 0);
    CZorTextParaData data;
    if (!ResolveParaDataInto(paragraph, data, context)) data = paragraph.GetParaData();
    return data;
}

// Reads one item of the bullet's parameter set; a missing set or item gives 0.
LONG BulletItem(const CZorTextParaData& data, DWORD key)
{
    const CQelParameterSet& set = data.Bullet().Set();
    return set.Get() && set->HasItem(key) ? ParamGetInt(set, key) : 0;
}

} // namespace TextBuildNumberingImpl

CQelStringW RomanNumeral(int n)
{
    // One to ten are one character each, so they count as a single letter in the build count,
    // where 11 ("xi") counts as two.
    if (n >= 1 && n <= 10) {
        const WCHAR single = WCHAR(0x2170 + n - 1);
        return CQelStringW(&single, 1);
    }
    if (n < 1) return TextBuildNumberingImpl::FromU16(TextBuildNumberingImpl::DecimalText(n));
    static const char* const kHundreds[] = {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"};
    static const char* const kTens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
    static const char* const kUnits[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    std::u16string text;
    // Thousands stop at nine, which bounds the length for large numbers. The lower digits each
    // pick a table entry: 1994 gives "m", "cm", "xc", "iv", so "mcmxciv".
    for (int m = std::min(n / 1000, 9); m > 0; --m)
        text += u'm';
    for (const char* part : {kHundreds[(n / 100) % 10], kTens[(n / 10) % 10], kUnits[n % 10]})
        for (; *part; ++part)
            text += char16_t(*part);
    return TextBuildNumberingImpl::FromU16(text);
}

CQelStringW LowerLetterNumber(int n)
{
    if (n < 1) return TextBuildNumberingImpl::FromU16(TextBuildNumberingImpl::DecimalText(n));
    std::u16string text;
    // The lowest base-26 digit is written first. For 28, m is 27: 27 % 26 gives "b", then 27 / 26
    // = 1 gives "b", so "bb"; 27 gives "ab". The loop runs at least once, so that n = 1 still
    // yields "a".
    int m = n - 1;
    do {
        text += char16_t(u'a' + m % 26);
        m /= 26;
    } while (m != 0);
    return TextBuildNumberingImpl::FromU16(text);
}

CQelStringW CjkDigitNumber(int n)
{
    static const char16_t kDigits[] = {0x25CB, 0x4E00, 0x4E8C, 0x4E09, 0x56DB,
                                       0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};
    std::u16string text;
    // Digits are replaced one by one with no signs for tens or hundreds: 105 becomes U+4E00 U+25CB
    // U+4E94. A minus sign passes through unchanged.
    for (char16_t c : TextBuildNumberingImpl::DecimalText(n))
        text += c >= u'0' && c <= u'9' ? kDigits[c - u'0'] : c;
    return TextBuildNumberingImpl::FromU16(text);
}

CQelStringW TextBuildNumberText(int n, int format)
{
    switch (format) {
    case 0:
        return TextBuildNumberingImpl::FromU16(TextBuildNumberingImpl::DecimalText(n));
    case 1:
        // Only 1 to 10 are written circled, 7 as U+2466; other values fall back to decimal.
        if (n >= 1 && n <= 10) {
            const WCHAR circled = WCHAR(0x2460 + n - 1);
            return CQelStringW(&circled, 1);
        }
        return TextBuildNumberingImpl::FromU16(TextBuildNumberingImpl::DecimalText(n));
    case 2:
        return FormatUpperRoman(n);
    case 3:
        return FormatUpperLetters(n);
    case 4:
        return LowerLetterNumber(n);
    case 5:
        return CjkDigitNumber(n);
    case 6:
        return RomanNumeral(n);
    default:
        return CQelStringW();
    }
}

int TextBuildNumbering(int* letters, CZorTextObject* text, int* words, int paragraph)
{
    using namespace TextBuildNumberingImpl;
    if (!text || !text->GetDocument(0) || !text->GetString(0)) return 0;
    CZorTextDocument& document = *text->GetDocument(0);
    int letterCount = 0, wordCount = 0;
    CQelStringW all;
    text->GetString(0)->GetText(0, all, 0, true);
    const bool whole = paragraph < 0;
    const int paragraphs = document.ParagraphCount();
    // For one paragraph the walk stops there, since later ones cannot change its number. An index
    // past the end is limited here and dealt with by the paragraph lookups in the second pass.
    const int last = !whole && paragraph < paragraphs ? paragraph : paragraphs - 1;

    if (!all.IsEmpty()) {
        // Numbers run as the drawing of the text numbers its paragraphs.
        TextAutoNumbering numbering;
        for (int p = 0; p <= last; ++p) {
            const CZorTextParagraph* entry = document.ParagraphAt(p);
            if (!entry) return 0;
            const CZorTextParaData data = DrawnData(*text, *entry);
            const int level = entry->GetLevel();
            const bool counted = whole || p == paragraph;
            // Without a bullet of its own kind the data may still carry the kind as an item of the
            // bullet set; 0 stands for no such item.
            const int kind =
                data.HasBullet() ? data.GetBulletKind() : int(BulletItem(data, ZorBulletKey::Kind));
            // Before and After run for uncounted paragraphs too, in text order, as the numbering
            // carries its state from one paragraph to the next.
            const WORD counter = numbering.Before(data, level);
            if ((kind == ZorBulletCharacter || kind == ZorBulletPicture) && counted) {
                ++letterCount;
                ++wordCount;
            }
            if (kind == ZorBulletAutoNumber && counted) {
                const WORD code = data.GetBulletCode();
                // The counter starts at 0, the number at 1. With code 0x62 and counter 3 the
                // format is 6 and the number 4, written as the one character U+2173: one letter
                // and one word, then one more of each because the low four bits are 2.
                const CQelStringW number = TextBuildNumberText(int(counter) + 1, (code >> 4) & 0xF);
                // An unknown format gives an empty text, and then neither the number nor its extra
                // unit counts.
                if (!number.IsEmpty()) {
                    ++wordCount;
                    letterCount += number.GetLength();
                    if ((code & 0xF) == 1 || (code & 0xF) == 2) {
                        ++letterCount;
                        ++wordCount;
                    }
                }
            }
            numbering.After(data, level, entry->GetLength() > 0);
        }
    }

    if (whole) {
        CountUnits(all.GetString(), all.GetLength(), letterCount, wordCount);
        // NextTextSegment runs across a paragraph mark, so "ab", mark, "cd" is one segment and the
        // mark adds the second word. With a blank before the mark the segment has already ended
        // there, and adding one would count the word twice.
        for (int i = 1; i < all.GetLength(); ++i)
            if (all[i] == ZorParagraphMark && all[i - 1] != u' ' && all[i - 1] != u'\t') ++wordCount;
    } else {
        if (!document.ParagraphAt(0)) return 0;
        int start = 0;
        for (int p = 0; p < paragraph; ++p) {
            const CZorTextParagraph* before = document.ParagraphAt(p);
            if (!before) return 0;
            // The one is the paragraph mark: after paragraphs of 3 and 5 units the third starts at
            // 10.
            start += int(before->GetLength()) + 1;
        }
        const CZorTextParagraph* selected = document.ParagraphAt(paragraph);
        if (!selected) return 0;
        // Start and count are held within the fetched text, so that paragraph lengths that do not
        // match it cannot lead to reading past its end.
        const int from = std::min(start, all.GetLength());
        const int count = std::min(int(selected->GetLength()), all.GetLength() - from);
        CountUnits(all.GetString() + from, count, letterCount, wordCount);
    }
    // Either counter may be null if the caller does not need it.
    if (letters) *letters += letterCount;
    if (words) *words += wordCount;
    return 1;
}

} // namespace Stsa
