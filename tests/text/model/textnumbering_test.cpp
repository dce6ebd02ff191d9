/*
 * Checks the text that FormatAutoNumber gives for list numbers counted from 0, in digits, circled
 * digits, Roman numerals, letters and Chinese digits, with or without a delimiter.
 */
#include "text/model/textbullets.h"

#include "text/model/textparadata.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string NumberingText(const CQelStringW& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

TEST(TextNumbering, NumbersInEveryScheme)
{
    // Letters run from Z (n 25) to AA (26), and n 702, the 703rd item, needs three of them.
    // Circled ten exists here, but eleven comes as plain digits.
    struct Case
    {
        int n; // counts from 0
        WORD scheme;
        std::u16string text;
    } cases[] = {
        {0, 0x0001, u"1."},           {4, 0x0002, u"5)"},     {0, 0x0003, u"1"},
        {9, 0x0010, u"\u2469"},                               // circled ten
        {10, 0x0010, u"11"},          {8, 0x0020, u"\u2168"}, // Roman nine as one character
        {13, 0x0020, u"XIV"},         {89, 0x0020, u"XC"},    {399, 0x0020, u"CD"},
        {1998, 0x0021, u"MCMXCIX."},  {25, 0x0030, u"Z"},     {26, 0x0030, u"AA"},
        {27, 0x0030, u"AB"},          {51, 0x0030, u"AZ"},    {702, 0x0042, u"aaa)"},
        {9, 0x0050, u"\u4E00\u25CB"}, {0, 0x0061, u""}, // no such format: no text and no delimiter
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberingText(FormatAutoNumber(c.n, c.scheme)), c.text) << c.n << " " << c.scheme;
}

} // namespace
