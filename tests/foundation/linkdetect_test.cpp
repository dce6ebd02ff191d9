/*
 * Checks small helpers that work without a document: recognising links in typed text, an integer
 * map, parameter items, the choice of image names and the record for a hyperlink sound. Most of
 * them are fed from tables of input and expected result. Several rows mark limits that callers
 * have to know, such as a lookup result with two meanings or names that differ by separator.
 */
#include "foundation/container/intmap.h"
#include "foundation/file/imagenames.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/record/hyperlinksound.h"
#include "foundation/string/qelstring.h"
#include "foundation/text/linkdetect.h"

#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string linkDetectU(const CQelStringW& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

} // namespace

TEST(LinkDetect, UrlsAndAddresses)
{
    struct Case
    {
        const char16_t* text;
        bool prefix, url, email;
    } cases[] = {
        {u"www.a", true, true, false},
        {u"www.", false, false, false},      // not longer than the prefix
        {u"www. a", false, false, false},    // a blank, and no pattern matches its start
        {u"http://a b", false, true, false}, // the first pattern still matches the start
        {u"https://x", false, true, false},
        {u"C:/docs/a.txt", false, true, false},
        {u"C:\\docs", false, false, false},
        {u"ftp.\uD55C\uAE00", true, true, false}, // Hangul host name
        {u"gopher.x", true, true, false},
        {u"name@mail.example", false, false, true},
        {u"@mail.example", false, false, false},   // nothing before the '@'
        {u"@@x@mail.example", false, false, true}, // a later '@' has a character before it
        {u"mailto:name@mail.example", false, false, true},
        {u"mailto:nobody", false, false, false},
        {u"NAME@MAIL.EXAMPLE", false, false, false}, // the address pattern is lower-case
        {u"name@mail", false, false, false},         // one label is not a domain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QelUtf16ToUtf8(c.text));
        const CQelStringW text(c.text);
        EXPECT_EQ(HasUrlPrefix(text), c.prefix);
        EXPECT_EQ(IsUrl(text), c.url);
        EXPECT_EQ(IsEmailAddress(text), c.email);
    }
    // The text is rewritten in place: '?' becomes one character other than blank or tab, and '*'
    // becomes any run of them, even an empty one. A match therefore never reaches across a blank.
    CQelStringW wildcard(u"a?b*");
    WildcardToRegex(wildcard);
    EXPECT_EQ(linkDetectU(wildcard), u"a[^ \\t]b[^ \\t]*");
}

TEST(LinkDetect, SmallLookups)
{
    EXPECT_TRUE(IsBlankChar(0x200B));
    EXPECT_FALSE(IsBlankChar(0x200C));
    // NUL counts as blank, so a scan for the next blank also stops at the end of a string.
    EXPECT_TRUE(IsBlankChar(0));
    EXPECT_TRUE(IsBlankChar(0xFEFF));
    EXPECT_FALSE(IsBlankChar(u'a'));

    IntMap map;
    EXPECT_TRUE(IntMapInsertNew(1, -1, map));
    // The second insert is refused and the first value stays.
    EXPECT_FALSE(IntMapInsertNew(1, 5, map));
    EXPECT_EQ(IntMapFind(1, map), -1); // the stored value
    // A stored -1 and a missing key look the same here. Where -1 is a possible value, the result
    // of IntMapInsertNew tells them apart.
    EXPECT_EQ(IntMapFind(2, map), -1); // absent
    EXPECT_TRUE(IntMapInsertNew(2, 7, map));
    EXPECT_EQ(IntMapFind(2, map), 7);

    CQelParameterSet set;
    set.Attach(CreateParameterSet(1));
    ASSERT_TRUE(ParamSetFloat(set, 5, 2.5f));
    ParameterItem item;
    ASSERT_TRUE(set->GetItem(5, &item));
    EXPECT_EQ(item.type, PARAM_FLOAT);
    EXPECT_EQ(item.value.fltVal, 2.5f);
    // An integer read of a float item gives 0 and does not round 2.5, so the type has to be
    // checked first.
    EXPECT_EQ(item.GetInt(), 0);
    ParamSetInt(set, 6, -3, PARAM_INT16);
    ASSERT_TRUE(set->GetItem(6, &item));
    // The sign survives the 16-bit type: -3 does not come back as 65533.
    EXPECT_EQ(item.GetInt(), -3);
}

TEST(ImageNames, ByKindStateAndLanguage)
{
    // The program's resource module names no language: the English variants.
    EXPECT_EQ(linkDetectU(GetPaneImageName(PaneImage::SourceHover)), u"Common/source_h_enu.png");
    EXPECT_EQ(linkDetectU(GetPaneImageName(PaneImage::NoneDesign)), u"Common/none_design_enu.jpg");
    // This name carries no language tag at all.
    EXPECT_EQ(linkDetectU(GetOutlineViewCurrentImageName()), u"Common/OutlineViewCurrent.png");
    // A given suffix: Korean without a tag, Japanese "_PM", any other "_enu".
    const struct
    {
        const char16_t* language;
        PaneImage image;
        const char16_t* name;
    } panes[] = {
        {u"Kor", PaneImage::Source, u"Common/source.png"},
        {u"Jpn", PaneImage::NoneDesign, u"Common/none_design_PM.jpg"},
        {u"", PaneImage::TextOnlySelect, u"Common/text_only_select_enu.png"},
        {u"Kor", PaneImage::NoneDesign, u"Common/none_design.jpg"},
    };
    for (const auto& p : panes)
        EXPECT_EQ(linkDetectU(GetPaneImageName(p.image, CQelStringW(p.language))), p.name) << int(p.image);
    // State 1 adds "_h" and state 2 "_s"; a state beyond them gives an empty name. These names use
    // a backslash where the pane names use '/', so the two cannot be compared as plain text
    // without care.
    EXPECT_EQ(linkDetectU(GetPlaceholderButtonImageName(PlaceholderButton::Table, 1)),
              u"Placeholder\\ph_tbl_h.png");
    EXPECT_EQ(linkDetectU(GetPlaceholderButtonImageName(PlaceholderButton::Media, 2)),
              u"Placeholder\\ph_media_s.png");
    EXPECT_TRUE(GetPlaceholderButtonImageName(PlaceholderButton::Control, 3).IsEmpty());
    EXPECT_EQ(linkDetectU(GetFrameShadowImageName(FrameShadowSide::RightBottom)),
              u"Common\\frame_shadow_rightbottom.png");
    EXPECT_EQ(linkDetectU(GetAudioObjectImageName()), u"Common/audio_object.png");
}

TEST(HyperlinkSoundRecord, KindsAndEquality)
{
    const CQelStringW path(u"C:\\Gallery\\ding.wav"), name(u"ding.wav");
    // The first argument decides the kind: a path makes kind 0, a number in its place makes kind 1
    // with an empty path.
    HyperlinkSound gallery(path, name, 1);
    EXPECT_EQ(gallery.kind, 0);
    EXPECT_EQ(gallery.cacheId, 0);
    // Compares the two pointers, not the characters.
    EXPECT_EQ(gallery.path.GetString(), path.GetString()); // the text is shared
    // The path is built anew here, so equality has to go by text and not by shared buffer.
    EXPECT_TRUE(gallery.IsEqual(HyperlinkSound(CQelStringW(u"C:\\Gallery\\ding.wav"), name, 1)));
    EXPECT_FALSE(gallery.IsEqual(HyperlinkSound(path, CQelStringW(u"Ding.wav"), 1))); // case counts
    // The last argument takes part in equality as well.
    EXPECT_FALSE(gallery.IsEqual(HyperlinkSound(path, name, 0)));

    HyperlinkSound stored(0, name, 0);
    EXPECT_EQ(stored.kind, 1);
    EXPECT_TRUE(stored.path.IsEmpty());
    // Path, name and last argument agree here, so the kind alone makes the difference.
    EXPECT_FALSE(HyperlinkSound(CQelStringW(), name, 0).IsEqual(stored)); // kind 0 and 1 never equal
    auto copy = std::make_unique<HyperlinkSound>(stored);
    EXPECT_TRUE(copy->IsEqual(stored));
    // Ownership passes to the call, and copy must not be used after it.
    DeleteHyperlinkSound(std::move(copy));
}
