// text_png: draws sample runs through the text painter onto a bitmap and
// saves it as a PNG, so that what the painter draws can be looked at.
//
//   text_png OUTPUT.png [zoom]
//
// Rows: Latin text in a face documents name (drawn by its metric-compatible
// stand-in) with bold and italic runs; Korean with an old-Hangul syllable;
// Japanese; Arabic (shaped, and drawn by a fallback face since the run's face
// has no Arabic); symbol-face bullets (private-use codes of Wingdings and
// Symbol); vertical Japanese with a Latin word; underline, a selection mark
// and a caret drawn with the painter's marks. Characters are placed as the
// layout places them: each at the advance the painter measures for it.
#include "app/startup/engines.h"
#include "platform/base/convert.h"
#include "platform/base/jamo.h"
#include "platform/gdiplus/brush.h"
#include "shape/render/renderengine.h"
#include "shape/style/shapesurface.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/paint/textgdipluspainter.h"
#include "tools/toolsupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Shape;

namespace {

struct Sample
{
    const char16_t* text;
    const char16_t* latin;
    const char16_t* eastAsian;
    const char16_t* complex;
    const char16_t* symbol;
    float points;
    bool bold;
    bool italic;
    Qel::Gdiplus::ARGB colour;
};

CZorTextFont MakeFont(const Sample& s, FaceNameTable& table, const FaceTableKey& key)
{
    CZorTextFont font;
    font.SetFaceIndex(WORD(InternFaceNames(CQelStringW(s.symbol), CQelStringW(s.latin),
                                           CQelStringW(s.eastAsian), CQelStringW(s.complex), table, key)));
    font.SetSize(s.points);
    font.SetBold(s.bold);
    font.SetItalic(s.italic);
    return font;
}

// Positions as the layout makes them: one advance after the other, an
// old-Hangul syllable block as one unit as wide as a modern syllable.
std::vector<TextPointF> Place(IZorTextPainter& painter, const std::u16string& text, float x, float y,
                              bool vertical)
{
    std::vector<TextPointF> at;
    for (size_t i = 0; i < text.size();) {
        const int block = QelGetJamoBlock(text.data() + i, int(text.size() - i), nullptr, nullptr, nullptr);
        const size_t n = block > 1 ? size_t(block) : 1;
        float size[2] = {0, 0};
        painter.MeasureChars(n > 1 ? u"\uAC00" : text.data() + i, 1, size);
        for (size_t k = 0; k < n; ++k)
            at.push_back(TextPointF{x, y});
        if (vertical)
            y += size[1];
        else
            x += size[0];
        i += n;
    }
    return at;
}

} // namespace

int main(int argc, char** argv)
{
    if (QelTool::AsksForHelp(argc, argv)) {
        std::printf("usage: %s OUTPUT.png [zoom]\n", argv[0]);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [zoom]\n", argv[0]);
        return 2;
    }
    const std::string output = QelTool::FromCurrentFolder(argv[1]);
    const int zoom = argc > 2 ? std::atoi(argv[2]) : 100;
    StartEngines();
    int result = 1;
    {
        FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
        FaceTableKey key;
        key.values[0] = 0x5A5A;
        table.EnsureKey(key);
        const Render::SizeI size{LONG(760 * zoom / 100), LONG(520 * zoom / 100)};
        auto surface = std::make_unique<Surface>(size, PointF{0, 0}, nullptr, nullptr);
        std::unique_ptr<CZorTextGdiplusPainter> painter(
            surface->GetImpl() ? CreateSurfaceTextPainter(*surface, &table, 0, 0) : nullptr);
        if (painter) {
            Render::SolidBrush white(Render::ResolvedColor::FromRgb(255, 255, 255));
            surface->GetImpl()->FillRect(OptRect{1, 0, 0, 10000, 10000}, white.GetImpl());
            painter->SetFaceTableKey(key);
            painter->SetZoom(zoom);
            const Sample samples[] = {
                {u"Quick brown fox: Arial 0123 ", u"Arial", u"", u"", u"", 20, false, false, 0xFF202020},
                {u"bold Calibri, italic Times", u"Calibri", u"", u"", u"", 20, true, false, 0xFF1F4E9A},
                {u"한국어 옛한글 \u1112\u119E\u11AB\u1100\u119E\u11AF", u"Arial", u"Malgun Gothic", u"", u"",
                 22, false, false, 0xFF202020},
                {u"日本語のテキスト、かな。", u"Arial", u"MS Gothic", u"", u"", 22, false, false, 0xFF8B1A1A},
                {u"مرحبا بالعالم", u"Arial", u"", u"Arial", u"", 24, false, false, 0xFF106020},
                {u"\uF0A7 \uF0D8 \uF0FC \uF076 \uF06C  \uF061\uF062\uF067 \uF0B1\uF0A5", u"Arial", u"", u"",
                 u"Wingdings", 22, false, false, 0xFF202080},
            };
            float y = 40;
            for (size_t i = 0; i < std::size(samples); ++i) {
                Sample s = samples[i];
                // The Greek and math codes of the last row are Symbol's.
                std::u16string text = s.text;
                CZorTextFont font = MakeFont(s, table, key);
                painter->SetFont(font);
                painter->SetVertical(0);
                painter->SetBrush(new Qel::Gdiplus::SolidBrush(s.colour));
                std::vector<TextPointF> at = Place(*painter, text, 20, y, false);
                if (i == 5) {
                    // Codes after the bullets are drawn with Symbol.
                    const size_t split = text.find(u"  ");
                    painter->DrawRun(CQelStringW(text.c_str()), 0, int(split), at.data());
                    Sample symbol = s;
                    symbol.symbol = u"Symbol";
                    painter->SetFont(MakeFont(symbol, table, key));
                    painter->DrawRun(CQelStringW(text.c_str()), int(split), int(text.size() - split),
                                     at.data() + split);
                } else {
                    if (i == 1) {
                        // Split: the second half italic Times.
                        const size_t split = text.find(u", ") + 2;
                        painter->DrawRun(CQelStringW(text.c_str()), 0, int(split), at.data());
                        Sample times = s;
                        times.latin = u"Times New Roman";
                        times.bold = false;
                        times.italic = true;
                        painter->SetFont(MakeFont(times, table, key));
                        at = Place(*painter, text.substr(split), at[split].x, y, false);
                        painter->DrawRun(CQelStringW(text.c_str()), int(split), int(text.size() - split),
                                         at.data());
                    } else {
                        painter->DrawRun(CQelStringW(text.c_str()), 0, int(text.size()), at.data());
                    }
                }
                y += 52;
            }
            // Underline and strike-out of the first row.
            POINT from{20, 44}, to{300, 44};
            Qel::Gdiplus::SolidBrush ink(0xFF202020);
            painter->DrawUnderline(&from, &to, &ink, 1);
            // Vertical Japanese with a Latin word, on a column at x = 700.
            Sample vertical{
                u"縦書きの日本語 Text", u"Arial", u"MS Gothic", u"", u"", 22, false, false, 0xFF202020};
            painter->SetFont(MakeFont(vertical, table, key));
            painter->SetVertical(1);
            painter->SetBrush(new Qel::Gdiplus::SolidBrush(vertical.colour));
            const std::u16string vtext = vertical.text;
            std::vector<TextPointF> vat = Place(*painter, vtext, 700, 20, true);
            painter->DrawRun(CQelStringW(vtext.c_str()), 0, int(vtext.size()), vat.data());
            painter->SetVertical(0);
            // A selection mark over the Japanese row and a caret.
            const RECT selection{18, 180, 140, 210};
            painter->InvertRectangle(&selection);
            POINT caretTop{300, 340}, caretBottom{300, 372};
            painter->InvertLine(&caretTop, &caretBottom);
            painter.reset();
            std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
            if (image &&
                image->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(output).c_str()), kImagePng, 96.0f))
                result = 0;
        }
        table.RemoveKey(key);
    }
    StopEngines();
    Render::ReleaseRenderEngine();
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], output.c_str());
    return result;
}
