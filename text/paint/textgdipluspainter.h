// CZorTextGdiplusPainter: the text painter on the drawing layer. It measures
// characters and reports font metrics for the layout, and draws laid-out
// runs, lines, marks and pictures, on a window's or the screen's device
// context, a device context given by the caller, or the graphics of a render
// surface. The device font of every character is the face the face choice
// gives it (its run font, script, theme fonts, coverage and fallbacks); a
// face the drawing layer cannot draw is drawn from glyph outlines of a GDI
// font instead.
#pragma once

#include "platform/gdiplus/types.h"
#include "text/fonts/facetablekey.h"
#include "text/paint/textpainter.h"

#include <cstdint>
#include <memory>
#include <optional>

class CZorTextOldHangulChecker;

namespace Qel::Gdiplus {
class Font;
class Graphics;
class GraphicsPath;
class ImageAttributes;
} // namespace Qel::Gdiplus
namespace Qel::Shape {
class Surface;
}

// Device kinds: how the painter's device was obtained.
constexpr int ZorPainterOnSurface = 0;
constexpr int ZorPainterOnWindow = 1;
constexpr int ZorPainterOnDc = 2;
constexpr int ZorPainterOnImage = 3;
constexpr int ZorPainterOnPaint = 4;

// Bit of the first draw option: keep the text rendering hint for small text.
constexpr DWORD ZorPainterKeepTextHint = 0x400000;

struct TextPainterCharFace;
struct TextPainterDeviceFont;
struct TextPainterFamily;

class CZorTextGdiplusPainter : public IZorTextPainter
{
public:
    // Sets the graphics' quality modes (anti-aliased shapes and text, bicubic
    // pictures, pixel units). The graphics is owned unless the device kind
    // stays ZorPainterOnSurface.
    CZorTextGdiplusPainter(Qel::Gdiplus::Graphics* graphics, FaceNameTable* table, DWORD option1,
                           DWORD option2);
    ~CZorTextGdiplusPainter() override;
    CZorTextGdiplusPainter(const CZorTextGdiplusPainter&) = delete;
    CZorTextGdiplusPainter& operator=(const CZorTextGdiplusPainter&) = delete;

    // Measuring.
    int MeasureChars(const WCHAR* text, unsigned count, float size[2]) override;
    int MeasureString(const CQelStringW& text, float size[2]) override;
    int MeasureBounds(const WCHAR* text, unsigned count, float size[2]) override;
    float MeasureKerning(WCHAR first, WCHAR second) override;
    // A subclass that measures otherwise gives false.
    bool GetMeasureContext(TextMeasureContext& out) override;

    // Text.
    int DrawString(int x, int y, const CQelStringW& text) override;
    void DrawPositionedString(int x, int y, const std::vector<TextXPosition>* positions,
                              const CQelStringW& text) override;
    void DrawRun(const CQelStringW& run, int start, int count, const TextPointF* positions) override;
    void DrawRunOutline(const CQelStringW& run, int start, int count, const TextPointF* positions,
                        Qel::Gdiplus::Brush* brush, float width, int compound) override;

    // Capture hooks: nothing is captured.
    void BeginTextBlock(DWORD, DWORD, DWORD, LONG, LONG, LONG, LONG, float, int) override {}
    void ResetTextBlock() override {}
    void BeginParagraph(int, int, int) override {}
    void EndParagraph(int) override {}
    int IsRecordingPainter() override { return 0; }
    void CaptureReserved(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override {}
    void RecordGlyphs(const WCHAR*, int, const TextPointF*, const CZorTextFont*, COLORREF, DWORD,
                      int) override
    {}
    void ApplyRunOffsetEffect(float, COLORREF) override {}
    void ApplyRunWidenEffect(float, DWORD) override {}

    // Marks, lines and pictures.
    // The bullet's picture from the bullet picture source, drawn as
    // DrawImage draws; nothing without a source or a picture.
    void DrawPicture(const CZorTextBulletRecord& bullet, const RECT* rect, int grey) override;
    void DrawUnderline(const POINT* from, const POINT* to, Qel::Gdiplus::Brush* brush, int width) override;
    void DrawLine(const POINT* from, const POINT* to, DWORD rgb, unsigned width, int dashStyle) override;
    void DrawStrikethrough(const POINT* from, const POINT* to, Qel::Gdiplus::Brush* brush,
                           int width) override;
    void DrawRectangle(COLORREF colour, const RECT* rect, int width) override;
    int FillRectangle(int x, int y, int width, int height, DWORD argb, int antialias) override;
    int FillRect(const RECT* rect, DWORD argb, int antialias) override;
    int InvertRectangle(const RECT* rect) override;
    int DrawDottedXorLine(const POINT* from, const POINT* to) override;
    int InvertLine(const POINT* from, const POINT* to) override;
    int InvertRectangleInterior(const RECT* rect) override;
    void DrawPainterImage(int x, int y, IZorTextPainter* source) override;
    int DrawImage(Qel::Gdiplus::Image* const* image, const RECT* rect, int grey) override;
    int DrawImagePart(Qel::Gdiplus::Image* const* image, int x, int y, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight) override;

    // State.
    void SetFont(const CZorTextFont& font) override;
    void SetBrush(Qel::Gdiplus::Brush* brush) override;
    Qel::Gdiplus::Brush* GetBrush() override;
    void SetDrawFlag(int flag) override { m_drawFlag = flag; }
    void SetZoom(int percent) override;
    int GetZoom() override;
    void SetOriginF(float x, float y) override;
    void SetOrigin(int x, int y) override;
    const float* GetOrigin() override;
    SHORT GetDpi() override { return 96; }
    void GetBounds(RECT* out) override;
    void SetBounds(const RECT* bounds) override;
    void SetVertical(int vertical) override;
    int IsVertical() override;
    WORD GetFontPixelHeight() override;
    SHORT GetAscent(WCHAR ch) override;
    SHORT GetDescent(WCHAR ch) override;
    float GetLineHeight() override;
    int GetFontMetrics(WCHAR ch, float* ascent, float* descent, float* lineHeight) override;
    void SetRotation(int degrees, const POINT* centre) override;
    void SetBaseRotation(int degrees, const POINT* centre) override;
    int GetRotation() override;
    POINT* GetRotationCentre(POINT* out) override;
    int ResetRotations() override;
    void SetStretch(const RECT* from, const RECT* to) override;
    void BeginInkBounds() override;
    bool EndInkBounds(float box[4]) override;
    POINT* SetDeviceOffset(POINT* oldOut, int dx, int dy) override;
    POINT* GetDeviceOffset(POINT* out) override;
    void SetDeviceKind(int kind) override;
    FaceNameTable* GetFaceNameTable() override;
    void SetFaceTableKey(const FaceTableKey& key) override;
    int MultiplyTransform(const Qel::Gdiplus::Matrix* const* matrix) override;
    void SetClipRect(const RECT* rect) override;
    void ResetClip() override;
    void SaveClip() override;
    void RestoreClip() override;
    int GetTransparency() override;
    void SetTransparency(int transparency) override;

    // Adds the ink of the run's glyphs to the box BeginInkBounds gathers.
    void AddRunInk(const WCHAR* text, int count, const TextPointF* positions);

    // Old-Hangul text: one segment of jamo drawn as composed syllables, and
    // the box of composed syllables.
    virtual void DrawOldHangulRun(CZorTextOldHangulChecker& checker, const CQelStringW& segment,
                                  const TextPointF* positions);
    virtual void MeasureOldHangulRun(CZorTextOldHangulChecker& checker, const WCHAR* text, int count,
                                     Qel::Gdiplus::Font* font, const TextPointF* positions, int flags,
                                     Qel::Gdiplus::RectF* out);

    // The device and its disposal (the factories below set them).
    int GetDeviceKind() const;
    // The window and its device context (screen: the screen's, from
    // QelGetScreenDC), given back when the painter is released.
    void SetWindow(HWND window, HDC dc, bool screen);
    // Gives the window's or the screen's device context back (once).
    void ReleaseDeviceContext();
    Qel::Gdiplus::Graphics* GetGraphics() const;
    int GetDrawFlag() const { return m_drawFlag; }

protected:
    // Fonts and metrics.
    Qel::Gdiplus::Font* GetFontForChar(WCHAR ch);
    Qel::Gdiplus::Font* GetFontForFace(const CQelStringW& name, WCHAR ch);
    HFONT GetGdiFontForChar(WCHAR ch);
    int GetGdiCharWidth(Qel::Gdiplus::Font* font, WCHAR first, WCHAR last, float* width);
    LONG GetInternalLeading(WCHAR ch);
    int MeasureGlyphBox(Qel::Gdiplus::Font* font, Qel::Gdiplus::RectF* out, WCHAR ch,
                        const Qel::Gdiplus::PointF& position, int flags);
    float GetEffectiveFontSize();
    float GetPixelFontSize();
    INT GetFontStyle();
    // The text transform: origin, base rotation and rotation on top of the
    // device's transform; RestoreTransform puts the saved one back.
    [[nodiscard]] std::optional<Qel::Gdiplus::Matrix> ApplyTextTransform();
    void RestoreTransform(const std::optional<Qel::Gdiplus::Matrix>& saved);
    // Drawing helpers.
    void DrawGlyphPaths(const WCHAR* text, int count, const TextPointF* positions);
    void DrawImageInRect(Qel::Gdiplus::Image* image, const Qel::Gdiplus::RectF& destination,
                         const Qel::Gdiplus::ImageAttributes* attributes);

private:
    struct Impl;
    // What sizes and styles read of the run font: its style flags, size and
    // whether it is raised or lowered, for the run font of the serial.
    struct RunFontValues
    {
        INT style = 0;
        float size = 0;
        bool raised = false;
        uint64_t serial = 0;
        bool known = false;
    };
    const RunFontValues& RunValues();
    int MeasureCharWithFont(Qel::Gdiplus::Font* font, const WCHAR* text, unsigned count, float size[2]);
    int MeasureCharWithGdi(const WCHAR* text, unsigned count, float size[2]);
    // The cell ascent (or descent) of the face chosen for the character.
    SHORT CellMetric(WCHAR ch, bool ascent);
    // The name of the face run face choice gives the character under the
    // run font, and whether the run's own face lacks it (drawn then is the
    // name given out); remembered per character while the run font's faces
    // and languages stay the same.
    const CQelStringW& RunFaceName(WCHAR ch);
    // The character's faces with the name known, and with the fallback
    // known (null without a face table).
    TextPainterCharFace& NamedCharFace(WCHAR ch);
    // The drawing layer's family of a face name, with the status it was
    // made with (FontFamilyNotFound: no installed family has the name).
    const TextPainterFamily& FamilyNamed(const CQelStringW& name);
    const TextPainterCharFace* TestedCharFace(WCHAR ch);
    // Whether the face named for the character is drawn by a stand-in made bold.
    bool RunFaceBoldStandIn(WCHAR ch);
    TextPainterCharFace& CharFace(WCHAR ch);
    // The device font for the character: its face name, the run font's
    // style (with a bold stand-in's weight) and the pixel size, made when
    // no kept one is of them; the format's direction follows the painter's.
    TextPainterDeviceFont& DeviceFontForChar(WCHAR ch);
    void ApplyFormatDirection();
    // Finds the faces of characters kept for the run font's faces and
    // languages (see SetFont).
    void SelectRunFaces();
    // Hands the faces of characters the painter found to the next painter
    // of the same key (see SetFaceTableKey).
    void KeepFaces();
    // Hands the families the painter made to the next painter (see
    // SetFaceTableKey).
    void KeepFamilies();
    // Hands the run fonts the painter set, with what it worked out of them,
    // to the next painter (see SetFont).
    void KeepRunFonts();
    // With unpainted, the pieces are written as text that paints nothing
    // (Graphics::DrawDriverStringUnpainted), the words of outlined glyphs.
    void DrawSegment(const WCHAR* text, int count, const TextPointF* positions, bool unpainted = false);
    int InvertWithGdi(int what, const RECT* rect, const POINT* from, const POINT* to);
    // Device points turned as the text transform turns the text.
    void TurnDevicePoints(POINT* points, int count) const;

    std::unique_ptr<Impl> m_impl;
    int m_drawFlag = 1;
};

// Painters on the devices. A painter gives back what its device kind holds
// (a window's device context) when it goes. A null window gives the screen's
// device context (the layout's measuring painters). Null when there is no
// device context or no graphics.
[[nodiscard]] std::unique_ptr<CZorTextGdiplusPainter> CreateWindowTextPainter(HWND window,
                                                                              FaceNameTable* table);
// The device context stays the caller's.
[[nodiscard]] std::unique_ptr<CZorTextGdiplusPainter> CreateDcTextPainter(HDC dc, FaceNameTable* table);
// On the graphics of a render surface of the drawing layer (borrowed); null
// for any other surface.
std::unique_ptr<CZorTextGdiplusPainter>
CreateSurfaceTextPainter(Qel::Shape::Surface& surface, FaceNameTable* table, DWORD option1, DWORD option2);

// The outline of a character of the GDI font added to the path as figures
// of lines and cubic curves (y downwards); a drawing-layer status: 0 done,
// 2 no path, 3 out of memory, 6 a damaged outline, 7 no outline.
int AddGlyphOutlineToPath(HFONT font, WCHAR character, Qel::Gdiplus::GraphicsPath* path);
// The character width in a font of the description, at ten times its
// height, rounded half up.
int GetCharWidthFromLogFont(const LOGFONTW& logFont, WCHAR first, WCHAR last, float* width);
