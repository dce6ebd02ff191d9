// The text animation container painter: a text painter that the text engine
// draws a shape's text with when the show prepares the text for animations.
// Instead of drawing glyphs it records what would be drawn into the show's
// animated text records (ruzutext.h): a container per text body, its visible
// paragraphs, their word groups and one piece per letter or bullet, each with
// its text, font, colour, origin and box in device pixels (the text's
// rotation turned back), the shadow or outline of its run and the text lines
// under or through it. At the end of a paragraph its letters are cut into
// word groups by the show's word cutting.
//
// Records belong to the container list; the painter keeps only where it
// records.
#pragma once

#include "text/paint/textgdipluspainter.h"

namespace Qel::Shape {
class Surface;
}

namespace Stsa {

class CZorTextAnimationContainerList;
class CZorTextAnimationParagraph;
class CZorTextAnimationWord;
class CZorTextAnimationPiece;
class CZorTextAnimationContainer;

class CZorTextAnimationContainerPainter final : public CZorTextGdiplusPainter
{
public:
    CZorTextAnimationContainerPainter(Qel::Gdiplus::Graphics* graphics, FaceNameTable* table,
                                      CZorTextAnimationContainerList& container);

    // Nothing is drawn.
    void DrawRun(const CQelStringW&, int, int, const TextPointF*) override {}
    int InvertRectangle(const RECT*) override { return 1; }

    void BeginTextBlock(DWORD a, DWORD b, DWORD c, LONG left, LONG top, LONG right, LONG bottom, float angle,
                        int moved) override;
    void ResetTextBlock() override;
    void BeginParagraph(int level, int index, int visible) override;
    void EndParagraph(int visible) override;
    int IsRecordingPainter() override { return 1; }
    void RecordGlyphs(const WCHAR* text, int count, const TextPointF* positions, const CZorTextFont* font,
                      COLORREF colour, DWORD value, int asLetters) override;
    void ApplyRunOffsetEffect(float amount, COLORREF value) override { ApplyRunEffect(1, amount, value); }
    void ApplyRunWidenEffect(float amount, DWORD value) override { ApplyRunEffect(2, amount, value); }
    // Picture bullets become bullet pieces.
    void DrawPicture(const CZorTextBulletRecord& bullet, const RECT* rect, int grey) override;
    // The two kinds of text line go onto the pieces of the current run.
    void DrawUnderline(const POINT* from, const POINT* to, Qel::Gdiplus::Brush* brush, int width) override;
    void DrawStrikethrough(const POINT* from, const POINT* to, Qel::Gdiplus::Brush* brush,
                           int width) override;

    // Where recording stands (null between texts or paragraphs).
    CZorTextAnimationContainer* CurrentContainer() const { return m_text; }
    CZorTextAnimationParagraph* CurrentParagraph() const { return m_paragraph; }
    CZorTextAnimationWord* CurrentWord() const { return m_word; }

private:
    // Painter coordinates to device pixels with the text's rotation turned back.
    Qel::Gdiplus::Matrix DeviceMatrix();
    void ApplyRunEffect(int kind, float amount, DWORD value);
    void RecordTextLine(int which, const POINT* from, const POINT* to, int width);

    CZorTextAnimationContainerList& m_container;
    CZorTextAnimationContainer* m_text = nullptr;
    CZorTextAnimationParagraph* m_paragraph = nullptr;
    CZorTextAnimationWord* m_word = nullptr;
    int m_runStart = -1; // the first piece of the run in the current word
};

// A painter on the device context that records into the container; null
// for a null device context or container (the device context stays the
// caller's).
[[nodiscard]] std::unique_ptr<CZorTextGdiplusPainter>
CreateTextAnimationPainter(HDC deviceContext, FaceNameTable* table,
                           CZorTextAnimationContainerList* container);
// The same on a render surface's graphics (the text engine's maker).
[[nodiscard]] std::unique_ptr<IZorTextPainter>
CreateTextAnimationPainterOnSurface(Qel::Shape::Surface& surface, FaceNameTable* table, void* container);

} // namespace Stsa
