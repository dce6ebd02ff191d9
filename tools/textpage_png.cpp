// textpage_png: draws a page of shapes that hold text through the shape
// pipeline onto a bitmap and saves it as a PNG, so that what the text layout
// and the text drawing make of it can be looked at.
//
//   textpage_png OUTPUT.png [color|gray|bw] [scale]
//
// The page shows Latin word wrap, alignments, bullets and numbering, mixed
// faces, sizes and colours, bold, italic, underline, strike-through,
// superscript and subscript, tabs, anchoring, vertical Japanese text, Korean,
// Japanese and Arabic, text that overflows its frame, a turned shape and a
// selection.
#include "app/startup/engines.h"
#include "platform/base/convert.h"
#include "shape/core/drawflags.h"
#include "shape/form/shape.h"
#include "shape/render/renderbrush.h"
#include "shape/render/renderengine.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/layout/linebreakrule.h"
#include "text/model/textobject.h"
#include "tools/toolsupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// Box positions, margins and indents are written in pixels. Fill and MakeShape multiply them by
// this factor on the way into the shape and text model, which works in EMU. The scale from the
// command line plays no part here, as main applies it to the surface.
constexpr float kUnitsPerPixel = kEmuPerPixelF;

// The presentation's line-break rules: the default prohibited sets.
LineBreakRuleRecord g_rules;

// A run: its text and how it looks.
struct Run
{
    std::u16string text;
    float size = 16;
    const char16_t* face = u"Liberation Sans";
    Color colour = Color::FromRgb(30, 30, 30);
    const WCHAR* language = u"en-US";
    int bold = 0, italic = 0, underline = 0, strike = 0;
    int raise = 0; // baseline offset in percent: above 0 superscript, below subscript
};

// With bullet left at 0, Fill skips code, bulletFace and bulletPercent altogether, so setting
// those alone has no effect.
struct Paragraph
{
    std::vector<Run> runs;
    int alignment = ZorAlignLeft;
    int bullet = 0; // bullet kind
    WORD code = 0;  // bullet character or numbering scheme
    int level = 0;
    float leftMargin = 0, indent = 0;     // pixels
    const char16_t* bulletFace = nullptr; // a face of its own for a character bullet
    int bulletPercent = 100;              // bullet size in percent of the text
};

// Frame in pixels of the unscaled page, and the text inside it. Page fills it by position in brace
// lists, so a new field belongs at the end. A negative selectFrom means no selection is drawn.
struct Box
{
    float x, y, w, h;
    std::vector<Paragraph> paragraphs;
    int anchor = ZorAnchorTop;
    int vertical = 0;
    int wrap = 1;
    float rotation = 0;
    int selectFrom = -1, selectCount = 0;
};

// Face, language, colour and styles stay at Run's defaults; callers set them on the returned run
// before passing it to P.
Run R(std::u16string text, float size = 16)
{
    Run run;
    run.text = std::move(text);
    run.size = size;
    return run;
}

Paragraph P(std::vector<Run> runs, int alignment = ZorAlignLeft)
{
    Paragraph p;
    p.runs = std::move(runs);
    p.alignment = alignment;
    return p;
}

// Turns a run into the font its characters are inserted with. The face is interned under the
// default key, the same key MakeShape gives the text object and Fill uses for bullet faces. All of
// them must agree, because the font carries only an index into that table.
CZorTextFont FontOf(const Run& run)
{
    CZorTextFont font;
    font.SetSize(run.size);
    font.SetLanguage(run.language);
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    const int faces = InternFaceName(CQelStringW(run.face), table, FaceTableKey());
    // A negative result is no index; cast to WORD, -1 would become 65535. In that case the font
    // keeps the face it was made with.
    if (faces >= 0) font.SetFaceIndex(WORD(faces));
    if (run.bold) font.SetBold(true);
    if (run.italic) font.SetItalic(true);
    if (run.underline) font.SetInt(ZorFontKey::Underline, 1, PARAM_LONG);
    if (run.strike) font.SetInt(ZorFontKey::Strikeout, 1, PARAM_LONG);
    // The sign picks the call and is passed on with the value: 30 gives a superscript of 30, -25 a
    // subscript of -25. At 0 neither call is made.
    if (run.raise > 0) font.SetSuperscript(true, SHORT(run.raise));
    if (run.raise < 0) font.SetSubscript(true, SHORT(run.raise));
    font.UpdateRegularFlag();
    return font;
}

// Fills the text with the paragraphs.
void Fill(CZorTextObject& text, const Box& box)
{
    // Characters live in the string and paragraph bounds in the document. Both are edited directly
    // here, so each change to one has to be matched in the other.
    CZorTextString& string = *text.GetString();
    CZorTextDocument& document = *text.GetDocument();
    for (size_t p = 0; p < box.paragraphs.size(); ++p) {
        const Paragraph& paragraph = box.paragraphs[p];
        // The text starts with one paragraph, which the first entry uses as it is. Each later
        // entry splits off from the paragraph before it, at the last character of the string.
        if (p > 0) document.SplitParagraph(int(p) - 1, string.Length() - 1, nullptr, false);
        CZorTextFont last;
        for (const Run& run : paragraph.runs) {
            last = FontOf(run);
            // Inserting before the final character keeps the end mark last and the runs in order.
            // If the string holds only its mark, "bold " goes in at 0; the length is then 6, so
            // "italic " goes in at 5, right behind it.
            string.InsertText(string.Length() - 1, run.text.data(), int(run.text.size()), last,
                              CZorTextBrush(run.colour), 0);
            // The paragraph's length must grow by the same count, because the position of the mark
            // below is worked out from it.
            document.AdjustLength(int(p), int(run.text.size()));
        }
        // The length leaves out the mark, so start plus length lands on it. For a first paragraph
        // "Bottom" that is 0 + 6 = 6.
        const int markAt =
            int(document.ParagraphAt(int(p))->GetStart() + document.ParagraphAt(int(p))->GetLength());
        // The mark takes the font and colour of the last run. A paragraph without runs gets a
        // default font and colour, and the test keeps back() from being called on an empty vector.
        string.At(markAt).SetRunFormat(
            last, CZorTextBrush(paragraph.runs.empty() ? Color() : paragraph.runs.back().colour));
        CZorTextParaData data;
        data.SetAlignment(paragraph.alignment);
        data.SetLevel(SHORT(paragraph.level));
        data.SetLatinLineBreak(false);
        data.SetLeftMargin(paragraph.leftMargin * kUnitsPerPixel);
        data.SetIndent(paragraph.indent * kUnitsPerPixel);
        if (paragraph.bullet) {
            data.SetBulletKind(paragraph.bullet);
            data.SetBulletCode(paragraph.code);
            if (paragraph.bulletFace) {
                // A bullet face of its own takes two settings: the bullet stops following the
                // text's face, and then it gets its own index. Without a bulletFace neither is
                // touched.
                data.SetBulletFontFollowsText(false);
                data.SetBulletFont(
                    WORD(InternFaceName(CQelStringW(paragraph.bulletFace),
                                        TextFontManagerObject()->GetFaceNameTable(), FaceTableKey())));
            }
            // 100 percent is the text's own size, so the bullet is simply left following the text.
            if (paragraph.bulletPercent != 100) {
                data.SetBulletSizeFollowsText(false);
                data.SetBulletSize(WORD(paragraph.bulletPercent));
            }
        }
        document.ParagraphAt(int(p))->SetParaData(data);
    }
    // Anchor, direction and wrap go into the document's base set, since they hold for the whole
    // text and not for one paragraph.
    ParamSetInt(document.BaseSet(), ZorBodyKey::Anchor, box.anchor, PARAM_LONG);
    ParamSetInt(document.BaseSet(), ZorBodyKey::Vertical, box.vertical, PARAM_LONG);
    ParamSetInt(document.BaseSet(), ZorBodyKey::WordWrap, box.wrap, PARAM_LONG);
    // The content was changed underneath the layout, so the layout is marked as out of date once
    // all edits are done.
    text.SetLayoutDirty(1);
}

// Builds the boxes in unscaled pixels, for a page of 940 by 620. Their order is the drawing order,
// so where two overlap the later one lies on top. Boxes placed beyond that size fall outside the
// bitmap.
std::vector<Box> Page()
{
    std::vector<Box> boxes;
    const Color red = Color::FromRgb(200, 30, 30), blue = Color::FromRgb(30, 70, 200),
                green = Color::FromRgb(20, 140, 60);

    // Latin word wrap, two paragraphs.
    boxes.push_back({20,
                     20,
                     280,
                     170,
                     {P({R(u"The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor "
                           u"jugs; how vexingly quick daft zebras jump!")}),
                      P({R(u"A second paragraph follows the first one after its lines.", 14)})}});

    // Alignments.
    boxes.push_back(
        {320,
         20,
         280,
         170,
         {P({R(u"Left aligned text stays at the left edge.", 14)}),
          P({R(u"Centred text sits in the middle.", 14)}, ZorAlignCentre),
          P({R(u"Right aligned text ends at the right.", 14)}, ZorAlignRight),
          P({R(u"Justified text spreads its lines to both edges of the frame, all but the last.", 14)},
            ZorAlignJustify)}});

    // Bullets and numbering with a hanging indent.
    {
        Box b{620, 20, 300, 170, {}};
        // Appends to b by reference, so all items have to be added before b is copied into boxes.
        auto item = [&](std::u16string text, int kind, WORD code, int level) {
            Paragraph p = P({R(std::move(text), 15)});
            p.bullet = kind;
            p.code = code;
            p.level = level;
            // Each level moves the text in by 24 pixels, and the negative indent pulls the first
            // line back by 22 to make room for the bullet. Level 0 has its text at 24 and its
            // first line at 2; level 2 has them at 72 and 50.
            p.leftMargin = 24.0f + 24.0f * float(level);
            p.indent = -22;
            b.paragraphs.push_back(p);
        };
        item(u"A character bullet", ZorBulletCharacter, 0x2022, 0);
        item(u"Another bullet that wraps onto a second line under its text", ZorBulletCharacter, 0x2022, 0);
        // For numbered items the code is the scheme, not a character. No number is given anywhere;
        // the two items merely share scheme and level and follow each other.
        item(u"Numbered one", ZorBulletAutoNumber, 0x0001, 1);
        item(u"Numbered two", ZorBulletAutoNumber, 0x0001, 1);
        item(u"Lettered (a)", ZorBulletAutoNumber, 0x0042, 2);
        boxes.push_back(b);
    }

    // Faces, sizes, colours and styles.
    {
        // Runs are joined with nothing between them, so the spaces between words have to be part
        // of the run texts.
        Run serif = R(u"Serif 20 red ", 20);
        serif.face = u"DejaVu Serif";
        serif.colour = red;
        Run sans = R(u"sans 12 blue ", 12);
        sans.colour = blue;
        Run mono = R(u"mono 16 green", 16);
        mono.face = u"DejaVu Sans Mono";
        mono.colour = green;
        Run bold = R(u"bold ", 16);
        bold.bold = 1;
        Run italic = R(u"italic ", 16);
        italic.italic = 1;
        Run under = R(u"underlined ", 16);
        under.underline = 1;
        // Two underlined runs of different colour meet here, which shows how the line passes from
        // one run to the next.
        Run under2 = R(u"joined", 16);
        under2.underline = 1;
        under2.colour = red;
        Run strike = R(u" struck", 16);
        strike.strike = 1;
        Run e = R(u"E = mc", 18), two = R(u"2", 18), and_ = R(u"   H", 18), sub = R(u"2", 18),
            o = R(u"O", 18);
        two.raise = 30;
        sub.raise = -25;
        boxes.push_back(
            {20,
             210,
             280,
             170,
             {P({serif, sans, mono}), P({bold, italic, under, under2, strike}), P({e, two, and_, sub, o})}});
    }

    // Tabs and anchoring.
    boxes.push_back({320, 210, 135, 170, {P({R(u"Bottom", 14)}), P({R(u"anchored", 14)})}, ZorAnchorBottom});
    // The two anchoring boxes share the width of the box above them: 320 + 135 = 455, a gap of 10,
    // then 465 + 135 = 600.
    boxes.push_back({465, 210, 135, 170, {P({R(u"Middle", 14)}, ZorAlignCentre)}, ZorAnchorMiddle});
    {
        // Tabs, and a selection over two lines.
        Box b{620,
              210,
              300,
              80,
              {P({R(u"Tab\tstops\tevery\t2.5 cm", 14)}), P({R(u"Part of this is selected", 14)})}};
        // Positions count through the whole text, with a paragraph mark as one character. The
        // first paragraph has 22 characters and its mark is at 22, so 12 characters from 18 cover
        // "5 cm", the mark and "Part of". Changing either text moves the selection.
        b.selectFrom = 18;
        b.selectCount = 12;
        boxes.push_back(b);
    }

    // A turned shape.
    {
        Box b{640, 300, 260, 70, {P({R(u"Turned by 10 degrees", 16)})}};
        b.rotation = 10;
        boxes.push_back(b);
    }

    // Korean, Japanese, Arabic.
    {
        Run korean =
            R(u"다람쥐 헌 쳇바퀴에 타고파. 키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다.",
              16);
        // Face and language are set together; a run that sets neither stays with Liberation Sans
        // and en-US.
        korean.face = u"NanumGothic";
        korean.language = u"ko-KR";
        Run japanese = R(u"いろはにほへと　ちりぬるを。色は匂へど散りぬるを、我が世誰ぞ常ならむ。", 16);
        japanese.face = u"Noto Sans CJK JP";
        japanese.language = u"ja-JP";
        Run arabic = R(u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", 18);
        arabic.face = u"DejaVu Sans";
        arabic.language = u"ar-SA";
        boxes.push_back({20, 400, 280, 200, {P({korean}), P({japanese}), P({arabic})}});
    }

    // Vertical Japanese text.
    {
        Run japanese = R(u"縦書きの日本語の文章です。句読点、括弧「かっこ」も。", 16);
        japanese.face = u"Noto Sans CJK JP";
        japanese.language = u"ja-JP";
        Box b{320, 400, 140, 200, {P({japanese})}};
        b.vertical = 1;
        boxes.push_back(b);
    }

    // Picture bullets from the gallery and a symbol-face bullet.
    {
        Box b{700, 480, 220, 120, {}};
        // Like the item helper above but without levels: text at 26, first line at 2. A null face
        // and 100 percent leave the bullet following the text.
        auto item = [&](std::u16string text, int kind, WORD code, const char16_t* face, int percent) {
            Paragraph p = P({R(std::move(text), 15)});
            p.bullet = kind;
            p.code = code;
            p.leftMargin = 26;
            p.indent = -24;
            p.bulletFace = face;
            p.bulletPercent = percent;
            b.paragraphs.push_back(p);
        };
        item(u"Picture bullet", ZorBulletPicture, 0, nullptr, 100);
        item(u"Another picture", ZorBulletPicture, 3, nullptr, 100);
        // The private-use code means something only in the symbol face, so the bullet gets a face
        // of its own while the item's text keeps the default one.
        item(u"Wingdings square", ZorBulletCharacter, 0xF0A7, u"Wingdings", 100);
        // 150 percent of the 15 of the text gives a dash of size 22.5.
        item(u"Large dash bullet", ZorBulletCharacter, 0x2013, nullptr, 150);
        boxes.push_back(b);
    }

    // Text that overflows its frame.
    boxes.push_back(
        {480,
         400,
         200,
         60,
         {P({R(u"This text is longer than its frame is high, so it runs out below the frame.", 14)})}});

    return boxes;
}

// Makes the shape with its fill, outline and text. The text is given a plain pointer to the shape
// and is then handed to that same shape. It also gets the address of g_rules, which as a global
// outlives the shapes.
std::unique_ptr<Shape> MakeShape(const Box& box)
{
    auto shape = Shape::CreateInFrame(OptRectF{1, box.x * kUnitsPerPixel, box.y * kUnitsPerPixel,
                                               box.w * kUnitsPerPixel, box.h * kUnitsPerPixel},
                                      box.rotation);
    shape->SetFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(245, 245, 235))));
    // The outline is one pixel wide on the unscaled page.
    shape->SetLine(UniquePtr<Pen>::Adopt(
        Pen::Create(Color::FromRgb(160, 160, 160), kUnitsPerPixel, Render::CompoundSingle, Render::DashSolid,
                    Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                    Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter)));
    auto text = CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), shape.get(), &g_rules, 0,
                                       FaceTableKey());
    // The text is filled before SetContents, because the move leaves this pointer empty.
    Fill(*text, box);
    shape->SetContents(std::move(text));
    return shape;
}

} // namespace

// Returns 0 when the PNG was saved or help was asked for, 2 when the output name is missing and 1
// when drawing or saving fails.
int main(int argc, char** argv)
{
    if (QelTool::AsksForHelp(argc, argv)) {
        std::printf("usage: %s OUTPUT.png [color|gray|bw] [scale]\n", argv[0]);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [color|gray|bw] [scale]\n", argv[0]);
        return 2;
    }
    const std::string output = QelTool::FromCurrentFolder(argv[1]);
    // 0 is the colour view. "color" needs no test of its own, and an unknown word gives colour as
    // well.
    uint32_t view = 0;
    if (argc > 2 && std::strcmp(argv[2], "gray") == 0) view = kDrawFlagGrayscaleView;
    if (argc > 2 && std::strcmp(argv[2], "bw") == 0) view = kDrawFlagBlackWhiteView;
    float scale = argc > 3 ? float(std::atof(argv[3])) : 1.0f;
    // atof gives 0 for text that is no number, which falls back to 1 here. Testing for the valid
    // range and negating it also catches NaN, for which every comparison is false.
    if (!(scale > 0.1f && scale <= 8.0f)) scale = 1.0f;

    StartEngines();
    int result = 1;
    {
        // The block ends before StopEngines, so the shapes, their text and the surface are
        // destroyed while the engines still run.
        std::vector<std::unique_ptr<Shape>> shapes;
        std::vector<Box> boxes = Page();
        for (const Box& box : boxes)
            shapes.push_back(MakeShape(box));
        // Fractions of a pixel are cut off: a scale of 1.5 gives 1410 by 930.
        const Render::SizeI size{LONG(940 * scale), LONG(620 * scale)};
        auto surface = std::make_unique<Surface>(size, PointF{0, 0}, nullptr, nullptr);
        if (surface->GetImpl()) {
            // From here on the surface does the scaling, so shapes are drawn with their page
            // coordinates unchanged.
            surface->SetScale(scale);
            Render::SolidBrush white(Render::ResolvedColor::FromRgb(255, 255, 255));
            // White goes down before any shape. 10000 is more than the largest bitmap the scale
            // allows, 7520 by 4960.
            surface->GetImpl()->FillRect(OptRect{1, 0, 0, 10000, 10000}, white.GetImpl());
            for (size_t i = 0; i < shapes.size(); ++i) {
                shapes[i]->Draw(*surface, Qel::Type::Flag(view, 0));
                // shapes and boxes were filled in the same order, so one index serves both.
                if (boxes[i].selectFrom >= 0) {
                    SharePtr<Contents> contents;
                    shapes[i]->GetContents(contents);
                    // The selected range is drawn after the shape and so lands on top of it. The
                    // cast gives null for contents that are not text, and those are skipped.
                    if (auto* text = dynamic_cast<CZorTextObject*>(contents.Get()))
                        text->DrawWithRange(*surface, Qel::Type::Flag(view, 0), boxes[i].selectFrom,
                                            boxes[i].selectCount);
                }
            }
            // The surface is given up to get its image, so all drawing has to be finished by now.
            std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
            if (image &&
                image->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(output).c_str()), kImagePng, 96.0f))
                result = 0;
        }
    }
    StopEngines();
    Render::ReleaseRenderEngine();
    // Reached with result still 1 if the surface, the image or the save failed; the message is the
    // same for all three.
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], output.c_str());
    return result;
}
