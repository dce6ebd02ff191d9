/*
 * Checks a bounded cache of font answers and the generation number that ages them. The first two
 * tests fill small caches of their own through CachedFontAnswer and Put, and look inside with
 * Find. The last goes through the font information calls and watches the substitution count
 * instead.
 */
#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/fontinfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qel::Gdiplus::Detail::CachedFontAnswer;
using Qel::Gdiplus::Detail::FontAnswerCache;

TEST(FontAnswerCache, KeepsTheMostRecentlyUsedAnswersUpToItsBound)
{
    FontAnswerCache<std::string> cache(2);
    int asked = 0;
    auto answer = [&](const std::string& key) {
        return CachedFontAnswer(cache, key, [&] {
            // Runs on a miss alone, so the count stays at 2 after a, b and a again.
            ++asked;
            return key + "!";
        });
    };
    EXPECT_EQ(answer("a"), "a!");
    EXPECT_EQ(answer("b"), "b!");
    EXPECT_EQ(answer("a"), "a!"); // kept: a is now the most recent
    EXPECT_EQ(asked, 2);
    answer("c"); // drops b, the least recently used
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_TRUE(cache.Find("a").has_value());
    EXPECT_FALSE(cache.Find("b").has_value());
    EXPECT_TRUE(cache.Find("c").has_value());
}

TEST(FontAnswerCache, ForgetsAnswersOfAnEarlierFontSet)
{
    FontAnswerCache<std::string> cache(8);
    CachedFontAnswer(cache, "k", [] { return std::string("old"); });
    Qel::Gdiplus::Detail::FontSetChanged();
    EXPECT_FALSE(cache.Find("k").has_value());
    // An answer worked out while the font set changed is given but not kept.
    const uint64_t before = Qel::Gdiplus::Detail::FontSetGeneration();
    // The last argument is the generation the answer was worked out under: one behind the current
    // is turned away, the current one is kept.
    cache.Put("k", "stale", before - 1);
    EXPECT_FALSE(cache.Find("k").has_value());
    cache.Put("k", "fresh", before);
    EXPECT_EQ(cache.Find("k").value_or(""), "fresh");
}

TEST(FontAnswerCache, AFaceIsSubstitutedOnceHoweverOftenItIsAsked)
{
    ASSERT_TRUE(QelDRInitFontInformationSimple());
    WCHAR name[QEL_DR_FACE_BUFFER];
    (void)QelDRGetFontNameSimple(QEL_DR_ANY_SLOT, u"Font Cache Test Missing Face", name);
    // Read after the first request, which may itself substitute; the loop's 100 calls must then
    // add nothing.
    const uint64_t after = Qel::Gdiplus::FontSubstitutionCount();
    for (int i = 0; i < 50; ++i) {
        (void)QelDRGetFontNameSimple(QEL_DR_ANY_SLOT, u"Font Cache Test Missing Face", name);
        (void)QelDRFontExistSimple(QEL_DR_ANY_SLOT, u"Font Cache Test Missing Face");
    }
    EXPECT_EQ(Qel::Gdiplus::FontSubstitutionCount(), after);
}

} // namespace
