#include "text/model/textnumbering.h"

#include "text/model/textparadata.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr const char* kHundreds[10] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
constexpr const char* kTens[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
constexpr const char* kOnes[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};

void AppendAscii(std::u16string& out, const char* text)
{
    for (; *text; ++text)
        out.push_back(char16_t(*text));
}

CQelStringW ToString(const std::u16string& text)
{
    return CQelStringW(text.c_str());
}

std::u16string Letters(int m, char16_t first)
{
    std::u16string text;
    for (int k = std::max(m, 1); k > 0; k = (k - 1) / 26)
        text.insert(text.begin(), char16_t(first + (k - 1) % 26));
    return text;
}

} // namespace

CQelStringW FormatUpperRoman(int m)
{
    if (m >= 1 && m <= 10) return ToString(std::u16string(1, char16_t(0x2160 + m - 1)));
    std::u16string text;
    for (int i = std::min(m / 1000, 9); i > 0; --i)
        text.push_back(u'M');
    AppendAscii(text, kHundreds[(m / 100) % 10]);
    AppendAscii(text, kTens[(m / 10) % 10]);
    AppendAscii(text, kOnes[m % 10]);
    return ToString(text);
}

CQelStringW FormatUpperLetters(int m)
{
    return ToString(Letters(m, u'A'));
}

CQelStringW FormatAutoNumber(int n, WORD scheme)
{
    const int m = std::max(n, 0) + 1;
    std::u16string text;
    switch ((scheme >> 4) & 0xF) {
    case 0:
        AppendAscii(text, std::to_string(m).c_str());
        break;
    case 1:
        if (m <= 10)
            text.push_back(char16_t(0x2460 + m - 1));
        else
            AppendAscii(text, std::to_string(m).c_str());
        break;
    case 2:
        text = FormatUpperRoman(m).GetString();
        break;
    case 3:
        text = Letters(m, u'A');
        break;
    case 4:
        text = Letters(m, u'a');
        break;
    case 5: {
        static constexpr char16_t kDigits[10] = {0x25CB, 0x4E00, 0x4E8C, 0x4E09, 0x56DB,
                                                 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};
        for (const char c : std::to_string(m))
            text.push_back(kDigits[c - '0']);
        break;
    }
    default:
        break;
    }
    if (!text.empty()) {
        if ((scheme & 0xF) == 1) text.push_back(u'.');
        if ((scheme & 0xF) == 2) text.push_back(u')');
    }
    return ToString(text);
}

void UpdateAutoNumberCounter(const CZorTextParaData& data, WORD* counters, const LONG* kinds, SHORT* starts,
                             int previousLevel)
{
    if (data.GetBulletKind() != ZorBulletAutoNumber) return;
    const int level = data.GetLevel();
    const int index = AutoNumberCounterIndex(level);
    const SHORT start = data.GetNumberStart();
    if (index > AutoNumberCounterIndex(previousLevel))
        counters[index] = start > 0 ? WORD(start - 1) : 0;
    else if (start == 0) {
        if (kinds[index] != data.GetBulletKind()) counters[index] = 0;
    } else if (start != starts[index]) {
        counters[index] = start > 0 ? WORD(start - 1) : 0;
    }
    starts[index] = start;
}

void TextAutoNumbering::Restart()
{
    std::fill(std::begin(m_counters), std::end(m_counters), WORD(0));
    std::fill(std::begin(m_kinds), std::end(m_kinds), LONG(0));
    std::fill(std::begin(m_starts), std::end(m_starts), SHORT(0));
    m_previousLevel = -1;
}

WORD TextAutoNumbering::Before(const CZorTextParaData& data, int level)
{
    UpdateAutoNumberCounter(data, m_counters, m_kinds, m_starts,
                            m_previousLevel < 0 ? level : m_previousLevel);
    return m_counters[AutoNumberCounterIndex(level)];
}

void TextAutoNumbering::After(const CZorTextParaData& data, int level, bool hasCharacters)
{
    const int index = AutoNumberCounterIndex(level);
    const LONG kind = data.GetBulletKind();
    m_kinds[index] = kind;
    if (kind != ZorBulletAutoNumber)
        m_counters[index] = 0;
    else if (hasCharacters)
        m_counters[index] = m_counters[index] == 32766 ? 0 : WORD(m_counters[index] + 1);
    m_previousLevel = level;
}
