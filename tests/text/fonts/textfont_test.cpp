/*
 * Checks that a character font stores only the settings it was given, and that every other reading
 * comes from a default or an inherited font. The tests cover single settings first, then filling a
 * font from a base, collecting several fonts into one info record and applying such a record back.
 * Face names take a detour: a font holds an index, and the names behind it are read from a
 * FaceNameTable under a key. The last tests check that copies stay independent and that a font
 * survives saving and loading. Most tests begin with a locale guard, because a new font takes its
 * languages from the locale.
 */
#include "text/fonts/textfont.h"

#include "tests/text/textenv.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/scriptclass.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace ZorFontKey;

// Each locale guard has a block or loop turn of its own, so it is destroyed before the next one is
// made and no two are in force together.
TEST(TextFont, NewFontLanguagesFollowTheLocale)
{
    {
        const auto locale = UsEnglish();
        const CZorTextFont font;
        EXPECT_TRUE(font.Has(Language));
        // Has tells whether a key is stored at all. Under the US locale the alternate language is
        // left out altogether, not stored as an empty or repeated en-US.
        EXPECT_FALSE(font.Has(AltLanguage));
        EXPECT_TRUE(font.GetLanguage().IsEqual(u"en-US"));
    }
    {
        const ScopedTextLocale locale("ko_KR.UTF-8", 0x0412);
        const CZorTextFont font;
        EXPECT_TRUE(font.GetLanguage().IsEqual(u"ko-KR"));
        ASSERT_TRUE(font.Has(AltLanguage));
        EXPECT_TRUE(font.GetAltLanguage().IsEqual(u"en-US"));
    }
    // The font reads the locale once for both languages: the input language
    // (the set one, else the locale's) and the alternate one come out as the
    // engine's own answers give them, whether the input language is set,
    // follows the locale or differs from it.
    struct Case
    {
        const char* locale;
        LANGID input; // 0: follows the locale
        const char16_t* language;
        const char16_t* alternate; // null: none stored
    };
    // The alternate language depends on more than the input language. Korean input under the US
    // locale stores none, while Japanese input under the Korean locale still gives en-US. English
    // input under the Japanese locale turns it round and gives ja-JP.
    const Case cases[] = {
        {"en_US.UTF-8", 0, u"en-US", nullptr},       {"ko_KR.UTF-8", 0, u"ko-KR", u"en-US"},
        {"ko_KR.UTF-8", 0x0411, u"ja-JP", u"en-US"}, {"en_US.UTF-8", 0x0412, u"ko-KR", nullptr},
        {"ja_JP.UTF-8", 0x0409, u"en-US", u"ja-JP"}, {"de_AT", 0, u"de-AT", u"en-US"},
    };
    for (const Case& c : cases) {
        // The guard must be declared before the font: it is then in force while the font is
        // constructed, and still in force when the checks below ask the engine for its current
        // languages.
        const ScopedTextLocale locale(c.locale, c.input);
        const CZorTextFont font;
        EXPECT_TRUE(font.GetLanguage().IsEqual(c.language)) << c.locale << " " << c.input;
        // The expected text is compared twice, with the table and with the engine's own answer, so
        // that a change to just one of them shows up.
        EXPECT_TRUE(font.GetLanguage().IsEqual(CurrentInputLanguage().GetString())) << c.locale;
        // This stops the test on a mismatch, since the alternate language read below means
        // something only when the key is stored.
        ASSERT_EQ(font.Has(AltLanguage), c.alternate != nullptr) << c.locale << " " << c.input;
        if (c.alternate) {
            EXPECT_TRUE(font.GetAltLanguage().IsEqual(c.alternate)) << c.locale << " " << c.input;
            EXPECT_TRUE(font.GetAltLanguage().IsEqual(DefaultAltLanguage().GetString())) << c.locale;
        }
    }
}

TEST(TextFont, GettersGiveDefaultsAndLimits)
{
    const auto locale = UsEnglish();
    CZorTextFont font;
    // No size has been set, so this is the default, 18 points.
    EXPECT_EQ(font.GetSize(), 18.0f);
    font.SetSize(0.5f);
    // Sizes below one point read back as 1, so 0.5 does too.
    EXPECT_EQ(font.GetSize(), 1.0f);
    font.SetCharSpacing(6000);
    // Spacing reads back within -99 to 5555: 6000 comes back as 5555, and -150 below as -99.
    EXPECT_EQ(font.GetCharSpacing(), 5555);
    font.SetCharSpacing(-150);
    EXPECT_EQ(font.GetCharSpacing(), -99);
    EXPECT_EQ(font.GetOwnFaceIndex(), 0);
    font.SetFaceIndex(4);
    EXPECT_EQ(font.GetOwnFaceIndex(), 4);
    EXPECT_EQ(font.GetStyleFaceIndex(), 4);
    // Writing the key directly changes what GetOwnFaceIndex returns from 4 to 2, without going
    // through SetFaceIndex.
    font.SetInt(OwnFaceIndex, 2, PARAM_UINT16);
    EXPECT_EQ(font.GetOwnFaceIndex(), 2);
}

TEST(TextFont, SuperAndSubscriptExcludeEachOther)
{
    const auto locale = UsEnglish();
    CZorTextFont font;
    font.SetSubscript(true, -24);
    // Switching superscript on removes the subscript key instead of storing 0 there, and its
    // offset of 30 replaces the -24 set before.
    font.SetSuperscript(true, 30);
    EXPECT_FALSE(font.Has(Subscript));
    EXPECT_EQ(font.GetInt(Superscript), 1);
    EXPECT_EQ(font.GetBaselineOffset(), 30);
    EXPECT_EQ(font.GetStyleFlags(), 0x100u);
    EXPECT_EQ(font.GetInt(Regular), 0);
    // Switching off removes the key again. The offset passed with false is ignored: the baseline
    // returns to 0, not 30.
    font.SetSuperscript(false, 30);
    EXPECT_FALSE(font.Has(Superscript));
    EXPECT_EQ(font.GetBaselineOffset(), 0);
    EXPECT_EQ(font.GetInt(Regular), 1);
    font.SetBold(true);
    font.SetItalic(true);
    EXPECT_EQ(font.GetStyleFlags(), 0x3u);
    font.ClearStyleFlags();
    EXPECT_EQ(font.GetStyleFlags(), 0u);
    // Clearing leaves a stored mark behind, so a cleared font differs from one that never had
    // style flags. FillMissing hands the mark on, as the next test shows.
    EXPECT_TRUE(font.Has(Flag7003));
}

// The base sets only bold and size, the run only italic. After filling, the run also stores the
// flags neither of them set, so a filled font answers for each listed flag by itself.
TEST(TextFont, FillMissingInheritsEveryFlag)
{
    const auto locale = UsEnglish();
    CZorTextFont base;
    base.SetBold(true);
    base.SetSize(24);
    CZorTextFont run;
    run.SetItalic(true);
    run.FillMissing(&base);
    for (DWORD key : {Bold, Italic, Underline, Strikeout, Superscript, Subscript, Embossed, Flag7009, Shadow})
        EXPECT_TRUE(run.Has(key)) << std::hex << key;
    // The cleared mark is the exception: it is filled in only from a base that has it, as the
    // second half of the test checks.
    EXPECT_FALSE(run.Has(Flag7003));
    EXPECT_TRUE(run.IsBold() && run.IsItalic());
    EXPECT_EQ(run.GetSize(), 24.0f);
    // These three keys were set on neither font, yet filling stores them too.
    EXPECT_TRUE(run.Has(FaceIndex) && run.Has(BaselineOffset) && run.Has(CharSpacing));

    base.ClearStyleFlags();
    CZorTextFont other;
    other.FillMissing(&base);
    EXPECT_TRUE(other.Has(Flag7003));
    EXPECT_EQ(other.GetSize(), 24.0f);
    CZorTextFont third;
    third.FillMissing(&other);
    // A new font still reads 18 after 24 was handed down twice, so filling has not written into
    // settings that new fonts start from.
    EXPECT_EQ(CZorTextFont().GetSize(), 18.0f);
    // A null base is allowed. Nothing is compared afterwards; the call only has to return.
    other.FillMissing(nullptr);
}

TEST(TextFont, CapitalsShowCharactersAsTheirCapitals)
{
    struct Case
    {
        WCHAR in;
        LONG caps;
        WCHAR shown;
        // True only where small capitals replaced a small letter: 'a' becomes a reduced 'A', while
        // a typed 'A' keeps its full size. Full capitals never set it.
        bool reduced;
    } cases[] = {
        {u'a', ZorCapsAll, u'A', false},
        {u'a', ZorCapsSmall, u'A', true},
        {u'A', ZorCapsSmall, u'A', false},
        {u'a', ZorCapsNone, u'a', false},
        {u'\u00e9', ZorCapsAll, u'\u00c9', false},
        {u'\u0434', ZorCapsSmall, u'\u0414', true}, // Cyrillic
        {u'1', ZorCapsSmall, u'1', false},
        {u' ', ZorCapsAll, u' ', false},
        {u'\u00df', ZorCapsAll, u'\u00df', false}, // no single capital
        {u'\xD83D', ZorCapsAll, u'\xD83D', false}, // half of a pair stays
        {u'\u3042', ZorCapsSmall, u'\u3042', false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a function that leaves the output
        // unwritten fails in either case.
        bool reduced = !c.reduced;
        EXPECT_EQ(ZorCapsShownCode(c.in, c.caps, &reduced), c.shown) << int(c.in) << " " << c.caps;
        EXPECT_EQ(reduced, c.reduced) << int(c.in) << " " << c.caps;
    }
    // The setting is inherited like the other character settings, and an
    // explicit "none" stands.
    CZorTextFont style, run, plain;
    style.SetCaps(ZorCapsAll);
    run.FillMissing(&style);
    EXPECT_EQ(run.GetCaps(), ZorCapsAll);
    plain.SetCaps(ZorCapsNone);
    plain.FillMissing(&style);
    EXPECT_EQ(plain.GetCaps(), ZorCapsNone);
    EXPECT_EQ(CZorTextFont().GetCaps(), ZorCapsNone);
}

TEST(TextFont, CollectingRecordsOffOnAndMixed)
{
    const auto locale = UsEnglish();
    FaceNameTable table;
    CZorTextFontInfo info;
    info.Reset();
    CZorTextFont twelve;
    twelve.SetSize(12);
    twelve.SetBold(true);
    CZorTextFont plain;
    plain.SetSize(12);
    // Storing false is not the same as storing nothing: the explicit off is what turns the bold
    // state mixed when this font is collected after the bold ones.
    plain.SetBold(false);
    ASSERT_EQ(info.CollectFont(twelve, table), 1);
    ASSERT_EQ(info.CollectFont(twelve, table), 1);
    // Equal sizes are one size, not a mixed one.
    EXPECT_EQ(info.GetState(ZorFontAttr::Size), FontStateOn);
    EXPECT_EQ(info.size, 12.0f);
    info.CollectFont(plain, table);
    EXPECT_EQ(info.GetState(ZorFontAttr::Bold), FontStateMixed);
    CZorTextFont fourteen;
    // Has no bold setting of its own, and its size of 14.7 differs from the 12 collected so far.
    // The state becomes mixed while the recorded size stays 12.
    fourteen.SetSize(14.7f);
    info.CollectFont(fourteen, table);
    EXPECT_EQ(info.GetState(ZorFontAttr::Size), FontStateMixed);
    EXPECT_EQ(info.size, 12.0f); // the smaller one
    info.CollectFont(twelve, table);
    EXPECT_EQ(info.GetState(ZorFontAttr::Size), FontStateMixed); // mixed stays mixed
    EXPECT_EQ(info.GetState(ZorFontAttr::Bold), FontStateMixed);
}

// Runs of a selection that differ in spacing or language leave that value
// mixed whatever runs follow: a third run equal to the second must not make
// its value look like the whole selection's, or applying the record would
// write it over the first run.
TEST(TextFont, ValuesOnceMixedStayMixedWhileCollecting)
{
    const auto locale = UsEnglish();
    FaceNameTable table;
    struct Case
    {
        const char* name;
        int index;
        // Gives a run one of two values: spacing takes the number itself, while the languages only
        // tell zero from nonzero.
        std::function<void(CZorTextFont&, int)> give;
    } cases[] = {
        {"spacing", ZorFontAttr::CharSpacing, [](CZorTextFont& f, int v) { f.SetCharSpacing(v); }},
        {"language", ZorFontAttr::Language,
         [](CZorTextFont& f, int v) { f.SetLanguage(v ? u"ko-KR" : u"en-US"); }},
        {"alternate language", ZorFontAttr::AltLanguage,
         [](CZorTextFont& f, int v) { f.SetAltLanguage(v ? u"ja-JP" : u"zh-CN"); }},
    };
    for (const Case& c : cases) {
        CZorTextFontInfo info;
        info.Reset();
        // The first 5 differs from the 0 and makes the value mixed. The repeats then equal the
        // value just before them, which is where a comparison with the latest value alone would go
        // back to "on".
        for (int value : {0, 5, 5, 5}) {
            CZorTextFont run;
            c.give(run, value);
            ASSERT_EQ(info.CollectFont(run, table), 1) << c.name;
        }
        EXPECT_EQ(info.GetState(c.index), FontStateMixed) << c.name;

        // The counterpart: three equal runs must read as on, so a record that always answered
        // mixed would fail here.
        CZorTextFontInfo same;
        same.Reset();
        for (int i = 0; i < 3; ++i) {
            CZorTextFont run;
            c.give(run, 5);
            same.CollectFont(run, table);
        }
        EXPECT_EQ(same.GetState(c.index), FontStateOn) << c.name;
    }
}

TEST(TextFont, SuperAndSubscriptAreRecordedAsOneAttribute)
{
    const auto locale = UsEnglish();
    FaceNameTable table;
    CZorTextFontInfo info;
    CZorTextFont raised;
    // The key is written directly because SetSuperscript would also touch the subscript key and
    // the baseline offset. Each of the two fonts is to hold just one key.
    raised.SetInt(Superscript, 1, PARAM_LONG);
    CZorTextFont notLowered;
    notLowered.SetInt(Subscript, 0, PARAM_LONG);
    info.CollectFont(raised, table);
    EXPECT_EQ(info.GetState(ZorFontAttr::Superscript), FontStateOn);
    info.CollectFont(notLowered, table);
    // The first font says raised and the second says only "not subscript". Taken as one attribute
    // that is on followed by off, so both states become mixed although neither key was given
    // twice.
    EXPECT_EQ(info.GetState(ZorFontAttr::Superscript), FontStateMixed);
    EXPECT_EQ(info.GetState(ZorFontAttr::Subscript), FontStateMixed);

    CZorTextFontInfo fresh;
    fresh.CollectFont(CZorTextFont(), table); // neither key: nothing recorded
    EXPECT_EQ(fresh.GetState(ZorFontAttr::Superscript), FontStateNone);
    EXPECT_EQ(fresh.GetState(ZorFontAttr::Subscript), FontStateNone);

    // Outside collecting, switching superscript on drops subscript.
    fresh.collecting = 0;
    fresh.SetFlag(true, ZorFontAttr::Subscript);
    fresh.SetSuperscript(true, 30);
    EXPECT_EQ(fresh.GetState(ZorFontAttr::Subscript), FontStateNone);
    EXPECT_EQ(fresh.baselineOffset, 30);
}

TEST(TextFont, ApplyingAgainstABaseRemovesWhatItInherits)
{
    const auto locale = UsEnglish();
    CZorTextFont base;
    base.SetSize(20);
    base.SetBold(true);
    CZorTextFontInfo info;
    // With collecting off, the setters below state values to apply instead of merging them with
    // earlier ones.
    info.collecting = 0;
    info.SetSize(20);
    info.SetFlag(true, ZorFontAttr::Bold);
    info.SetFlag(true, ZorFontAttr::Italic);
    info.SetLanguage(CQelStringW(u"ko-KR"));
    CZorTextFont run;
    run.SetSize(30);
    // The returned bits name what the record asked for, not what the run ends up storing: size and
    // bold are reported although both are removed as equal to the base's.
    const DWORD bits = run.ApplyFontInfoAttributes(info, &base);
    EXPECT_EQ(bits, ZorFontApplied::Size | ZorFontApplied::Bold | ZorFontApplied::Italic |
                        ZorFontApplied::Language);
    EXPECT_FALSE(run.Has(Size)); // equals the base's
    EXPECT_EQ(run.GetInt(SizeExplicit), 0);
    EXPECT_FALSE(run.Has(Bold));
    EXPECT_TRUE(run.IsItalic());
    EXPECT_TRUE(run.GetLanguage().IsEqual(u"ko-KR"));

    CZorTextFont alone;
    info.explicitSize = 1;
    // Without a base there is nothing to inherit from, so size and bold are stored on the font
    // itself, and the explicit-size mark is carried over.
    alone.ApplyFontInfoAttributes(info, nullptr);
    EXPECT_EQ(alone.GetSize(), 20.0f);
    EXPECT_TRUE(alone.IsSizeExplicit());
    EXPECT_TRUE(alone.IsBold());
}

TEST(TextFont, FaceNamesApplyOnlyWhenUniform)
{
    const auto locale = UsEnglish();
    FaceNameTable table;
    FaceTableKey key;
    key.values[0] = 7;
    table.AddEntry({{1, CQelStringW(u"Arial")}}, key);
    // The record carries the same key as the table entry, and face sets are looked up under that
    // key.
    CZorTextFontInfo info(key);
    info.SetFaceName(1, CQelStringW(u"Courier"));
    info.SetFaceName(1, CQelStringW(u"Times")); // two names: not uniform
    CZorTextFont font;
    EXPECT_EQ(font.ApplyFontInfo(&info, table) & ZorFontApplied::Faces, 0u);
    EXPECT_FALSE(font.Has(FaceIndex));

    // A font without a face set takes the faces given, and no others (the
    // key's first set belongs to some other text).
    info.Reset();
    info.SetFaceName(0, CQelStringW(u"Batang"));
    EXPECT_EQ(font.ApplyFontInfo(&info, table) & ZorFontApplied::Faces, ZorFontApplied::Faces);
    FaceMap faces;
    // The lookup still works with the same key, so Reset drops the collected names but keeps the
    // record's key.
    ASSERT_TRUE(table.GetEntry(font.GetFaceIndex(), faces, key));
    EXPECT_TRUE(faces[0].IsEqual(u"Batang"));
    EXPECT_EQ(faces.count(1), 0u);
    // A font with a face set keeps the faces it does not change.
    info.Reset();
    info.SetFaceName(3, CQelStringW(u"Symbol"));
    CZorTextFont arial;
    // Index 0 is the Arial set added at the start, as the names read back below confirm.
    arial.SetFaceIndex(0);
    EXPECT_EQ(arial.ApplyFontInfo(&info, table) & ZorFontApplied::Faces, ZorFontApplied::Faces);
    ASSERT_TRUE(table.GetEntry(arial.GetFaceIndex(), faces, key));
    EXPECT_TRUE(faces[1].IsEqual(u"Arial"));
    EXPECT_TRUE(faces[3].IsEqual(u"Symbol"));

    // A font whose face set cannot be read changes nothing.
    CZorTextFontInfo otherKey;
    otherKey.SetFaceName(1, CQelStringW(u"X"));
    otherKey.SetSize(50);
    CZorTextFont untouched;
    EXPECT_EQ(untouched.ApplyFontInfo(&otherKey, table), 0u);
    EXPECT_FALSE(untouched.Has(Size));
}

TEST(TextFont, RelativeApplyDropsFacesEqualToTheBase)
{
    const auto locale = UsEnglish();
    FaceNameTable table;
    const FaceTableKey key;
    const WORD baseFaces = table.AddEntry({{1, CQelStringW(u"Arial")}, {0, CQelStringW(u"Gulim")}}, key);
    struct Changer : CZorTextFontInfo
    {
        bool IsFontChanger() const override { return true; }
    } changer;
    changer.SetFaceName(1, CQelStringW(u"Arial"));
    changer.SetFaceName(0, CQelStringW(u"Batang"));
    CZorTextFont base;
    base.SetFaceIndex(baseFaces);
    CZorTextFont run;
    run.SetFaceIndex(baseFaces);
    // The run starts with the base's own set. Of the two names asked for, Arial equals the base's
    // face in slot 1 and is dropped, while Batang differs from Gulim in slot 0 and is kept, which
    // leaves a set of one face.
    EXPECT_EQ(run.ApplyFontInfoRelative(&base, &changer, table, u'A') & ZorFontApplied::Faces,
              ZorFontApplied::Faces);
    FaceMap faces;
    ASSERT_TRUE(table.GetEntry(run.GetFaceIndex(), faces, key));
    EXPECT_EQ(faces.size(), 1u); // Arial is inherited from the base
    EXPECT_TRUE(faces[0].IsEqual(u"Batang"));
}

// Copies share their settings until one changes: every change, through any
// operation, stays on the font that made it, whichever of the two it is.
TEST(TextFont, EveryChangeStaysOnTheFontThatMadeIt)
{
    const auto locale = UsEnglish();
    CZorTextFont base;
    base.SetBold(true);
    base.SetSize(20);
    // Bold, size and subscript are set so that the changes below which switch off or remove
    // something have something to alter.
    base.SetInt(Subscript, 1, PARAM_LONG);
    FaceNameTable table;
    CZorTextFontInfo info;
    info.SetFlag(true, ZorFontAttr::Italic);
    info.SetSize(31);
    info.SetFaceName(0, CQelStringW(u"Arial"));
    CQelParameterSet saved;
    saved.Attach(CreateParameterSet(0x1234));
    CZorTextFont other;
    other.SetCaps(ZorCapsAll);
    ASSERT_EQ(other.Save(saved), 1);
    // Each entry must leave the font unequal to the base, or the inequality check in the loop
    // fails. A new entry therefore needs a value the base does not already have.
    const std::vector<std::pair<const char*, std::function<void(CZorTextFont&)>>> changes = {
        {"SetBold", [](CZorTextFont& f) { f.SetBold(false); }},
        {"SetItalic", [](CZorTextFont& f) { f.SetItalic(true); }},
        {"SetSuperscript", [](CZorTextFont& f) { f.SetSuperscript(true, 30); }},
        {"SetSubscript", [](CZorTextFont& f) { f.SetSubscript(false, 0); }},
        {"SetCharSpacing", [](CZorTextFont& f) { f.SetCharSpacing(7); }},
        {"SetSize", [](CZorTextFont& f) { f.SetSize(9); }},
        {"SetFaceIndex", [](CZorTextFont& f) { f.SetFaceIndex(3); }},
        {"SetCaps", [](CZorTextFont& f) { f.SetCaps(ZorCapsSmall); }},
        {"SetKerningFrom", [](CZorTextFont& f) { f.SetKerningFrom(1200); }},
        {"SetLanguage", [](CZorTextFont& f) { f.SetLanguage(u"fr-FR"); }},
        {"SetAltLanguage", [](CZorTextFont& f) { f.SetAltLanguage(u"ja-JP"); }},
        {"ClearStyleFlags", [](CZorTextFont& f) { f.ClearStyleFlags(); }},
        {"SetInt", [](CZorTextFont& f) { f.SetInt(Underline, 1, PARAM_LONG); }},
        {"Remove", [](CZorTextFont& f) { f.Remove(Bold); }},
        {"FillMissing",
         [](CZorTextFont& f) {
             // Filling only adds keys that are absent, so the other font brings one that the base
             // lacks.
             CZorTextFont more;
             more.SetInt(Flag7003, 1, PARAM_LONG);
             f.FillMissing(&more);
         }},
        {"ApplyFontInfoAttributes", [&](CZorTextFont& f) { f.ApplyFontInfoAttributes(info, nullptr); }},
        {"ApplyFontInfoRelative",
         [&](CZorTextFont& f) { f.ApplyFontInfoRelative(nullptr, &info, table, u'a'); }},
        {"Load", [&](CZorTextFont& f) { f.Load(saved); }},
        {"Assign", [&](CZorTextFont& f) { f = other; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Runs each change once on the copy and once on the font it was copied from, since sharing
        // could break in either direction.
        for (const bool changeCopy : {true, false}) {
            CZorTextFont original(base);
            CZorTextFont copy(original);
            const CZorTextFont before(base);
            CZorTextFont& changed = changeCopy ? copy : original;
            CZorTextFont& kept = changeCopy ? original : copy;
            change(changed);
            EXPECT_TRUE(kept == before);
            EXPECT_TRUE(changed != before);
            EXPECT_TRUE(base == before);
            // A further change of the one kept leaves the changed one too.
            const CZorTextFont changedNow(changed);
            kept.SetInt(0x7FF0, 5, PARAM_LONG);
            EXPECT_TRUE(changed == changedNow);
            // The equality above is not enough: changedNow is itself a copy, so a write into
            // settings shared by both would leave them equal. Asking for the key directly finds
            // it.
            EXPECT_FALSE(changed.Has(0x7FF0));
            EXPECT_FALSE(base.Has(0x7FF0));
        }
    }
}

TEST(TextFont, SaveLoadAndEquality)
{
    const auto locale = UsEnglish();
    CZorTextFont font;
    font.SetBold(true);
    font.SetSize(11.5f);
    CQelParameterSet holder;
    holder.Attach(CreateParameterSet(0x1234));
    // Puts a foreign key into a set of another id, to show that Save makes the set a font set and
    // empties it first instead of adding to it.
    ParamSetInt(holder, 0x7FFF, 1, PARAM_LONG);
    ASSERT_EQ(font.Save(holder), 1);
    EXPECT_EQ(holder->GetSetId(), ZorTextClass::Font);
    EXPECT_FALSE(holder->HasItem(0x7FFF)); // no stale key of the set's former class
    CZorTextFont loaded;
    ASSERT_EQ(loaded.Load(holder), 1);
    EXPECT_TRUE(loaded == font);
    loaded.SetItalic(true);
    EXPECT_TRUE(loaded != font);
    // An empty holder makes Load return 0, where a successful load returns 1.
    EXPECT_EQ(loaded.Load(CQelParameterSet()), 0);
    // Copies are values: changing one leaves the other.
    CZorTextFont copy(font);
    copy.SetSize(99);
    EXPECT_EQ(font.GetSize(), 11.5f);
}

} // namespace
