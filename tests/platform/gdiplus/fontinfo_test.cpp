/*
 * Checks the font information calls against the installed fonts: whether a face exists, what
 * stands in for a missing one, what a class list holds and which face has a character's glyph.
 * Names come back in a buffer of the caller's. Only the first test initializes the font
 * information and destroys it again, so the others need the calls to answer without that.
 */
#include "platform/gdiplus/fontinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fonts the project installs: DejaVu and Nanum; the program's font rules
// map the built-in theme's face to NanumGothic.

TEST(FontInfo, ExistenceIsAnInstalledFamily)
{
    ASSERT_TRUE(QelDRInitFontInformationSimple());
    EXPECT_TRUE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, u"DejaVu Sans"));
    EXPECT_TRUE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, u"dejavu sans"));
    EXPECT_TRUE(QelDRFontExistSimple(QEL_DR_EAST_ASIAN, u"NanumGothic"));
    EXPECT_FALSE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, u"QEL_GO_B_HINT_GS")); // only mapped by a rule
    EXPECT_FALSE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, u"No Such Face"));
    EXPECT_FALSE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, u""));
    EXPECT_FALSE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, nullptr));
    QelDRDestroyFontInformationSimple();
}

TEST(FontInfo, SubstitutesComeFromTheRulesNotFromGenericFallbacks)
{
    WCHAR name[QEL_DR_FACE_BUFFER];
    ASSERT_TRUE(QelDRGetFontNameSimple(QEL_DR_EAST_ASIAN, u"QEL_GO_B_HINT_GS", name));
    EXPECT_EQ(std::u16string(name), u"NanumGothic");
    EXPECT_FALSE(QelDRGetFontNameSimple(QEL_DR_ANY_SLOT, u"No Such Face", name));
    // The buffer still held NanumGothic from the call above, so this shows that a failed lookup
    // clears it.
    EXPECT_EQ(name[0], 0);
}

TEST(FontInfo, ClassListsWalkInstalledFacesOnce)
{
    WCHAR name[QEL_DR_FACE_BUFFER];
    // position carries the walk from call to call. state starts at -1, which no count can be, so
    // even an empty list must write it.
    int position = 0, state = -1;
    std::vector<std::u16string> faces;
    while (QelDRGetClassFontNameSimple(QEL_DR_EAST_ASIAN, u"NanumGothic", name, &position, &state)) {
        faces.emplace_back(name);
        EXPECT_TRUE(QelDRFontExistSimple(QEL_DR_EAST_ASIAN, name));
        // Ends the test if the walk never does.
        ASSERT_LT(faces.size(), 1000u);
    }
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(state, int(faces.size()));
    for (const std::u16string& face : faces) {
        EXPECT_NE(face, u"NanumGothic");
        EXPECT_NE(face, u"DejaVu Sans"); // East Asian lists hold CJK faces only
    }
    position = 0;
    bool dejavu = false;
    while (QelDRGetClassFontNameSimple(QEL_DR_ANY_SLOT, u"DejaVu Serif", name, &position, &state))
        dejavu = dejavu || std::u16string(name) == u"DejaVu Sans";
    EXPECT_TRUE(dejavu);
}

TEST(FontInfo, FaceForACharacterHasItsGlyph)
{
    WCHAR name[QEL_DR_FACE_BUFFER];
    ASSERT_TRUE(QelDRGetUnicodeFontNameSimple(name, 0xAC00));
    EXPECT_TRUE(QelDRFontExistSimple(QEL_DR_EAST_ASIAN, name));
    // Fails only when both searches give npos, so a name with either Nanum or CJK in it passes.
    EXPECT_NE(std::u16string(name).find(u"Nanum") == std::u16string::npos &&
                  std::u16string(name).find(u"CJK") == std::u16string::npos,
              true);
    ASSERT_TRUE(QelDRGetUnicodeFontNameSimple(name, u'A'));
    EXPECT_FALSE(QelDRGetUnicodeFontNameSimple(name, 0xFFFF)); // a noncharacter has no glyph anywhere
}

} // namespace
