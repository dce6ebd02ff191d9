#include "text/fonts/facechoice.h"

#include "platform/gdiplus/fontcache.h"

#include "shape/style/fontscheme.h"
#include "shape/style/theme.h"
#include "tests/text/textenv.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

FaceTableKey Key(DWORD first)
{
    FaceTableKey key;
    key.values[0] = first;
    return key;
}

CQelStringW W(const WCHAR* text)
{
    return CQelStringW(text);
}

// A theme whose font scheme has the given faces (minor collection; the
// major one is the default).
std::unique_ptr<Qel::Shape::Theme> ThemeWith(const WCHAR* latin, const WCHAR* eastAsian, const WCHAR* complex,
                                             const WCHAR* hang)
{
    using namespace Qel::Shape;
    auto minor =
        FontCollection::Create(ThemeFont::Create(W(latin), 1, 0), ThemeFont::Create(W(eastAsian), 1, 0),
                               ThemeFont::Create(W(complex), 1, 0));
    if (hang)
        minor->AddScriptFont(
            Qel::Memory::SharePtr<ScriptFont>::Adopt(ScriptFont::Create(W(u"Hang"), W(hang))));
    auto theme = Theme::CreateDefault(false);
    theme->SetFontScheme(FontScheme::Create(CreateDefaultFontCollection(), std::move(minor)));
    return theme;
}

TEST(FaceChoice, InterningFaceNames)
{
    FaceNameTable table;
    EXPECT_EQ(InternFaceName(W(u"+mj-ea"), table, Key(1)), 0); // a key without a list gets one
    EXPECT_EQ(InternFaceName(W(u"+mj-ea"), table, Key(1)), 0);
    EXPECT_EQ(InternFaceName(W(u""), table, Key(1)), -1);
    FaceMap faces;
    ASSERT_TRUE(table.GetEntry(0, faces, Key(1)));
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_TRUE(faces[FontSlotEastAsian].IsEqual(u"+mj-ea"));

    // An installed face is registered with every charset: all four slots.
    const int index = InternFaceName(W(u"DejaVu Sans"), table, Key(1));
    ASSERT_TRUE(table.GetEntry(index, faces, Key(1)));
    EXPECT_EQ(faces.size(), 4u);

    // A face this machine does not have keeps the slot the file gave it
    // (it is written back on saving); alone it is taken as a Latin face.
    const int missing = InternFaceNames(W(u""), W(u""), W(u"No Such Face 9"), W(u""), table, Key(1));
    ASSERT_TRUE(table.GetEntry(missing, faces, Key(1)));
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_TRUE(faces[FontSlotEastAsian].IsEqual(u"No Such Face 9"));
    ASSERT_TRUE(table.GetEntry(InternFaceName(W(u"No Such Face 9"), table, Key(1)), faces, Key(1)));
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_TRUE(faces[FontSlotLatin].IsEqual(u"No Such Face 9"));
    EXPECT_EQ(InternFaceNames(W(u""), W(u""), W(u""), W(u""), table, Key(1)), -1);
    const int refs = InternFaceNames(W(u""), W(u"+mn-lt"), W(u"+mn-ea"), W(u"+mn-cs"), table, Key(1));
    ASSERT_TRUE(table.GetEntry(refs, faces, Key(1)));
    EXPECT_EQ(faces.size(), 3u);
}

TEST(FaceChoice, RunFacesComeFromTheOwnSetThenTheStyleSet)
{
    FaceNameTable table;
    const int own = table.AddEntry({{FontSlotComplex, W(u"DejaVu Serif")}}, Key(2));
    const int style = table.AddEntry({{FontSlotEastAsian, W(u"NanumGothic")}}, Key(2));
    CQelStringW out;
    // No Latin face anywhere: the style's East-Asian face stands in.
    ASSERT_TRUE(
        ResolveRunFace(table, own, style, own, FontSlotLatin, u'A', W(u"en-US"), W(u"ko-KR"), Key(2), out));
    EXPECT_TRUE(out.IsEqual(u"NanumGothic"));
    EXPECT_EQ(table.EntryAt(own, Key(2))->mergedFaces.size(), 2u);
    EXPECT_FALSE(ResolveRunFace(table, 9, style, own, FontSlotLatin, u'A', W(u"en-US"), W(u""), Key(2), out));
}

TEST(FaceChoice, CharactersGetACoveringFace)
{
    FaceNameTable table;
    const int latinOnly =
        table.AddEntry({{FontSlotLatin, W(u"DejaVu Sans")}, {FontSlotEastAsian, W(u"DejaVu Sans")}}, Key(3));
    CZorTextFontManager& manager = *TextFontManagerObject();
    CQelStringW name;
    const int forA =
        FontIndexForChar(table, latinOnly, latinOnly, latinOnly, u'A', W(u"en-US"), W(u""), Key(3));
    manager.GetFaceName(forA, name);
    EXPECT_TRUE(name.IsEqual(u"DejaVu Sans"));
    // DejaVu has no Hangul: a face that has it is chosen.
    const int forGa =
        FontIndexForChar(table, latinOnly, latinOnly, latinOnly, 0xAC00, W(u"ko-KR"), W(u""), Key(3));
    EXPECT_TRUE(FaceCoversChar(forGa, 0xAC00));
    CQelStringW out;
    EXPECT_TRUE(
        RunNeedsFallback(table, latinOnly, latinOnly, latinOnly, 0xAC00, W(u"ko-KR"), W(u""), Key(3), out));
    EXPECT_FALSE(
        RunNeedsFallback(table, latinOnly, latinOnly, latinOnly, u'b', W(u"ko-KR"), W(u""), Key(3), out));
    EXPECT_TRUE(out.IsEqual(u"DejaVu Sans"));
    // A run without a face set draws with the default face.
    const int none = FontIndexForChar(table, 50, 50, 50, 0xAC00, W(u"ko-KR"), W(u""), Key(3));
    EXPECT_TRUE(FaceCoversChar(none, 0xAC00));

    CQelStringW face(u"DejaVu Sans");
    ReplaceFaceForChar(0xAC00, face);
    EXPECT_FALSE(face.IsEqual(u"DejaVu Sans"));
}

// A run that names no face set draws in the default face whatever texts
// interned before it under the same key (texts of other documents share the
// key of texts without a master): the key's first set is not its.
TEST(FaceChoice, ARunWithoutFacesTakesNoOtherTextsFaces)
{
    FaceNameTable table;
    CZorTextFont plain;
    plain.SetSize(12);
    CQelStringW before;
    RunFaceNameForChar(before, plain, table, u'A', Key(4));
    ASSERT_FALSE(before.IsEmpty());
    EXPECT_FALSE(before.IsEqual(u"DejaVu Serif"));

    // Another text's run names a serif face: the key's first set.
    ASSERT_EQ(InternFaceName(W(u"DejaVu Serif"), table, Key(4)), 0);
    CQelStringW after;
    RunFaceNameForChar(after, plain, table, u'A', Key(4));
    EXPECT_TRUE(after.IsEqual(before.GetString()));

    // A run that names that set draws in it.
    CZorTextFont serif(plain);
    serif.SetFaceIndex(0);
    CQelStringW named;
    RunFaceNameForChar(named, serif, table, u'A', Key(4));
    EXPECT_TRUE(named.IsEqual(u"DejaVu Serif"));
}

TEST(FaceChoice, ThemeReferencesResolveThroughTheMastersScheme)
{
    FaceNameTable table;
    const auto theme = ThemeWith(u"DejaVu Serif", u"NanumMyeongjo", u"", u"NanumGothic");
    ASSERT_EQ(table.ThemeSchemes().SetScheme(theme.get(), Key(4)), 1);
    const int refs = InternFaceNames(W(u""), W(u"+mn-lt"), W(u"+mn-ea"), W(u"+mn-cs"), table, Key(4));
    CQelStringW out;
    ASSERT_TRUE(
        ResolveRunFace(table, refs, refs, refs, FontSlotLatin, u'A', W(u"en-US"), W(u""), Key(4), out));
    EXPECT_TRUE(out.IsEqual(u"DejaVu Serif"));
    // A Korean character in a Korean run: the scheme's Hangul script font.
    ASSERT_TRUE(
        ResolveRunFace(table, refs, refs, refs, FontSlotEastAsian, 0xAC00, W(u"ko-KR"), W(u""), Key(4), out));
    EXPECT_TRUE(out.IsEqual(u"NanumGothic"));
    // An English run with a Korean alternate language looks for the Korean script font too.
    ASSERT_TRUE(ResolveRunFace(table, refs, refs, refs, FontSlotEastAsian, 0xAC00, W(u"en-US"), W(u"ko-KR"),
                               Key(4), out));
    EXPECT_TRUE(out.IsEqual(u"NanumGothic"));
    ASSERT_TRUE(
        ResolveRunFace(table, refs, refs, refs, FontSlotEastAsian, 0x4E00, W(u"ja-JP"), W(u""), Key(4), out));
    EXPECT_TRUE(out.IsEqual(u"NanumMyeongjo"));
    // The empty complex-script face leaves the reference as it is; a key
    // without a scheme does too.
    ASSERT_TRUE(
        ResolveRunFace(table, refs, refs, refs, FontSlotComplex, 0x05D0, W(u"he-IL"), W(u""), Key(4), out));
    EXPECT_TRUE(out.IsEqual(u"DejaVu Serif")); // the empty entry moves on to the Latin face
    CQelStringW name(u"+mn-lt");
    EXPECT_FALSE(ResolveThemeFontRefInPlace(W(u""), name, table, W(u"en-US"), u'A', Key(5)));
    EXPECT_TRUE(name.IsEqual(u"+mn-lt"));
    name = u"+mn-sym";
    EXPECT_FALSE(ResolveThemeFontRefInPlace(W(u""), name, table, W(u"en-US"), 0xF041, Key(4)));
    {
        // On a Korean system the installed face is named as it names itself
        // in Korean; a face the scheme names that is not installed keeps the
        // scheme's spelling.
        ScopedTextLocale korean("ko_KR.UTF-8", 0x0412);
        ASSERT_TRUE(ResolveRunFace(table, refs, refs, refs, FontSlotEastAsian, 0xAC00, W(u"ko-KR"), W(u""),
                                   Key(4), out));
        EXPECT_TRUE(out.IsEqual(u"\uB098\uB214\uACE0\uB515")); // "NanumGothic" in Hangul
        ASSERT_TRUE(
            ResolveRunFace(table, refs, refs, refs, FontSlotLatin, u'A', W(u"ko-KR"), W(u""), Key(4), out));
        EXPECT_TRUE(out.IsEqual(u"DejaVu Serif"));
    }
}

// What face choice answered for a run's characters is kept between texts;
// it must follow whatever it was worked out from: the master's scheme, a set
// changed in place (as undoing a face change does), the table itself.
TEST(FaceChoice, KeptRunAnswersFollowWhatTheyCameFrom)
{
    auto table = std::make_unique<FaceNameTable>();
    const int own = table->AddEntry({{FontSlotLatin, W(u"+mn-lt")}}, Key(6));
    ASSERT_EQ(table->ThemeSchemes().SetScheme(ThemeWith(u"DejaVu Serif", u"", u"", nullptr).get(), Key(6)),
              1);
    CZorTextFont font;
    font.SetSize(12);
    font.SetFaceIndex(own);
    const auto answers = [&](const WCHAR* face) {
        CQelStringW name, drawn;
        RunFaceNameForChar(name, font, *table, u'A', Key(6));
        const int index = RunFaceIndexForChar(font, *table, u'A', Key(6));
        CQelStringW indexed;
        TextFontManagerObject()->GetFaceName(index, indexed);
        const bool fallback = RunNeedsFallback(font, *table, u'A', Key(6), drawn);
        return name.IsEqual(face) && indexed.IsEqual(face) && !fallback && drawn.IsEqual(face);
    };
    EXPECT_TRUE(answers(u"DejaVu Serif"));
    EXPECT_TRUE(answers(u"DejaVu Serif")); // asked again

    ASSERT_EQ(table->ThemeSchemes().SetScheme(ThemeWith(u"DejaVu Sans", u"", u"", nullptr).get(), Key(6)), 1);
    EXPECT_TRUE(answers(u"DejaVu Sans"));

    table->EntryAt(own, Key(6))->faces[FontSlotLatin] = W(u"DejaVu Serif");
    EXPECT_TRUE(answers(u"DejaVu Serif"));
    table->ForEachFaceSet([](const FaceTableKey&, FaceSet& set) { set.faces[FontSlotLatin] = W(u"+mn-lt"); });
    EXPECT_TRUE(answers(u"DejaVu Sans"));

    // Another table holding other faces under the same key and index.
    table = std::make_unique<FaceNameTable>();
    ASSERT_EQ(table->AddEntry({{FontSlotLatin, W(u"DejaVu Serif")}}, Key(6)), own);
    EXPECT_TRUE(answers(u"DejaVu Serif"));
}

// A run prepared once and asked for many characters (as a painter does) gets
// the answers a fresh choice gives whatever changed since it was prepared:
// the master's scheme, the table, the font set, the user's language; runs
// asked for in turn, or differing only in their language, never take each
// other's answers.
TEST(FaceChoice, APreparedRunGetsFreshAnswersAfterAChange)
{
    auto table = std::make_unique<FaceNameTable>();
    const int refs =
        table->AddEntry({{FontSlotLatin, W(u"+mn-lt")}, {FontSlotEastAsian, W(u"+mn-ea")}}, Key(7));
    const int serif = table->AddEntry({{FontSlotLatin, W(u"DejaVu Serif")}}, Key(7));
    ASSERT_EQ(table->ThemeSchemes().SetScheme(
                  ThemeWith(u"DejaVu Serif", u"NanumMyeongjo", u"", u"NanumGothic").get(), Key(7)),
              1);
    const auto fontOf = [](int set, const WCHAR* language) {
        CZorTextFont font;
        font.SetSize(12);
        if (set >= 0) font.SetFaceIndex(set);
        if (language) font.SetLanguage(W(language));
        return font;
    };
    const std::vector<FaceChoiceRun> runs{
        FaceChoiceRun(fontOf(refs, u"en-US"), Key(7)), FaceChoiceRun(fontOf(refs, u"ko-KR"), Key(7)),
        FaceChoiceRun(fontOf(serif, u"en-US"), Key(7)), FaceChoiceRun(fontOf(-1, nullptr), Key(7))};
    const std::vector<WCHAR> characters{u'A', 0xAC00, u'b', 0x4E00};
    // Every run's answers for every character, the runs taken in turn for
    // each character, against the choice worked out afresh.
    const auto same = [&](const char* when) {
        for (const WCHAR ch : characters)
            for (size_t r = 0; r < runs.size(); ++r) {
                const FaceChoiceRun& run = runs[r];
                SCOPED_TRACE(testing::Message() << when << ", run " << r << ", character " << int(ch));
                const int fresh = FontIndexForChar(*table, run.own, run.style, run.merge, ch, run.language,
                                                   run.altLanguage, run.key);
                CQelStringW freshName, name, freshDrawn, drawn;
                TextFontManagerObject()->GetFaceName(fresh, freshName);
                const bool freshFallback =
                    RunNeedsFallback(*table, run.own, run.style, run.merge, ch, run.language, run.altLanguage,
                                     run.key, freshDrawn);
                RunFaceNameForChar(name, run, *table, ch);
                EXPECT_TRUE(name.IsEqual(freshName.GetString()));
                EXPECT_EQ(RunFaceIndexForChar(run, *table, ch), fresh);
                EXPECT_EQ(RunNeedsFallback(run, *table, ch, drawn), freshFallback);
                if (!freshFallback) {
                    EXPECT_TRUE(drawn.IsEqual(freshDrawn.GetString()));
                }
            }
    };
    same("first");
    same("asked again");
    CQelStringW before;
    RunFaceNameForChar(before, runs[0], *table, u'A');
    EXPECT_TRUE(before.IsEqual(u"DejaVu Serif"));

    ASSERT_EQ(table->ThemeSchemes().SetScheme(ThemeWith(u"DejaVu Sans", u"", u"", nullptr).get(), Key(7)), 1);
    same("another scheme");
    CQelStringW after;
    RunFaceNameForChar(after, runs[0], *table, u'A');
    EXPECT_TRUE(after.IsEqual(u"DejaVu Sans"));

    Qel::Gdiplus::Detail::FontSetChanged();
    same("another font set");
    {
        ScopedTextLocale korean("ko_KR.UTF-8", 0x0412);
        same("a Korean user");
    }
    same("the user's language back");

    // Another table at the key: its own sets under the same indexes.
    table = std::make_unique<FaceNameTable>();
    ASSERT_EQ(table->AddEntry({{FontSlotLatin, W(u"DejaVu Sans Mono")}}, Key(7)), refs);
    same("another table");
}

TEST(FaceChoice, EqualSchemesAreShared)
{
    ThemeFontSchemeCache cache;
    const auto a = ThemeWith(u"DejaVu Serif", u"NanumGothic", u"", nullptr);
    const auto b = ThemeWith(u"DejaVu Serif", u"NanumGothic", u"", nullptr);
    const auto c = ThemeWith(u"DejaVu Sans", u"NanumGothic", u"", nullptr);
    EXPECT_EQ(cache.Remove(Key(1)), 0);
    cache.SetScheme(a.get(), Key(1));
    cache.SetScheme(b.get(), Key(2));
    EXPECT_EQ(cache.Find(Key(1)), cache.Find(Key(2)));
    EXPECT_EQ(cache.ShareCount(Key(1)), 2);
    cache.SetScheme(c.get(), Key(2)); // re-registering replaces the key's entry
    EXPECT_NE(cache.Find(Key(1)), cache.Find(Key(2)));
    EXPECT_EQ(cache.Remove(Key(2)), 1);
    EXPECT_NE(cache.Find(Key(1)), nullptr);
    FaceTableKey found;
    ASSERT_EQ(cache.FindKey(b.get(), found), 1);
    EXPECT_TRUE(found == Key(1));
    EXPECT_EQ(ThemeFontKind(u"+mj-sym"), 1);
    EXPECT_EQ(ThemeFontKind(u"+mn-sys"), 2);
    EXPECT_EQ(ThemeFontKind(u"Arial"), 0);
}

TEST(FaceChoice, PercentRounding)
{
    EXPECT_EQ(MulPercent(7, 50), 4);
    EXPECT_EQ(MulPercent(-7, 50), -4);
    EXPECT_EQ(MulPercent(0, 50), 0);
    POINT p{10, -3};
    ScalePointPercent(150, p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, -5);
}

} // namespace
