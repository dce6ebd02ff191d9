// Themes: a theme element read into the shape library's theme and written
// back comes in again equal; the schemes read what they can and leave out
// the rest.
#include "formats/ooxml/drawingml/shape/themeloader.h"
#include "ooxml/ooxmlids.h"
#include "shape/style/brush.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::ElementPtr;
using FormatsTest::Make;
using FormatsTest::Parse;

namespace {

// Gives all twelve colour slots once, dk1 and lt1 as system colours and the other ten as plain
// RGB, so a full read must yield twelve entries.
const char* const kColorScheme =
    "<a:clrScheme name=\"Colours\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>";

// The two collections differ on purpose: the major latin face carries panose, pitchFamily and
// charset and is followed by two script fonts, while the minor one has bare typefaces. That lets
// the test tell a value that was read from one that was absent.
const char* const kFontScheme =
    "<a:fontScheme name=\"Fonts\"><a:majorFont><a:latin typeface=\"Cambria\" panose=\"02040503050406030204\" "
    "pitchFamily=\"18\" charset=\"0\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/><a:font script=\"Jpan\" "
    "typeface=\"MS Mincho\"/><a:font script=\"Hang\" typeface=\"Batang\"/></a:majorFont><a:minorFont>"
    "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>";

// Four fill styles, a line style list whose third entry is dashed, effect
// styles (the second with 3-D values, which are not read), background fills.
const char* const kFormatScheme =
    "<a:fmtScheme name=\"Formats\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint "
    "val=\"50000\"/>"
    "</a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"/></a:gs></a:gsLst><a:lin "
    "ang=\"16200000\" scaled=\"1\"/></a:gradFill><a:pattFill prst=\"smGrid\"><a:fgClr><a:schemeClr "
    "val=\"phClr\"/></a:fgClr><a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill><a:solidFill>"
    "<a:srgbClr val=\"123456\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\"><a:solidFill>"
    "<a:schemeClr val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"25400\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill><a:prstDash val=\"dash\"/></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle>"
    "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" "
    "dir=\"5400000\"><a:srgbClr val=\"000000\"><a:alpha "
    "val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/></a:scene3d>"
    "<a:sp3d><a:bevelT w=\"63500\" h=\"25400\"/></a:sp3d></a:effectStyle><a:effectStyle><a:effectLst><a:glow "
    "rad=\"101600\"><a:schemeClr val=\"phClr\"/></a:glow></a:effectLst></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:noFill/><a:gradFill>"
    "<a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs><a:gs pos=\"100000\"><a:schemeClr "
    "val=\"phClr\"><a:shade val=\"30000\"/></a:schemeClr></a:gs></a:gsLst><a:path path=\"circle\"/>"
    "</a:gradFill></a:bgFillStyleLst></a:fmtScheme>";

// Holds a shape default and a line default but no text default. Only spDef has an anchor and a
// style, so what is read from one cannot be mistaken for the other.
const char* const kObjectDefaults =
    "<a:objectDefaults><a:spDef><a:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln "
    "w=\"12700\"><a:noFill/></a:ln><a:effectLst><a:softEdge rad=\"6350\"/></a:effectLst></a:spPr><a:bodyPr "
    "rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/>"
    "</a:lnRef><a:fillRef idx=\"3\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"2\">"
    "<a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"
    "</a:fontRef></a:style></a:spDef><a:lnDef><a:spPr/><a:bodyPr/><a:lstStyle/></a:lnDef></a:objectDefaults>";

// The name argument is pasted in as raw attribute text, so it needs its own leading space and
// quotes, as in " name=\"Office\"". The rest argument lands after themeElements as its sibling,
// which is where objectDefaults belongs. Nothing is escaped.
std::string ThemeXml(const std::string& name, const std::string& elements, const std::string& rest = "")
{
    return "<a:theme" + name + "><a:themeElements>" + elements + "</a:themeElements>" + rest + "</a:theme>";
}

// Counts the calls of the text steps and writes a marker through them.
class TextLoader final : public ThemeLoader
{
public:
    // Leaves the DefaultProperty untouched and only records the call, so this override adds no
    // text data to the loaded theme.
    void ReadBodyProperties(DefaultProperty&, const CSDObject* body) override
    {
        // The semicolon closes each call's entry, so a body without an anchor still leaves a
        // trace: no anchor followed by "ctr" gives ";ctr;".
        bodies += Attr(body, At::anchor) + ";";
    }
    void ReadListStyle(DefaultProperty&, const CSDObject*) override { ++lists; }
    std::string bodies;
    int lists = 0;
};

// Overrides one step of the saver to show that it is called with the bodyPr element that ends up
// in the output.
class TextSaver final : public ThemeSaver
{
public:
    void WriteBodyProperties(CSDObject* body, const DefaultProperty&) override
    {
        // The source has rtlCol="0", so a written "1" comes from this hook and not from a value
        // carried over from the input.
        body->SetBool(At::rtlCol, TRUE);
    }
};

} // namespace

// Goes from XML to theme to XML and to a second theme. The first theme's values are checked one by
// one before anything is written, because a value lost in the first read would be missing from
// both themes and the final comparison would still hold.
TEST(ThemeLoaderTest, AThemeReadAndWrittenComesBackEqual)
{
    // The first constant is wrapped in std::string because two const char pointers cannot be
    // added; the others then append to it.
    ElementPtr source = Parse(El::a_theme, ThemeXml(" name=\"Office\"",
                                                    std::string(kColorScheme) + kFontScheme + kFormatScheme,
                                                    kObjectDefaults));
    TextLoader loader;
    std::unique_ptr<Qel::Shape::Theme> theme = loader.Load(source.get());
    // Stops the test here on a null result, since the lines below dereference the theme.
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->GetName().Compare(u"Office"), 0);
    EXPECT_FALSE(theme->GetParent().Get());
    ASSERT_TRUE(theme->GetColorScheme(false));
    EXPECT_EQ(theme->GetColorScheme(false)->GetColors().size(), 12u);
    const FontScheme* fonts = theme->GetFontScheme(false);
    ASSERT_TRUE(fonts && fonts->PeekMajorFont());
    const ThemeFont* latin = fonts->PeekMajorFont()->GetLatin();
    EXPECT_TRUE(latin->hasPanose);
    EXPECT_EQ(latin->panose.Compare(u"02040503050406030204"), 0);
    EXPECT_EQ(latin->pitchFamily, 18);
    EXPECT_EQ(latin->charset, 0);
    // The minor latin face names no panose, and the flag records that absence.
    EXPECT_FALSE(fonts->PeekMinorFont()->GetLatin()->hasPanose);
    EXPECT_EQ(fonts->PeekMajorFont()->GetScriptFonts().size(), 2u);
    const FormatScheme* formats = theme->GetFormatScheme(false);
    ASSERT_TRUE(formats);
    // A fill list may hold more than three entries; the fourth, a solid 123456, must not be cut
    // off.
    EXPECT_EQ(formats->GetFillStyles().size(), 4u);
    // Effect styles keep their 3-D scene and shape beside their effects.
    ASSERT_FALSE(formats->GetEffectStyle(2).IsEmpty());
    // Effect styles are counted from 1, so 2 is the entry with the shadow, the only one in the
    // source that has scene3d and sp3d.
    EXPECT_FALSE(formats->GetEffectStyle(2)->GetScene3D().IsEmpty());
    EXPECT_FALSE(formats->GetEffectStyle(2)->GetSp3D().IsEmpty());
    const ObjectDefaults* defaults = theme->GetObjectDefaults(false);
    ASSERT_TRUE(defaults && defaults->GetShapeDefaults().Get() && defaults->GetLineDefaults().Get());
    EXPECT_FALSE(defaults->GetTextDefaults().Get());
    EXPECT_FALSE(defaults->GetShapeDefaults()->GetStyle().IsEmpty());
    EXPECT_FALSE(defaults->GetShapeDefaults()->GetEffects().IsEmpty());
    // The entry without anchor comes first, so the line default is read before the shape default
    // although spDef stands first in the XML. Changing the loader's order changes this string.
    EXPECT_EQ(loader.bodies, ";ctr;"); // lnDef, spDef
    EXPECT_EQ(loader.lists, 2);

    // Save fills an element that the caller has made and still owns, so an empty theme element is
    // created first.
    ElementPtr written = Make(El::a_theme);
    TextSaver saver;
    saver.Save(written.get(), *theme, nullptr);
    EXPECT_EQ(ChildNames(written.get()), "themeElements objectDefaults");
    // Every fill style is written, the fourth included.
    const CSDObject* fmtScheme = written->GetFirstChild(El::a_themeElements)->GetFirstChild(El::a_fmtScheme);
    // Order matters as much as count: a style refers to a fill by its position, as fillRef idx="3"
    // does for the pattern fill here.
    EXPECT_EQ(ChildNames(fmtScheme->GetFirstChild(El::a_fillStyleLst)),
              "solidFill gradFill pattFill solidFill");
    // Written in the order of the source, the reverse of the order in which the loader reads them.
    // The missing text default adds no element.
    EXPECT_EQ(ChildNames(written->GetFirstChild(El::a_objectDefaults)), "spDef lnDef");
    const CSDObject* spDef = written->GetFirstChild(El::a_objectDefaults)->GetFirstChild(El::a_spDef);
    EXPECT_EQ(ChildNames(spDef), "spPr bodyPr lstStyle style");
    EXPECT_EQ(Attr(spDef->GetFirstChild(El::a_bodyPr), At::rtlCol), "1");

    // A plain loader is enough here. The written rtlCol differs from the source, so the
    // comparisons below also expect that this text property plays no part in theme equality.
    std::unique_ptr<Qel::Shape::Theme> again = ThemeLoader().Load(written.get());
    ASSERT_TRUE(again);
    // Comparing part by part first makes a failure point to the scheme that changed; the
    // whole-theme comparison at the end covers the rest.
    EXPECT_TRUE(*theme->GetColorScheme(false) == *again->GetColorScheme(false));
    EXPECT_TRUE(*theme->GetFontScheme(false) == *again->GetFontScheme(false));
    EXPECT_TRUE(*theme->GetFormatScheme(false) == *again->GetFormatScheme(false));
    EXPECT_TRUE(*theme->GetObjectDefaults(false) == *again->GetObjectDefaults(false));
    EXPECT_TRUE(*theme == *again);
}

TEST(ThemeLoaderTest, SchemesReadWhatTheyCanAndWriteBackTheirIndexes)
{
    // An empty name keeps the theme's empty name; dk1 given twice takes the
    // later colour; a slot without a colour is left out.
    ElementPtr source = Parse(
        El::a_theme,
        ThemeXml(
            " name=\"\"",
            "<a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"111111\"/></a:dk1><a:dk1><a:srgbClr "
            "val=\"222222\"/>"
            "</a:dk1><a:lt1/></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin "
            "typeface=\"A\"/><a:ea "
            "typeface=\"B\"/></a:majorFont><a:minorFont><a:latin typeface=\"C\"/><a:ea typeface=\"D\"/><a:cs "
            "typeface=\"E\"/></a:minorFont></a:fontScheme><a:fmtScheme><a:fillStyleLst/><a:lnStyleLst><a:ln "
            "w=\"100\"/><a:effectStyle><a:effectLst/></a:effectStyle><a:ln w=\"300\"/></a:lnStyleLst>"
            "</a:fmtScheme>",
            "<a:objectDefaults><a:lnDef><a:spPr><a:ln "
            "w=\"12700\"/></a:spPr><a:bodyPr/><a:lstStyle/></a:lnDef>"
            "</a:objectDefaults>"));
    std::unique_ptr<Qel::Shape::Theme> theme = ThemeLoader().Load(source.get());
    EXPECT_EQ(theme->GetName().GetLength(), 0);
    const ColorScheme* colors = theme->GetColorScheme(false);
    ASSERT_TRUE(colors);
    // Three slot elements leave one colour: the two dk1 elements share a slot and the empty lt1
    // adds nothing.
    EXPECT_EQ(colors->GetColors().size(), 1u);
    // Slot 0 is dk1. It is asserted before the colour is fetched from it.
    ASSERT_TRUE(colors->Has(0));
    EXPECT_TRUE(colors->Get(0) == Color::FromRgb(0x22, 0x22, 0x22));
    // The major collection lacks cs: the two faces it has are kept, the
    // missing one is an empty face.
    ASSERT_TRUE(theme->GetFontScheme(false));
    const FontCollection* major = theme->GetFontScheme(false)->PeekMajorFont();
    ASSERT_TRUE(major && major->GetLatin() && major->GetEastAsian());
    EXPECT_EQ(major->GetLatin()->typeface.Compare(u"A"), 0);
    // The face object exists even though the source has no cs element, so a missing face shows as
    // an empty typeface and not as a null pointer.
    ASSERT_TRUE(major->GetComplexScript());
    EXPECT_EQ(major->GetComplexScript()->typeface.GetLength(), 0);
    EXPECT_TRUE(theme->GetFontScheme(false)->PeekMinorFont());
    // The line list counts every child and reads only ln.
    const FormatScheme* formats = theme->GetFormatScheme(false);
    // This fmtScheme has no name, an empty fill list and no effect or background lists, and still
    // counts as a scheme.
    ASSERT_TRUE(formats);
    EXPECT_FALSE(formats->GetLineStyle(1).IsEmpty());
    // The stray effectStyle uses up position 2, so the line of width 100 is style 1 and the line
    // of width 300 is style 3, not 2.
    EXPECT_TRUE(formats->GetLineStyle(2).IsEmpty());
    EXPECT_FALSE(formats->GetLineStyle(3).IsEmpty());
    // Only the line default.
    const ObjectDefaults* defaults = theme->GetObjectDefaults(false);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->GetLineDefaults().Get());
    EXPECT_FALSE(defaults->GetShapeDefaults().Get());
    EXPECT_FALSE(defaults->GetTextDefaults().Get());

    // Written back, the line style without entry keeps its place (an
    // invisible line), so the third stays the third.
    ElementPtr written = Make(El::a_theme);
    ThemeSaver().Save(written.get(), *theme, nullptr);
    std::unique_ptr<Qel::Shape::Theme> again = ThemeLoader().Load(written.get());
    const FormatScheme* back = again->GetFormatScheme(false);
    ASSERT_TRUE(back);
    // Had the saver skipped the gap, the 300 line would have come back as style 2 and nothing
    // would stand at 3.
    ASSERT_FALSE(back->GetLineStyle(3).IsEmpty());
    EXPECT_TRUE(*back->GetLineStyle(3) == *formats->GetLineStyle(3));
    EXPECT_TRUE(*back->GetLineStyle(1) == *formats->GetLineStyle(1));
    const CSDObject* lineDef = written->GetFirstChild(El::a_objectDefaults)->GetFirstChild(El::a_lnDef);
    // No style element is written because this line default was read without one, while bodyPr and
    // lstStyle are both present.
    EXPECT_EQ(ChildNames(lineDef), "spPr bodyPr lstStyle");
    EXPECT_EQ(ChildNames(lineDef->GetFirstChild(El::a_bodyPr)), "");

    // Scheme elements that cannot be read give no scheme.
    ElementPtr emptyColors = Parse(El::a_clrScheme, "<a:clrScheme name=\"x\"/>");
    // A name alone does not make a colour scheme. One readable colour was enough above; with none
    // the import returns null.
    EXPECT_FALSE(DrawingColorSchemeImport(emptyColors.get()));
    ElementPtr halfFonts =
        Parse(El::a_fontScheme, "<a:fontScheme name=\"x\"><a:majorFont><a:latin typeface=\"A\"/><a:ea "
                                "typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont></a:fontScheme>");
    // The major collection is complete here, so it is the absent minorFont that makes the import
    // fail. A missing face within a collection is tolerated, a missing collection is not.
    EXPECT_FALSE(DrawingFontSchemeImport(halfFonts.get()));
}
