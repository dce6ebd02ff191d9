/*
 * Checks the CSS colour keyword table and its look-up, which takes narrow or UTF-16 text and
 * ignores case. The first loop goes from the table to the look-up, the second from sample texts to
 * the expected colour or to no match. Both compare row addresses, so the two kinds of text must
 * lead to the same entry and not merely to equal colours.
 */
#include "platform/base/csscolours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(CssColourKeywords, OneSortedTableFoundInAnyCase)
{
    const auto table = QelCssColourKeywords();
    ASSERT_EQ(table.size(), 148u);
    std::set<std::string_view> names;
    for (const QelCssColourKeyword& k : table) {
        names.insert(k.name);
        // Every row is found by its own name, from either kind of text.
        EXPECT_EQ(QelFindCssColourKeyword(k.name), &k) << k.name;
        const std::u16string wide(k.name.begin(), k.name.end());
        EXPECT_EQ(QelFindCssColourKeyword(wide), &k) << k.name;
        EXPECT_EQ(k.level4, k.name == "rebeccapurple") << k.name;
    }
    // A set drops duplicates, so equal sizes prove that no name occurs twice.
    EXPECT_EQ(names.size(), table.size());

    struct Case
    {
        const char* text;
        uint32_t rgb; // as the keyword is published; 1 for no keyword
    };
    // Black is 0x000000, so zero is a real answer and cannot stand for a missing keyword.
    const Case cases[] = {
        {"aliceblue", 0xF0F8FF},
        {"crimson", 0xDC143C},
        {"darkslategrey", 0x2F4F4F},
        {"darkslategray", 0x2F4F4F},
        {"LightGoldenrodYellow", 0xFAFAD2},
        {"MAROON", 0x800000},
        {"purple", 0x800080},
        {"RebeccaPurple", 0x663399},
        {"yellowgreen", 0x9ACD32},
        {"black", 0x000000},
        {"", 1},
        {"re", 1},
        {"red ", 1},
        {" red", 1},
        {"red1", 1},
        {"light-blue", 1},
        {"lightgoldenrodyellows", 1},
        {"transparent", 1},
        {"currentcolor", 1},
        {"r\u00E9d", 1}, // UTF-8
    };
    for (const Case& c : cases) {
        const std::string_view text(c.text);
        const QelCssColourKeyword* narrow = QelFindCssColourKeyword(text);
        // Widening goes byte by byte, so the two UTF-8 bytes of the accented letter become two
        // units, neither of them a letter.
        const QelCssColourKeyword* wide = QelFindCssColourKeyword(std::u16string(text.begin(), text.end()));
        EXPECT_EQ(narrow, wide) << c.text;
        if (c.rgb == 1) {
            EXPECT_EQ(narrow, nullptr) << c.text;
        } else {
            ASSERT_NE(narrow, nullptr) << c.text;
            EXPECT_EQ(narrow->rgb, c.rgb) << c.text;
        }
    }
    // A UTF-16 unit whose low byte is a letter is no letter.
    EXPECT_EQ(QelFindCssColourKeyword(std::u16string_view(u"r\u0165d")), nullptr);
    EXPECT_EQ(QelFindCssColourKeyword(std::u16string_view(u"\u0172ed")), nullptr);
}
