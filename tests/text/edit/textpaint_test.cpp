// Text reaching a bitmap: shapes of the shape library that hold text are
// drawn through the shape pipeline with the registered text services (the
// painter on the drawing layer, the layout and the drawing pass); the tests
// look for ink where the layout put the lines and for none elsewhere.
#include "shape/form/formsloader.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "tests/shape/testsupport.h"
#include "tests/text/textenv.h"
#include "text/edit/textengineservices.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/layout/linebreakrule.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

namespace {

using Qel::Shape::OptRectF;

constexpr float kUnits = 914400.0f / 96.0f; // document units per pixel

struct TextShape
{
    std::unique_ptr<Qel::Shape::Shape> shape;
    CZorTextObject* text = nullptr;
};

// A shape without fill or line at the pixel frame, holding the text (runs of
// 20-point Liberation Sans; '|' separates paragraphs).
TextShape MakeTextShape(float x, float y, float w, float h, const std::u16string& units)
{
    TextShape made;
    made.shape =
        Qel::Shape::Shape::CreateInFrame(OptRectF{1, x * kUnits, y * kUnits, w * kUnits, h * kUnits}, 0);
    static LineBreakRuleRecord rules; // the default prohibited sets
    auto text = CZorTextObject::Create(nullptr, made.shape.get(), &rules, 0, FaceTableKey());
    CZorTextFont font;
    font.SetSize(20);
    font.SetFaceIndex(WORD(InternFaceName(CQelStringW(u"Liberation Sans"),
                                          TextFontManagerObject()->GetFaceNameTable(), FaceTableKey())));
    CZorTextString& string = *text->GetString();
    CZorTextDocument& document = *text->GetDocument();
    int paragraph = 0;
    for (const char16_t c : units) {
        if (c == u'|') {
            document.SplitParagraph(paragraph++, string.Length() - 1, nullptr, false);
            continue;
        }
        string.InsertText(string.Length() - 1, &c, 1, font, CZorTextBrush(), 0);
        document.AdjustLength(paragraph, 1);
    }
    for (int p = 0; p < document.ParagraphCount(); ++p)
        document.ParagraphAt(p)->ParaData().SetLatinLineBreak(false);
    made.text = text.get();
    made.shape->SetContents(std::move(text));
    made.text->SetLayoutDirty(1);
    return made;
}

// The shape engine and the text services for the time of a test.
struct Engine
{
    Engine()
    {
        Qel::Shape::ShapeEngine::Instance()->Initialize(Qel::Memory::SharePtr<Qel::Shape::FormsLoader>(),
                                                        914400.0f, CQelStringW(), nullptr);
        RegisterTextEngineServices();
    }
    ~Engine()
    {
        UnregisterTextEngineServices();
        Qel::Shape::ShapeEngine::Instance()->Uninitialize();
    }
};

// A page of 320 x 240 pixels; its pixels are read once drawing ends.
struct Painted
{
    ShapeTest::Canvas canvas{320, 240};

    void Draw(TextShape& s) { s.shape->Draw(*canvas.surface, Qel::Type::Flag(0, 0)); }
    // Dark, opaque pixels in [x0, x1) x [y0, y1).
    int Ink(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, 240); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 320); ++x) {
                const DWORD c = canvas.Pixel(x, y);
                n += (c >> 24) > 128 && ((c >> 16) & 0xFF) < 128;
            }
        return n;
    }
};

TEST(TextPaint, LinesDrawWhereTheLayoutPutThem)
{
    const auto locale = UsEnglish();
    const Engine engine;
    Painted page;
    TextShape s = MakeTextShape(20, 20, 200, 100, u"Hello wrapped world of text");
    page.Draw(s);
    const CZorTextDrawAttribute& a = *s.text->GetDrawAttribute();
    const CZorTextParagraphSite& site = *s.text->GetDocumentSite()->ParagraphSiteAt(0);
    ASSERT_EQ(site.LineCount(), 2); // the words wrap at the frame's width less its insets
    const int left = a.pixelFrame.left, top = a.pixelFrame.top;
    EXPECT_EQ(left, 20 + 9); // 0.1 inch inset
    for (int l = 0; l < 2; ++l) {
        const CZorTextParagraphLine& line = *site.LineAt(l);
        const int y0 = top + int(line.top), y1 = top + int(line.top + line.height);
        EXPECT_GT(page.Ink(left, y0, a.pixelFrame.right, y1), 40) << l;
    }
    const int bottom = top + int(site.LineAt(1)->top + site.LineAt(1)->height);
    // Nothing outside the text: left of the frame, below the last line, right
    // of the frame.
    EXPECT_EQ(page.Ink(0, 0, left - 1, 240), 0);
    EXPECT_EQ(page.Ink(0, bottom + 1, 320, 240), 0);
    EXPECT_EQ(page.Ink(a.pixelFrame.right + 1, 0, 320, 240), 0);
}

TEST(TextPaint, AnchoredOverflowingAndVerticalText)
{
    const auto locale = UsEnglish();
    const Engine engine;
    Painted page;
    // Bottom-anchored text sits at the bottom of its frame.
    TextShape low = MakeTextShape(10, 10, 140, 100, u"Low");
    ParamSetInt(low.text->GetDocument()->BaseSet(), ZorBodyKey::Anchor, ZorAnchorBottom, PARAM_LONG);
    page.Draw(low);
    EXPECT_EQ(page.Ink(10, 10, 150, 70), 0);
    EXPECT_GT(page.Ink(10, 70, 150, 110), 20);

    // Text longer than its frame runs out below it.
    Painted second;
    TextShape over = MakeTextShape(10, 10, 140, 30, u"one two three four five six seven");
    second.Draw(over);
    EXPECT_GT(second.Ink(10, 45, 150, 200), 40);

    // Vertical text stands in columns from the right of its frame.
    Painted third;
    TextShape tall = MakeTextShape(10, 10, 120, 200, u"縦書き");
    ParamSetInt(tall.text->GetDocument()->BaseSet(), ZorBodyKey::Vertical, 1, PARAM_LONG);
    third.Draw(tall);
    EXPECT_GT(third.Ink(90, 10, 130, 120), 40);
    EXPECT_EQ(third.Ink(10, 10, 70, 210), 0);
}

} // namespace
