/*
 * Records text instead of drawing it: the drawing calls of the text engine become pieces with
 * device pixel boxes, kept in a tree of text, paragraph, word and piece for later animation. The
 * calls have to come in order: a text block, a paragraph, then runs of glyphs, each followed by
 * its effects and lines. m_word is where new pieces go and is null outside a visible paragraph,
 * which makes the recording calls do nothing. m_runStart is the index of the latest run's first
 * piece, so effects and lines reach that run alone. The end of the paragraph cuts the collected
 * pieces into words.
 */
#include "animation/engine/textanimationpainter.h"

#include "animation/core/ruzutext.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/text.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/style/shapesurface.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/textfont.h"
#include "text/fonts/textstrings.h"
#include "text/model/textparadata.h"

#include <cmath>
#include <new>

using Qel::Gdiplus::Graphics;
using Qel::Gdiplus::Matrix;
using Qel::Gdiplus::PointF;
using Qel::Gdiplus::RectF;

namespace Stsa {

namespace TextAnimationPainterImpl {

// How clusters are measured: horizontally, in vertical text, or standing
// upright one below the other (stacked letters).
constexpr int kHorizontalMeasure = 9;
// Differs from the horizontal value by bit 2, the vertical flag of GDI+ driver strings. Both hold
// bit 1, the cmap lookup, which lets character codes be passed where glyph indices would stand.
constexpr int kVerticalMeasure = 11;
constexpr int kStackedMeasure = kVerticalMeasure | Qel::Gdiplus::DriverStringOptionsUpright;

int MeasureFlags(int vertical)
{
    // Stacked text has to be tested first, as the line below takes every other nonzero direction
    // for vertical.
    if (vertical == ZorPainterStacked) return kStackedMeasure;
    return vertical ? kVerticalMeasure : kHorizontalMeasure;
}

// Rounds half away from zero.
int RoundAway(float v)
{
    // 2.5 gives 3 and -2.5 gives -3; the cast alone would cut both towards zero.
    return static_cast<int>(v >= 0 ? v + 0.5f : v - 0.5f);
}

// A COLORREF (red in the low byte) as an opaque ARGB colour.
DWORD ArgbOf(COLORREF c)
{
    // Swaps red and blue: 0x000080FF (red FF, green 80, blue 00) becomes 0xFFFF8000.
    return 0xFF000000u | (DWORD(c & 0xFF) << 16) | (DWORD(c) & 0xFF00) | ((DWORD(c) >> 16) & 0xFF);
}

// Cuts towards zero, so -3.7 gives -3. Infinity and NaN give 0, because converting them to int is
// undefined.
int Trunc(float v)
{
    return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0;
}

PointF Map(const Matrix& m, float x, float y)
{
    PointF p{x, y};
    m.TransformPoints(&p, 1);
    return p;
}

// The face that measures old-Hangul syllables while the text engine has no
// face that composes them.
const CQelStringW& JamoFallbackFaceName()
{
    // Read from the string resources on the first call and kept for the life of the process.
    static const CQelStringW face = TextEngineString(IDS_TEXT_FACE_LAST_RESORT);
    return face;
}

} // namespace TextAnimationPainterImpl

CZorTextAnimationContainerPainter::CZorTextAnimationContainerPainter(
    Graphics* graphics, FaceNameTable* table, CZorTextAnimationContainerList& container)
    : CZorTextGdiplusPainter(graphics, table, 0, 0), m_container(container)
{}

// Gives the matrix from text coordinates to device pixels. The painter's text transform is put on
// the graphics only to be read back, and the old one is restored at once. Without a graphics the
// result is the identity.
Matrix CZorTextAnimationContainerPainter::DeviceMatrix()
{
    Matrix m;
    Graphics* g = GetGraphics();
    if (!g) return m;
    const std::optional<Matrix> saved = ApplyTextTransform();
    g->GetTransform(&m);
    RestoreTransform(saved);
    // The show turns the whole text itself: the pieces stay upright.
    if (const int angle = GetRotation()) {
        // Appending makes the counter-turn act after the text transform, so a text turned by 30
        // degrees is turned back by 30 about the same centre.
        POINT centre{0, 0};
        GetRotationCentre(&centre);
        m.RotateAt(-float(angle), PointF{float(centre.x), float(centre.y)},
                   Qel::Gdiplus::MatrixOrder::Append);
    }
    return m;
}

// Opens a new text in the container and forgets the previous paragraph and word, so nothing is
// recorded until BeginParagraph. A font scale of 0 or less is stored as 0, the mark for "not given
// yet".
void CZorTextAnimationContainerPainter::BeginTextBlock(DWORD a, DWORD b, DWORD c, LONG left, LONG top,
                                                       LONG right, LONG bottom, float angle, int moved)
{
    // A text that gives no font scale takes the painter's zoom at its first
    // run (the text's own scale).
    m_text = m_container.AddContainer(int(a), BYTE(b), int(c) > 0 ? int(c) : 0,
                                      RECT{left, top, right, bottom}, angle, moved);
    m_paragraph = nullptr;
    m_word = nullptr;
    m_runStart = -1;
}

// Only lets go of the current text; what was recorded stays in the container.
void CZorTextAnimationContainerPainter::ResetTextBlock()
{
    m_text = nullptr;
    m_paragraph = nullptr;
    m_word = nullptr;
    m_runStart = -1;
}

// A hidden paragraph leaves m_word null, so its glyphs, pictures and lines are dropped.
void CZorTextAnimationContainerPainter::BeginParagraph(int level, int index, int visible)
{
    if (!visible || !m_text) return;
    m_paragraph = m_text->AddParagraph(level, index);
    m_word = m_paragraph->AddWord();
    m_runStart = 0;
}

void CZorTextAnimationContainerPainter::EndParagraph(int visible)
{
    if (!visible) return;
    if (m_paragraph && m_word) {
        // The paragraph's pieces came as one group: cut it into words; a
        // group of one or two pieces stays whole.
        TrimBlankPieces(*m_word);
        // Each round leaves the first word in m_word and goes on with the remainder as a new word
        // of the paragraph. The split may leave blanks at the cut, hence the second trim.
        while (m_word->pieces.size() >= 3) {
            auto next = std::make_unique<CZorTextAnimationWord>();
            if (!SplitAtFirstWord(*m_word, *next)) break;
            TrimBlankPieces(*m_word);
            m_word = m_paragraph->AppendWord(std::move(next));
        }
    }
    m_paragraph = nullptr;
    m_word = nullptr;
    m_runStart = -1;
}

// Adds one piece for each cluster of the run, a cluster being what the old-Hangul checker returns
// as a unit, so a syllable made of several characters stays together. Position, box and font are
// fixed here; effects and lines come with later calls.
void CZorTextAnimationContainerPainter::RecordGlyphs(const WCHAR* text, int count,
                                                     const TextPointF* positions, const CZorTextFont* font,
                                                     COLORREF colour, DWORD, int asLetters)
{
    using namespace TextAnimationPainterImpl;
    if (!m_word || !text || count <= 0) return;
    const Matrix device = DeviceMatrix();
    const PointF origin = Map(device, 0, 0);
    const float em = GetPixelFontSize();
    // The pieces keep the line direction: horizontal, vertical or stacked.
    const int vertical = IsVertical();
    const int flags = MeasureFlags(vertical);
    // Set before any piece is added, so that ApplyRunEffect and RecordTextLine start at this run
    // and leave earlier runs and bullets alone.
    m_runStart = static_cast<int>(m_word->pieces.size());
    if (m_text && m_text->fontScale <= 0) m_text->fontScale = GetZoom();
    const int flag1 = font && font->GetInt(ZorFontKey::Underline) > 0 ? 1 : 0;
    const int flag2 = font && font->GetInt(ZorFontKey::Strikeout) > 0 ? 1 : 0;
    CZorTextFont pieceFont = font ? *font : CZorTextFont();
    // The piece's font has both lines switched on whatever the run says; the run's own setting is
    // kept in runUnderline and runStrike.
    pieceFont.SetInt(ZorFontKey::Underline, 1, PARAM_LONG);
    pieceFont.SetInt(ZorFontKey::Strikeout, 1, PARAM_LONG);
    pieceFont.UpdateRegularFlag();
    // Without a face that composes old-Hangul syllables, their clusters are
    // measured with the text engine's fallback face; every other cluster
    // (and every cluster while that face exists) with the run's font.
    const bool jamoFallback = IsOldHangulOff();

    // The checker is a shared instance, so it is loaded with this run here and its scan is reset
    // after the loop, also when the loop breaks off.
    CZorTextOldHangulChecker& checker = *CZorTextOldHangulChecker::Instance();
    checker.SetText(text, count);
    CQelStringW cluster;
    // The scan position is read before NextUnit moves it on, so it is the index of the cluster's
    // first character and picks its entry in positions. With clusters of 1, 3 and 1 characters the
    // indices are 0, 1 and 4.
    for (int at = checker.GetScanPosition(); checker.NextUnit(cluster) > 0; at = checker.GetScanPosition()) {
        if (at < 0 || at >= count || cluster.IsEmpty()) break;
        const WCHAR first = cluster[0];
        Qel::Gdiplus::Font* measureFont = jamoFallback && IsHangulJamo(first)
                                              ? GetFontForFace(JamoFallbackFaceName(), first)
                                              : GetFontForChar(first);
        auto piece = std::make_unique<CZorTextAnimationPiece>(asLetters ? 2 : 1, cluster, vertical);
        piece->runColour = ArgbOf(colour);
        piece->colour = piece->runColour;
        piece->runUnderline = flag1;
        piece->runStrike = flag2;
        piece->font = pieceFont;

        const PointF textAt = positions ? PointF{positions[at].x, positions[at].y} : PointF{0, 0};
        const PointF deviceAt = positions ? Map(device, textAt.X, textAt.Y) : origin;
        piece->originX = deviceAt.X;
        piece->originY = deviceAt.Y;
        // The origin serves as the corner until a box is measured, and remains the corner if
        // measuring fails.
        piece->x = Trunc(deviceAt.X);
        piece->y = Trunc(deviceAt.Y);

        RectF box;
        bool measured = false;
        if (measureFont) {
            // Only the first character is measured; it stands for the whole cluster.
            const WORD glyph = first;
            Graphics* g = GetGraphics();
            measured = g && g->MeasureDriverString(&glyph, 1, measureFont, &textAt, flags, &device, &box) ==
                                Qel::Gdiplus::Status::Ok;
        } else if (MeasureGlyphBox(nullptr, &box, first, textAt, flags)) {
            // This box comes back in text coordinates, while MeasureDriverString was given the
            // device matrix. Two opposite corners are mapped, and as a turn or mirroring can swap
            // them, the smaller values give the corner and the absolute differences the size.
            const PointF a = Map(device, box.X, box.Y);
            const PointF b = Map(device, box.X + box.Width, box.Y + box.Height);
            box = RectF{std::min(a.X, b.X), std::min(a.Y, b.Y), std::fabs(b.X - a.X), std::fabs(b.Y - a.Y)};
            measured = true;
        }
        if (measured) {
            piece->x = Trunc(box.X);
            piece->y = Trunc(box.Y);
            piece->width = Trunc(box.Width);
            piece->height = Trunc(box.Height);
            // A turned line's East Asian letter takes a whole em down the
            // line; stacked letters keep their upright cells.
            if (vertical == ZorPainterVertical && first > 0xFF) {
                // The em is mapped as a vector, so translation does not count, and its length is
                // the same however the line is turned. An em of 20 at a device scale of 1.5 gives
                // at least 30 pixels of height.
                PointF unit{0, em};
                device.TransformVectors(&unit, 1);
                piece->height = std::max(piece->height, Trunc(std::hypot(unit.X, unit.Y)));
            }
        }
        m_word->pieces.push_back(std::move(piece));
    }
    checker.ResetScan();
}

// Stores the effect on the latest run's pieces and widens their boxes so that they cover what the
// effect adds.
void CZorTextAnimationContainerPainter::ApplyRunEffect(int kind, float amount, DWORD value)
{
    using namespace TextAnimationPainterImpl;
    if (!m_word || m_runStart < 0) return;
    for (size_t i = size_t(m_runStart); i < m_word->pieces.size(); ++i) {
        CZorTextAnimationPiece& piece = *m_word->pieces[i];
        // The shadow's colour comes as a COLORREF; the pieces keep ARGB.
        piece.effect = RuzuRunEffect{kind, amount, kind == 1 ? ArgbOf(value) : value};
        // An effect with amount 0 is still stored, but the box keeps its size.
        if (amount == 0) continue;
        // A shadow extends the box to one side. With x 10 and width 20, an amount of 3 gives x 10
        // and width 23; an amount of -3 gives x 7 and width 23, so the right edge stays at 30.
        if (kind == 1) {
            const int grow = Trunc(std::fabs(amount));
            piece.width += grow;
            piece.height += grow;
            if (amount < 0) {
                piece.x += Trunc(amount);
                piece.y += Trunc(amount);
            }
        } else {
            // Other effects grow the box on all four sides: amount 2 turns x 10 and width 20 into
            // x 8 and width 24. Fractions are cut, so an amount below 1 changes nothing.
            const int d = Trunc(amount);
            piece.x -= d;
            piece.y -= d;
            piece.width += 2 * d;
            piece.height += 2 * d;
        }
    }
}

// Records a bullet as a piece of its own. m_runStart is not moved; the next RecordGlyphs sets it
// past the bullet.
void CZorTextAnimationContainerPainter::DrawPicture(const CZorTextBulletRecord& bullet, const RECT* rect,
                                                    int grey)
{
    using namespace TextAnimationPainterImpl;
    if (!m_word || !rect) return;
    const CQelParameterSet& set = bullet.Set();
    // A bullet without a parameter set or without a code gets code 0.
    const int code = set.Get() && set->HasItem(ZorBulletKey::Code) ? ParamGetInt(set, ZorBulletKey::Code) : 0;
    if (m_text && m_text->fontScale <= 0) m_text->fontScale = GetZoom();
    auto piece = std::make_unique<CZorTextAnimationPiece>(WCHAR(code), bullet);
    const float zoom = float(GetZoom());
    const Matrix device = DeviceMatrix();
    // The rectangle is in units at 100 percent zoom: at zoom 150 a left edge of 10 becomes 15
    // before the device matrix is applied.
    const PointF topLeft = Map(device, float(RoundAway(zoom * float(rect->left) / 100.0f)),
                               float(RoundAway(zoom * float(rect->top) / 100.0f)));
    PointF size{float(RoundAway(zoom * float(rect->right - rect->left) / 100.0f)),
                float(RoundAway(zoom * float(rect->bottom - rect->top) / 100.0f))};
    // A size has no position, so it is mapped as a vector; mirroring can make it negative, which
    // the absolute values below undo.
    device.TransformVectors(&size, 1);
    piece->vertical = IsVertical();
    piece->originX = topLeft.X;
    piece->originY = topLeft.Y;
    piece->x = Trunc(topLeft.X);
    piece->y = Trunc(topLeft.Y);
    piece->width = RoundAway(std::fabs(size.X));
    piece->height = RoundAway(std::fabs(size.Y));
    piece->keepColours = grey ? 0 : 1;
    m_word->pieces.push_back(std::move(piece));
}

// Cuts one line under or through the run into a stretch for each piece, so that every piece can
// carry its own part. A stretch goes from the piece's origin to the next one's, the last to the
// line's end: for origins 100, 120 and 145 and an end at 160 they are 100-120, 120-145 and
// 145-160. In vertical text the y values are divided this way instead.
void CZorTextAnimationContainerPainter::RecordTextLine(int which, const POINT* from, const POINT* to,
                                                       int width)
{
    using namespace TextAnimationPainterImpl;
    if (!m_word || m_runStart < 0 || !from || !to) return;
    const Matrix device = DeviceMatrix();
    const PointF a = Map(device, float(from->x), float(from->y));
    const PointF b = Map(device, float(to->x), float(to->y));
    const int x1 = Trunc(a.X), y1 = Trunc(a.Y), x2 = Trunc(b.X), y2 = Trunc(b.Y);
    const size_t end = m_word->pieces.size();
    for (size_t i = size_t(m_runStart); i < end; ++i) {
        CZorTextAnimationPiece& piece = *m_word->pieces[i];
        const CZorTextAnimationPiece* next = i + 1 < end ? m_word->pieces[i + 1].get() : nullptr;
        RuzuTextLine& line = piece.lines[which];
        if (piece.vertical)
            line = RuzuTextLine{x1, Trunc(piece.originY), x2, next ? Trunc(next->originY) : y2, 0};
        else
            line = RuzuTextLine{Trunc(piece.originX), y1, next ? Trunc(next->originX) : x2, y2, 0};
        // Only the low 16 bits of the width are kept.
        line.width = width & 0xFFFF;
        // The text drew the line, also where the run's font has none (a
        // link's underline): the piece draws it too.
        (which == 0 ? piece.runUnderline : piece.runStrike) = 1;
    }
}

void CZorTextAnimationContainerPainter::DrawUnderline(const POINT* from, const POINT* to,
                                                      Qel::Gdiplus::Brush*, int width)
{
    RecordTextLine(0, from, to, width);
}

// The brush is not recorded; index 1 is the strikethrough slot, 0 the underline.
void CZorTextAnimationContainerPainter::DrawStrikethrough(const POINT* from, const POINT* to,
                                                          Qel::Gdiplus::Brush*, int width)
{
    RecordTextLine(1, from, to, width);
}

// Returns null without a device context or container, or when the graphics or the painter cannot
// be made.
std::unique_ptr<CZorTextGdiplusPainter> CreateTextAnimationPainter(HDC deviceContext, FaceNameTable* table,
                                                                   CZorTextAnimationContainerList* container)
{
    if (!deviceContext || !container) return nullptr;
    std::unique_ptr<Graphics> graphics(Graphics::FromHDC(deviceContext));
    if (!graphics) return nullptr;
    std::unique_ptr<CZorTextAnimationContainerPainter> painter;
    try {
        painter = std::make_unique<CZorTextAnimationContainerPainter>(graphics.get(), table, *container);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The painter owns the graphics from here on, not the device context.
    painter->SetDeviceKind(ZorPainterOnDc);
    // Released only after the painter exists and has been told its device kind; until then the
    // unique_ptr frees the graphics on an early return.
    static_cast<void>(graphics.release());
    const RECT empty{0, 0, 0, 0};
    painter->SetBounds(&empty);
    return painter;
}

// Records through the graphics of a surface, which stays with that surface and so has to outlive
// the painter. The container has to point to a CZorTextAnimationContainerList, since the cast from
// void* cannot check it.
std::unique_ptr<IZorTextPainter> CreateTextAnimationPainterOnSurface(Qel::Shape::Surface& surface,
                                                                     FaceNameTable* table, void* container)
{
    // A surface of another renderer fails this cast and gives no painter.
    auto* impl = dynamic_cast<Qel::Shape::Render::GdiplusImpl::SurfaceImpl*>(surface.GetImpl());
    if (!impl || !impl->GetGraphics() || !container) return nullptr;
    auto painter = std::make_unique<CZorTextAnimationContainerPainter>(
        impl->GetGraphics(), table, *static_cast<CZorTextAnimationContainerList*>(container));
    const RECT empty{0, 0, 0, 0};
    painter->SetBounds(&empty);
    return painter;
}

} // namespace Stsa
