// A text painter that draws and measures nothing, for tests to derive from.
#pragma once

#include "text/fonts/facetablekey.h"
#include "text/paint/textpainter.h"

// Holds no state: setters drop their arguments and getters answer with constants, so calls may
// come in any order and nothing set is read back. Most answers are zero or null; zoom and
// resolution get usable values instead, so that code scaling by them has something to work with. A
// derived test painter overrides just the calls it wants to observe or answer, and the rest stay
// inert. Each override keyword makes a changed interface signature fail to compile here rather
// than leave a stray method behind.
struct NullTextPainter : IZorTextPainter
{
    // Returns 0 and leaves the two floats unwritten, so a caller that reads them must have set
    // them beforehand.
    int MeasureChars(const WCHAR*, unsigned, float[2]) override { return 0; }
    int MeasureString(const CQelStringW&, float[2]) override { return 0; }
    int MeasureBounds(const WCHAR*, unsigned, float[2]) override { return 0; }
    int DrawString(int, int, const CQelStringW&) override { return 0; }
    void DrawPositionedString(int, int, const std::vector<TextXPosition>*, const CQelStringW&) override {}
    void DrawRun(const CQelStringW&, int, int, const TextPointF*) override {}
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
    void DrawPicture(const CZorTextBulletRecord&, const RECT*, int) override {}
    void DrawUnderline(const POINT*, const POINT*, Qel::Gdiplus::Brush*, int) override {}
    void DrawLine(const POINT*, const POINT*, DWORD, unsigned, int) override {}
    void DrawStrikethrough(const POINT*, const POINT*, Qel::Gdiplus::Brush*, int) override {}
    void DrawRectangle(COLORREF, const RECT*, int) override {}
    int FillRectangle(int, int, int, int, DWORD, int) override { return 0; }
    int FillRect(const RECT*, DWORD, int) override { return 0; }
    int InvertRectangle(const RECT*) override { return 0; }
    int DrawDottedXorLine(const POINT*, const POINT*) override { return 0; }
    int InvertLine(const POINT*, const POINT*) override { return 0; }
    int InvertRectangleInterior(const RECT*) override { return 0; }
    void DrawPainterImage(int, int, IZorTextPainter*) override {}
    int DrawImage(Qel::Gdiplus::Image* const*, const RECT*, int) override { return 0; }
    int DrawImagePart(Qel::Gdiplus::Image* const*, int, int, int, int, int, int) override { return 0; }
    void SetFont(const CZorTextFont&) override {}
    // Neither keeps nor deletes the brush, so one allocated for this call still belongs to the
    // caller.
    void SetBrush(Qel::Gdiplus::Brush*) override {}
    Qel::Gdiplus::Brush* GetBrush() override { return nullptr; }
    void SetDrawFlag(int) override {}
    void SetZoom(int) override {}
    // Stays 100 even after SetZoom(200). Zoom is a percentage, so 100 leaves coordinates and sizes
    // unscaled.
    int GetZoom() override { return 100; }
    void SetOriginF(float, float) override {}
    void SetOrigin(int, int) override {}
    const float* GetOrigin() override { return nullptr; }
    // At 96 dots per inch and zoom 100, a 12-point font comes to 12 * 96 / 72 = 16 pixels.
    SHORT GetDpi() override { return 96; }
    // Writes an empty rectangle at the origin, whatever SetBounds was given; out must not be null.
    void GetBounds(RECT* out) override { *out = RECT{}; }
    void SetBounds(const RECT*) override {}
    void SetVertical(int) override {}
    int IsVertical() override { return 0; }
    WORD GetFontPixelHeight() override { return 0; }
    SHORT GetAscent(WCHAR) override { return 0; }
    SHORT GetDescent(WCHAR) override { return 0; }
    float GetLineHeight() override { return 0; }
    // The three metrics are left unwritten, as the sizes are when measuring.
    int GetFontMetrics(WCHAR, float*, float*, float*) override { return 0; }
    void SetRotation(int, const POINT*) override {}
    void SetBaseRotation(int, const POINT*) override {}
    int GetRotation() override { return 0; }
    // Hands back the caller's own pointer so that chained access works, but the point keeps
    // whatever values it had.
    POINT* GetRotationCentre(POINT* out) override { return out; }
    int ResetRotations() override { return 0; }
    POINT* SetDeviceOffset(POINT* out, int, int) override { return out; }
    POINT* GetDeviceOffset(POINT* out) override { return out; }
    void SetDeviceKind(int) override {}
    FaceNameTable* GetFaceNameTable() override { return nullptr; }
    void SetFaceTableKey(const FaceTableKey&) override {}
    int MultiplyTransform(const Qel::Gdiplus::Matrix* const*) override { return 0; }
    void SetClipRect(const RECT*) override {}
    void ResetClip() override {}
    int GetTransparency() override { return 0; }
    void SetTransparency(int) override {}
};
