#include "formats/html/vml/vmlvocabulary.h"

#include <gtest/gtest.h>

namespace VmlVocabularyTest {

TEST(VmlVocabulary, IdsAndElements)
{
    EXPECT_EQ(VmlShapeId(12), u"_x00000012");
    EXPECT_EQ(VmlShapeId(123456789), u"_x123456789");
    EXPECT_EQ(VmlShapetypeId(75), u"_x0000_t75");
    EXPECT_EQ(VmlShapetypeRef(202), u"#_x0000_t202");

    CZorHtmlNode rect(kHtmlRect);
    EXPECT_EQ(VmlElementNameOf(rect), u"v:rect");
    EXPECT_TRUE(HtmlSetInt(rect, HtmlRectKey::ArcSize, 1));
    EXPECT_EQ(VmlElementNameOf(rect), u"v:roundrect");
    CZorHtmlNode preset(kHtmlPresetShape);
    EXPECT_TRUE(HtmlSetInt(preset, HtmlPresetShapeKey::Preset, 2));
    EXPECT_EQ(VmlElementNameOf(preset), u"v:roundrect");
    EXPECT_TRUE(HtmlSetInt(preset, HtmlPresetShapeKey::Preset, 5));
    EXPECT_EQ(VmlElementNameOf(preset), u"v:shape");
    EXPECT_EQ(VmlElementNameOf(CZorHtmlNode(kHtmlConnector)), u"");
    DWORD arcPath = 0;
    EXPECT_TRUE(WithVmlFallbackPathKey(kHtmlArc, [&](auto key) { arcPath = HtmlKey(key); }));
    EXPECT_EQ(arcPath, HtmlKey(HtmlArcKey::FallbackPath));
    EXPECT_FALSE(WithVmlFallbackPathKey(kHtmlConnector, [](auto) {}));
    EXPECT_FALSE(FindVmlDrawingKind(kHtmlLine)->mayHaveTextBox);

    const auto& ns = VmlBlockNamespaces();
    ASSERT_EQ(ns.size(), 7u);
    EXPECT_EQ(ns[2].first, u"xmlns:v");
    EXPECT_EQ(ns[2].second, u"urn:schemas-microsoft-com:vml");
}

TEST(VmlVocabulary, TemplatesOfThePresetShapeTypes)
{
    size_t found = 0;
    for (int id = 1; id <= 202; ++id) {
        std::u16string text;
        LookupVmlShapetype(id, text);
        if (text.empty()) continue;
        ++found;
        EXPECT_NE(text.find(u"id=\"" + VmlShapetypeId(static_cast<uint32_t>(id)) + u"\""),
                  std::u16string::npos);
        EXPECT_NE(text.find(u"<v:path"), std::u16string::npos);
    }
    EXPECT_EQ(found, kVmlShapetypeCount);
    std::u16string diamond;
    LookupVmlShapetype(4, diamond);
    EXPECT_EQ(diamond,
              u"<v:shapetype id=\"_x0000_t4\" coordsize=\"21600,21600\" o:spt=\"4\" "
              u"path=\"m10800,l,10800,10800,21600,21600,10800xe\"><v:stroke joinstyle=\"miter\"/>"
              u"<v:path gradientshapeok=\"t\" o:connecttype=\"rect\" textboxrect=\"5400,5400,16200,16200\"/>"
              u"</v:shapetype>");
    for (int absent : {2, 14, 20, 100, 201, 0, -1}) {
        std::u16string text;
        LookupVmlShapetype(absent, text);
        EXPECT_TRUE(text.empty()) << absent;
    }
}

TEST(VmlVocabulary, EachTemplateGoesOnceIntoAWrite)
{
    ClearEmittedPresetIds();
    EXPECT_EQ(IsPresetIdNew(5), 1);
    AddEmittedPresetId(5);
    EXPECT_EQ(IsPresetIdNew(5), 0);
    ClearEmittedPresetIds();
    EXPECT_EQ(IsPresetIdNew(5), 1);

    const std::u16string block = VmlConditionalBlock({14, 202}, u"<v:rect/>");
    EXPECT_TRUE(block.starts_with(u"[if gte vml 1]><v:shapetype id=\"_x0000_t202\""));
    EXPECT_TRUE(block.ends_with(u"</v:shapetype><v:rect/><![endif]"));

    CZorHtmlNode fill(kHtmlShading);
    SetFillColor2(fill, 0xFF123456);
    EXPECT_EQ(HtmlGetInt(fill, HtmlShadingKey::PatternColour, 0), 0x123456);
}

} // namespace VmlVocabularyTest
