/*
 * Turns paragraph numbers into text and chooses the face for symbol bullets.
 * UpdateAutoNumberCounter prepares a level's counter, which holds the number less one;
 * FormatAutoNumber adds the one back and dispatches on the scheme to the private helpers. The
 * counter is not advanced here, so that step belongs to the caller.
 */
#include "text/model/textbullets.h"

#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textparadata.h"

#include <string>

namespace {

std::u16string Decimal(int number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Letters(int number, char16_t first)
{
    if (number < 1) return Decimal(number);
    // Bijective base 26: A ... Z, AA ... AZ, BA ...
    std::u16string text;
    // Taking 1 off before each division makes Z the digit 26 instead of a zero. For 28, 27 % 26 =
    // 1 gives B, then k = 27 / 26 = 1 gives A in front: "AB".
    for (int k = number; k > 0; k = (k - 1) / 26)
        text.insert(text.begin(), char16_t(first + (k - 1) % 26));
    return text;
}

std::u16string Roman(int m)
{
    if (m < 1) return Decimal(m);
    if (m <= 10) return std::u16string(1, char16_t(0x2160 + m - 1));
    static const char16_t* const kHundreds[] = {u"",  u"C",  u"CC",  u"CCC",  u"CD",
                                                u"D", u"DC", u"DCC", u"DCCC", u"CM"};
    static const char16_t* const kTens[] = {u"",  u"X",  u"XX",  u"XXX",  u"XL",
                                            u"L", u"LX", u"LXX", u"LXXX", u"XC"};
    static const char16_t* const kOnes[] = {u"",  u"I",  u"II",  u"III",  u"IV",
                                            u"V", u"VI", u"VII", u"VIII", u"IX"};
    // Thousands are capped at nine M, so from 10000 on the text no longer shows the full number.
    // 1994 becomes M, CM, XC, IV.
    std::u16string text(size_t(std::min(m / 1000, 9)), u'M');
    text += kHundreds[(m / 100) % 10];
    text += kTens[(m / 10) % 10];
    text += kOnes[m % 10];
    return text;
}

} // namespace

CQelStringW FormatUpperRoman(int number)
{
    return CQelStringW(Roman(number).c_str());
}

CQelStringW FormatUpperLetters(int number)
{
    return CQelStringW(Letters(number, u'A').c_str());
}

CQelStringW FormatLowerLetters(int number)
{
    return CQelStringW(Letters(number, u'a').c_str());
}

CQelStringW FormatAutoNumber(int n, WORD scheme)
{
    const int m = n + 1;
    std::u16string text;
    // Scheme 0x31 with n = 27 gives m = 28, format 3 and delimiter 1: "AB.".
    switch ((scheme >> 4) & 0xF) {
    case 0:
        text = Decimal(m);
        break;
    case 1:
        // Only 1 to 10 have a circled form here; 11 is written as plain decimal.
        text = m >= 1 && m <= 10 ? std::u16string(1, char16_t(0x2460 + m - 1)) : Decimal(m);
        break;
    case 2:
        text = Roman(m);
        break;
    case 3:
        text = Letters(m, u'A');
        break;
    case 4:
        text = Letters(m, u'a');
        break;
    case 5: {
        static const char16_t kDigits[] = {0x25CB, 0x4E00, 0x4E8C, 0x4E09, 0x56DB,
                                           0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};
        // Replaces digit by digit without place words, so 10 becomes U+4E00 U+25CB. A minus sign
        // is kept as it is.
        for (char16_t c : Decimal(m))
            text += c >= u'0' && c <= u'9' ? kDigits[c - u'0'] : c;
        break;
    }
    default:
        break;
    }
    // An unknown format leaves the text empty, and a lone delimiter must not be shown for it.
    if (!text.empty()) {
        if ((scheme & 0xF) == 1) text += u'.';
        if ((scheme & 0xF) == 2) text += u')';
    }
    return CQelStringW(text.c_str());
}

void UpdateAutoNumberCounter(const CZorTextParaData& para, int* counters, const int* kinds, int* starts,
                             int previousLevel)
{
    if (!counters || !kinds || !starts || para.GetBulletKind() != ZorBulletAutoNumber) return;
    const int ownLevel = para.GetLevel();
    const int level = AutoNumberCounterIndex(ownLevel);
    const int start = para.GetNumberStart();
    // A start of 5 stores 4, which FormatAutoNumber shows as 5. A start of 0 means none was given,
    // and numbering begins at 1.
    if (ownLevel > previousLevel)
        counters[level] = start != 0 ? start - 1 : 0;
    else if (start == 0) {
        // The guard above has settled that this paragraph is auto-numbered, so this restarts the
        // count when the level last held another kind of bullet.
        if (para.GetBulletKind() != kinds[level]) counters[level] = 0;
    } else if (start != starts[level])
        counters[level] = start - 1;
    // Recorded on each path, as the next paragraph of this level restarts only if its start value
    // differs from this one.
    starts[level] = start;
}

bool IsWingdingsBulletChar(WCHAR& ch)
{
    switch (ch) {
    case 0x6C:
    case 0x75:
    case 0x76:
    case 0xA7:
    case 0xD8:
    case 0xFC:
        // 0x6C becomes 0xF06C, which no case matches, so a second call with the rewritten
        // character returns false.
        ch = WCHAR(ch | 0xF000);
        return true;
    default:
        return false;
    }
}

WORD SymbolBulletFaceIndex(WCHAR& ch, const FaceTableKey& key)
{
    TextBulletManagerObject();
    // The test also rewrites ch for the caller. Pass the original character: one already moved to
    // the symbol area would get "Arial".
    const CQelStringW face(IsWingdingsBulletChar(ch) ? u"Wingdings" : u"Arial");
    return WORD(InternFaceName(face, TextFontManagerObject()->GetFaceNameTable(), key));
}
