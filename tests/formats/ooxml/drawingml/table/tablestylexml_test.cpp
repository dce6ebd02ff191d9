// Table styles in DrawingML: style parts, borders, references and text
// styles read and written back, style lists with their ids, the import of a
// package's styles next to the built-in list, and the built-in list itself.
#include "app/startup/engines.h"
#include "formats/ooxml/drawingml/table/tablestylexml.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "shape/core/guidtext.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/tableengine.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using namespace Qel::Shape::Table;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;

namespace {

std::string StyleXmlText(const CQelStringW& s)
{
    return QelUtf16ToUtf8(std::u16string_view(s.GetString(), size_t(s.GetLength())));
}

GUID Id(const char16_t* text)
{
    GUID id{};
    Qel::Util::ParseGuidOrCreate(id, CQelStringW(text));
    return id;
}

// A written style element read and written again.
FormatsTest::ElementPtr Rewritten(const CSDObject* element)
{
    auto style = ReadTableStyle(element);
    auto out = FormatsTest::Make(El::a_tblStyle);
    if (style) WriteTableStyle(*style, out.get(), nullptr);
    return out;
}

// Writing what was read gives the same element (once every part has the
// cell style element the writer always makes).
void ExpectStableWriting(const CSDObject* written)
{
    const auto once = Rewritten(written);
    EXPECT_EQ(SerializeElementTree(Rewritten(once.get()).get()), SerializeElementTree(once.get()));
}

std::unique_ptr<TableStyle> ReadStyle(const std::string& body)
{
    auto element = Parse(El::a_tblStyle,
                         "<a:tblStyle styleId=\"{11111111-2222-3333-4444-555555555555}\" styleName=\"S\">" +
                             body + "</a:tblStyle>");
    return element ? ReadTableStyle(element.get()) : nullptr;
}

} // namespace

TEST(TableStyleXml, PartsBordersReferencesAndTextStyles)
{
    auto style = ReadStyle(
        "<a:wholeTbl><a:tcTxStyle><a:schemeClr val=\"accent1\"/><a:srgbClr val=\"FF0000\"/></a:tcTxStyle>"
        "<a:tcStyle><a:tcBdr><a:top><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
        "</a:ln></a:top></a:tcBdr><a:fill><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:fill>"
        "</a:tcStyle></a:wholeTbl>"
        "<a:band1H><a:tcStyle><a:tcBdr><a:left><a:lnRef idx=\"1\"><a:schemeClr val=\"accent3\"/></a:lnRef>"
        "</a:left><a:right><a:lnRef idx=\"1\"/></a:right></a:tcBdr><a:fillRef idx=\"2\"><a:schemeClr "
        "val=\"accent4\"/></a:fillRef></a:tcStyle></a:band1H>"
        "<a:firstRow><a:tcTxStyle b=\"on\"/></a:firstRow>");
    ASSERT_TRUE(style);
    EXPECT_EQ(std::u16string(style->GetName().GetString()), u"S");
    EXPECT_EQ(style->GetBackground(), nullptr);

    // The whole table: a border bag with the single key 2 (top), a fill and
    // the later of two colours.
    const CellPropertyPtr whole = style->GetPart(kPartWholeTbl);
    ASSERT_TRUE(whole.Get() && whole->GetCellStyle() && whole->GetTextStyle());
    for (LONG key = kBorderLeft; key <= kBorderTr2Bl; ++key)
        EXPECT_EQ(whole->GetCellStyle()->HasBorder(key), key == kBorderTop) << key;
    ASSERT_TRUE(whole->GetCellStyle()->GetFill().Get());
    EXPECT_EQ(whole->GetTextStyle()->GetColor()->GetKind(), Color::FromRgb(1, 2, 3).GetKind());

    // A line reference with a colour is a border; one without is none.
    const CellPropertyPtr band = style->GetPart(kPartBand1H);
    ASSERT_TRUE(band.Get() && band->GetCellStyle());
    const PenInfoPtr left = band->GetCellStyle()->GetBorder(kBorderLeft);
    ASSERT_TRUE(left.Get() && left->GetReference());
    EXPECT_EQ(left->GetReference()->idx, 1);
    EXPECT_EQ(left->GetReference()->color.GetIndex(), Color::kAccent3);
    EXPECT_FALSE(band->GetCellStyle()->HasBorder(kBorderRight));
    ASSERT_TRUE(band->GetCellStyle()->GetFill()->GetReference());
    EXPECT_EQ(band->GetCellStyle()->GetFill()->GetReference()->idx, 2);

    // A part with only a bold text style.
    const CellPropertyPtr first = style->GetPart(kPartFirstRow);
    ASSERT_TRUE(first.Get());
    EXPECT_EQ(first->GetCellStyle(), nullptr);
    ASSERT_TRUE(first->GetTextStyle());
    EXPECT_EQ(first->GetTextStyle()->GetBold(), kOnOffOn);
    EXPECT_EQ(first->GetTextStyle()->GetItalic(), kOnOffUnset);
    EXPECT_FALSE(first->GetTextStyle()->GetColor().Get());

    // Written back: parts in the schema's order; the bold-only part asks for
    // an empty border list and no fill.
    auto out = FormatsTest::Make(El::a_tblStyle);
    WriteTableStyle(*style, out.get(), nullptr);
    EXPECT_EQ(Attr(out.get(), At::styleName), "S");
    EXPECT_EQ(ChildNames(out.get()), "wholeTbl band1H firstRow");
    const CSDObject* firstOut = out->GetFirstChild(El::a_firstRow);
    EXPECT_EQ(ChildNames(firstOut), "tcTxStyle tcStyle");
    EXPECT_EQ(Attr(firstOut->GetFirstChild(El::a_tcTxStyle), At::b), "on");
    EXPECT_EQ(ChildNames(firstOut->GetFirstChild(El::a_tcStyle)), "tcBdr");
    EXPECT_EQ(ChildNames(firstOut->GetFirstChild(El::a_tcStyle)->GetFirstChild(El::a_tcBdr)), "");
    const CSDObject* bandOut = out->GetFirstChild(El::a_band1H)->GetFirstChild(El::a_tcStyle);
    EXPECT_EQ(ChildNames(bandOut), "tcBdr fillRef");
    EXPECT_EQ(ChildNames(bandOut->GetFirstChild(El::a_tcBdr)), "left");

    ExpectStableWriting(out.get());
}

// What is written reads back as written: a part without a text style gets
// no a:tcTxStyle (an empty one would read back as a text style), and a fill
// without a colour the reader knows (here a colour change without its
// colour) gets no empty a:solidFill (which would read back as no fill).
TEST(TableStyleXml, WritingWhatWasReadIsAFixedPoint)
{
    const struct
    {
        const char* part;
        const char* partChildren;   // of the written part
        const char* borderChildren; // of the written top border's a:ln, when there is one
        const char* cellChildren;   // of the written a:tcStyle
    } cases[] = {
        {"<a:wholeTbl><a:tcStyle><a:fill><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:fill>"
         "</a:tcStyle></a:wholeTbl>",
         "tcStyle", nullptr, "tcBdr fill"},
        {"<a:wholeTbl><a:tcTxStyle b=\"on\"/><a:tcStyle><a:tcBdr><a:top><a:ln w=\"12700\"><a:solidFill>"
         "<a:tint val=\"50000\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln></a:top></a:tcBdr>"
         "</a:tcStyle></a:wholeTbl>",
         "tcTxStyle tcStyle", "noFill prstDash", "tcBdr"},
        // A solid fill whose colour element is not one the reader knows is
        // no fill, on a border and on a cell alike: written as such, it
        // reads back as what was read.
        {"<a:wholeTbl><a:tcStyle><a:fill><a:solidFill><a:tint val=\"50000\"/></a:solidFill></a:fill>"
         "</a:tcStyle></a:wholeTbl>",
         "tcStyle", nullptr, "tcBdr fill"},
    };
    for (const auto& c : cases) {
        auto element =
            Parse(El::a_tblStyle,
                  "<a:tblStyle styleId=\"{11111111-2222-3333-4444-555555555555}\" styleName=\"S\">" +
                      std::string(c.part) + "</a:tblStyle>");
        ASSERT_TRUE(element) << c.part;
        const auto once = Rewritten(element.get());
        const CSDObject* part = once->GetFirstChild(El::a_wholeTbl);
        ASSERT_TRUE(part) << c.part;
        EXPECT_EQ(ChildNames(part), c.partChildren) << c.part;
        const CSDObject* cell = part->GetFirstChild(El::a_tcStyle);
        ASSERT_TRUE(cell) << c.part;
        EXPECT_EQ(ChildNames(cell), c.cellChildren) << c.part;
        if (c.borderChildren) {
            const CSDObject* top = cell->GetFirstChild(El::a_tcBdr)->GetFirstChild(El::a_top);
            ASSERT_TRUE(top && top->GetFirstChild(El::a_ln)) << c.part;
            EXPECT_EQ(ChildNames(top->GetFirstChild(El::a_ln)), c.borderChildren) << c.part;
            EXPECT_EQ(Attr(top->GetFirstChild(El::a_ln), At::w), "12700") << c.part;
        }
        EXPECT_EQ(SerializeElementTree(Rewritten(once.get()).get()), SerializeElementTree(once.get()))
            << c.part;
    }
}

TEST(TableStyleXml, BackgroundFontsAndFontReferences)
{
    auto style = ReadStyle(
        "<a:tblBg><a:fillRef idx=\"3\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"1\">"
        "<a:schemeClr val=\"accent1\"/></a:effectRef></a:tblBg>"
        "<a:lastCol><a:tcTxStyle i=\"off\"><a:fontRef idx=\"major\"><a:schemeClr val=\"lt1\"/></a:fontRef>"
        "</a:tcTxStyle></a:lastCol>"
        "<a:firstCol><a:tcTxStyle><a:font><a:latin typeface=\"Liberation Serif\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/></a:font></a:tcTxStyle></a:firstCol>");
    ASSERT_TRUE(style && style->GetBackground());
    ASSERT_TRUE(style->GetBackground()->GetFill().Get() && style->GetBackground()->GetEffect().Get());
    EXPECT_EQ(style->GetBackground()->GetFill()->GetReference()->idx, 3);
    const TableTextStyle* last = style->GetPart(kPartLastCol)->GetTextStyle();
    ASSERT_TRUE(last && last->GetFontRef().Get());
    EXPECT_EQ(last->GetFontRef()->idx, kFontRefMajor);
    EXPECT_EQ(last->GetItalic(), kOnOffOff);
    const TableTextStyle* first = style->GetPart(kPartFirstCol)->GetTextStyle();
    ASSERT_TRUE(first && first->GetFont().Get());
    EXPECT_EQ(std::u16string(first->GetFont()->GetLatin()->typeface.GetString()), u"Liberation Serif");

    auto out = FormatsTest::Make(El::a_tblStyle);
    WriteTableStyle(*style, out.get(), nullptr);
    EXPECT_EQ(ChildNames(out->GetFirstChild(El::a_tblBg)), "fillRef effectRef");
    const CSDObject* lastText = out->GetFirstChild(El::a_lastCol)->GetFirstChild(El::a_tcTxStyle);
    EXPECT_EQ(Attr(lastText->GetFirstChild(El::a_fontRef), At::idx), "major");
    EXPECT_EQ(Attr(lastText, At::i), "off");
    ExpectStableWriting(out.get());
}

TEST(TableStyleXml, ListsKeepTheFirstStyleOfAnIdAndAlwaysWriteTheirDefault)
{
    auto element = Parse(El::a_tblStyleLst,
                         "<a:tblStyleLst def=\"\">"
                         "<a:tblStyle styleId=\"{22222222-0000-0000-0000-000000000000}\" styleName=\"B\"/>"
                         "<a:tblStyle styleId=\"{11111111-0000-0000-0000-000000000000}\" styleName=\"A\"/>"
                         "<a:tblStyle styleId=\"{11111111-0000-0000-0000-000000000000}\" styleName=\"A2\"/>"
                         "</a:tblStyleLst>");
    ASSERT_TRUE(element);
    auto list = ReadTableStyleList(element.get());
    ASSERT_TRUE(list.Get());
    ASSERT_EQ(list->styles.size(), 2u);
    const GUID a = Id(u"{11111111-0000-0000-0000-000000000000}");
    EXPECT_EQ(std::u16string(list->FindOwnStyle(a)->GetName().GetString()), u"A");
    // An empty default is a fresh id that names no style.
    EXPECT_FALSE(list->FindOwnStyle(list->defaultId).Get());

    // Written in the order of the ids' bytes, with the default.
    auto out = FormatsTest::Make(El::a_tblStyleLst);
    WriteTableStyleList(out.get(), list->styles, list->defaultId, nullptr);
    EXPECT_EQ(Attr(out.get(), At::def).size(), 38u);
    ASSERT_EQ(out->GetChildCount(), 2u);
    EXPECT_EQ(Attr(out->GetChildAt(0), At::styleName), "A");
    EXPECT_EQ(Attr(out->GetChildAt(0), At::styleId), "{11111111-0000-0000-0000-000000000000}");
    EXPECT_EQ(Attr(out->GetChildAt(1), At::styleName), "B");
}

class BuiltInTableStyles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartTableEngines(); }
};

TEST_F(BuiltInTableStyles, TheListLoadsWithEveryIdOfTheGallery)
{
    const TableStyleListPtr list = TableEngine::Instance()->GetStyleList();
    ASSERT_TRUE(list.Get());
    // The first look-up reads the file.
    ASSERT_TRUE(list->FindStyle(DefaultTableStyleId()).Get());
    size_t ids = 0;
    for (int g = 0; g < TableStyleGallery::GetGroupCount(); ++g) {
        for (const GUID& id : *TableStyleGallery::GetGroup(g)) {
            ++ids;
            const TableStylePtr style = list->FindOwnStyle(id);
            ASSERT_TRUE(style.Get()) << "group " << g << ": " << StyleXmlText(CQelStringW::FromGuid(id));
            EXPECT_FALSE(style->GetName().IsEmpty());
            EXPECT_TRUE(style->GetPart(kPartWholeTbl).Get());
            EXPECT_TRUE(style->GetPart(kPartFirstRow).Get());
        }
    }
    EXPECT_EQ(ids, 77u);
    EXPECT_EQ(list->styles.size(), 77u);

    // The default style: a header in accent 1 over banded rows.
    const TableStylePtr def = list->FindStyle(DefaultTableStyleId());
    const TableCellStyle* header = def->GetPart(kPartFirstRow)->GetCellStyle();
    ASSERT_TRUE(header && header->GetFill().Get() && header->GetFill()->GetValue().Get());
    const auto* solid = dynamic_cast<const SolidBrush*>(header->GetFill()->GetValue().Get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetColor().GetIndex(), Color::kAccent1);
    EXPECT_TRUE(def->GetPart(kPartBand1H).Get());
}

TEST_F(BuiltInTableStyles, APackagesStylesJoinTheEngineAndTheDocument)
{
    const std::string own = "{12345678-1234-1234-1234-123456789ABC}";
    const std::string builtIn = StyleXmlText(CQelStringW::FromGuid(DefaultTableStyleId()));
    auto element = Parse(El::a_tblStyleLst, "<a:tblStyleLst def=\"" + own + "\"><a:tblStyle styleId=\"" +
                                                own + "\" styleName=\"Own\"/><a:tblStyle styleId=\"" +
                                                builtIn + "\" styleName=\"Imposter\"/></a:tblStyleLst>");
    ASSERT_TRUE(element);
    auto document = TableStyleList::Create({}, CQelStringW());
    const TableStyleListPtr engine = TableEngine::Instance()->GetStyleList();
    const GUID ownId = Id(u"{12345678-1234-1234-1234-123456789ABC}");
    // The engine's list is the process's: the package's style leaves it
    // again, so that the tests after this one find the built-in list alone.
    struct Restore
    {
        TableStyleListPtr list;
        GUID id;
        ~Restore() { list->styles.erase(id); }
    } restore{engine, ownId};
    ASSERT_EQ(ImportTableStyles(element.get(), *document), 1);
    ASSERT_TRUE(document->FindOwnStyle(ownId).Get());
    EXPECT_EQ(engine->FindOwnStyle(ownId).Get(), document->FindOwnStyle(ownId).Get());
    // A built-in id keeps the engine's style, in the document too.
    EXPECT_EQ(document->FindOwnStyle(DefaultTableStyleId()).Get(),
              engine->FindStyle(DefaultTableStyleId()).Get());
    EXPECT_NE(std::u16string(document->FindOwnStyle(DefaultTableStyleId())->GetName().GetString()),
              u"Imposter");

    // Another element kind is no style list.
    auto other = Parse(El::a_tblStyle, "<a:tblStyle styleId=\"" + own + "\" styleName=\"X\"/>");
    EXPECT_EQ(ImportTableStyles(other.get(), *document), 0);

    // Written back: the document's styles.
    auto out = FormatsTest::Make(El::a_tblStyleLst);
    ExportTableStyles(out.get(), *document, nullptr);
    EXPECT_EQ(out->GetChildCount(), 2u);
}
