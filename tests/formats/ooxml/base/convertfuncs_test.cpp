#include "formats/ooxml/base/convertfuncs.h"

#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>

namespace {

std::string ConvertFuncsUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(std::u16string_view(text.GetString(), size_t(text.GetLength())));
}

} // namespace

TEST(ConvertFuncsTest, ColoursBytesAndNumbersAsTexts)
{
    EXPECT_EQ(ParseHexColor(u"1C3D62"), COLORREF(0x00623D1C));
    EXPECT_EQ(ParseHexColor(u""), COLORREF(0));
    EXPECT_EQ(ParseHexColor(nullptr), COLORREF(0));
    // A short text: the missing pairs are 0.
    EXPECT_EQ(ParseHexColor(u"FF8"), COLORREF(0x000008FF));
    CQelStringW text;
    ByteToHex(text, 10);
    EXPECT_EQ(ConvertFuncsUtf8(text), "0a");
    ByteToHex(text, 255);
    EXPECT_EQ(ConvertFuncsUtf8(text), "ff");
    ASSERT_TRUE(IntToDecimalText(-2147483647 - 1, text));
    EXPECT_EQ(ConvertFuncsUtf8(text), "-2147483648");
    EXPECT_TRUE(EqualsNoCase(u"SlideNum", u"slidenum"));
    EXPECT_FALSE(EqualsNoCase(u"slidenum", u"slidenu"));
    EXPECT_TRUE(InRange98To111Not100(98));
    EXPECT_FALSE(InRange98To111Not100(100));
    EXPECT_FALSE(InRange98To111Not100(112));
}

TEST(ConvertFuncsTest, ShortTextsFormatIntoTwentyCharacters)
{
    WCHAR buffer[20];
    EXPECT_EQ(FormatTo20(buffer, u"cif%.5d", 7), 8);
    EXPECT_EQ(QelUtf16ToUtf8(buffer), "cif00007");
    // Nineteen characters fit with the ending null; twenty do not, and
    // leave the buffer empty rather than cut short.
    EXPECT_EQ(FormatTo20(buffer, u"%s", u"abcdefghijklmnopqrs"), 19);
    EXPECT_EQ(QelUtf16ToUtf8(buffer), "abcdefghijklmnopqrs");
    EXPECT_EQ(FormatTo20(buffer, u"%s", u"abcdefghijklmnopqrst"), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(FormatTo20(buffer, nullptr), -1);
}

TEST(ConvertFuncsTest, TextsSplitAndTokenised)
{
    std::vector<CQelStringW> pieces;
    SplitText(u",a,,b,", pieces, u",");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(ConvertFuncsUtf8(pieces[0]), "a");
    EXPECT_EQ(ConvertFuncsUtf8(pieces[1]), "b");

    const WCHAR* text = u"  ab c";
    const WCHAR* cursor = text;
    int remaining = 6;
    int length = 0;
    const WCHAR* token = NextBlankToken(&remaining, &cursor, &length);
    ASSERT_EQ(token, text + 2);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(cursor, text + 5);
    EXPECT_EQ(remaining, 1);
    // The count ends the text: nothing more is taken.
    remaining = 0;
    EXPECT_EQ(NextBlankToken(&remaining, &cursor, &length), nullptr);
    EXPECT_EQ(NextBlankToken(nullptr, &cursor, &length), nullptr);
}

TEST(ConvertFuncsTest, FieldTypesByTheirExactNames)
{
    const std::pair<const WCHAR*, int> cases[] = {{u"datetimeFigureOut", 0}, {u"datetime1", 1},
                                                  {u"datetime13", 13},       {u"datetime14", 0},
                                                  {u"slidenum", 14},         {u"Slidenum", 0}};
    for (const auto& [type, number] : cases)
        EXPECT_EQ(LookupFieldType(type), number) << QelUtf16ToUtf8(type);
}

TEST(ConvertFuncsTest, APlaceholderIsFoundInTheShapesPropertiesNotInAGroups)
{
    auto withPlaceholder = [](DWORD propertiesType) {
        OOXML::CSDObjectPtr properties = OOXML::CSDObject::Create(propertiesType);
        properties->SetChild(OOXML::El::p_nvPr)->SetChild(OOXML::El::p_ph);
        return properties;
    };
    for (DWORD type :
         {OOXML::El::p_nvSpPr, OOXML::El::p_nvPicPr, OOXML::El::p_nvCxnSpPr, OOXML::El::p_nvGraphicFramePr}) {
        const OOXML::CSDObjectPtr properties = withPlaceholder(type);
        OOXML::CSDObject* const children[] = {properties.get()};
        EXPECT_TRUE(ShapeHasPlaceholder(children)) << type;
    }
    const OOXML::CSDObjectPtr group = withPlaceholder(OOXML::El::p_nvGrpSpPr);
    OOXML::CSDObject* const children[] = {group.get()};
    EXPECT_FALSE(ShapeHasPlaceholder(children));
    EXPECT_FALSE(ShapeHasPlaceholder({}));
}
