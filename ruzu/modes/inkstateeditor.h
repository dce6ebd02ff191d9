// Pen and ink: one of the four pens (two red pens, two yellow
// highlighters) draws freehand on the slide while the button is held; the
// finished stroke goes to the current show page, which keeps it for the
// whole show, so it stays when the mode ends and when the show comes back
// to the slide. Strokes are mirrored to the other views of the show.
#pragma once

#include "ruzu/modes/stateeditor.h"
#include "ruzu/navigation/ruzupage.h"

#include <memory>
#include <vector>

namespace Stsa {

// One stroke: points in page pixels, the pen's colour, opacity and width.
// An opacity that is 255 as a byte draws opaque (anti-aliased round line);
// any other draws as a highlighter, a pen whose colour is masked with what
// lies below, bit by bit (yellow stays yellow over white and leaves dark
// text dark).
class CZorRuzuInk final : public IZorDynamicDraw
{
public:
    CZorRuzuInk(COLORREF color, float alpha, int width) : m_color(color), m_alpha(alpha), m_width(width) {}

    void Draw(Qel::Shape::Surface& surface, int inkVisible) override;
    RECT GetBounds() const override;
    int GetKind() const override { return 1; }

    // Appends the point unless it equals the last one; whether it was added.
    bool AddPoint(POINT point);
    bool LastPoint(POINT* point) const;
    void DrawSegment(POINT from, POINT to, Qel::Shape::Surface& surface) const;
    [[nodiscard]] std::unique_ptr<CZorRuzuInk> Clone() const { return std::make_unique<CZorRuzuInk>(*this); }
    void ClearPoints() { m_points.clear(); }
    const std::vector<POINT>& GetPoints() const { return m_points; }
    COLORREF GetColor() const { return m_color; }
    // The pen's colour and opacity (a preset given another colour).
    void SetPen(COLORREF color, float alpha)
    {
        m_color = color;
        m_alpha = alpha;
    }
    int GetWidth() const { return m_width; }
    bool IsOpaque() const;

private:
    void DrawLine(const POINT* points, size_t count, Qel::Shape::Surface& surface) const;

    std::vector<POINT> m_points;
    COLORREF m_color;
    float m_alpha;
    int m_width;
};

// A stroke of pen preset 0 to 3 without points (any other index: preset 0).
[[nodiscard]] std::unique_ptr<CZorRuzuInk> MakeRuzuPenStroke(int preset);

class CZorRuzuInkStateEditor final : public IZorRuzuModeEditor
{
public:
    CZorRuzuInkStateEditor(IZorRuzuStateEditorView* view, UINT command, int preset);
    ~CZorRuzuInkStateEditor() override;

    int GetMode() override { return kRuzuModeInk; }
    UINT GetCommandId() override { return m_command; }
    int OnLButtonDown(HDC dc, POINT point) override;
    int OnLButtonUp(HDC dc, POINT point) override;
    int OnMouseMove(HDC dc, POINT point) override;
    int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnTimer(UINT_PTR) override {}
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor>) override {}
    HCURSOR GetCursor() override;
    void OnZoomChanged() override {}
    void OnMirroredPointer(int kind, POINT pagePoint, int extra) override;
    void OnMirroredKey(int kind, int key, int repeat, int flags) override;
    void Draw(HDC dc, const RECT& paint) override;
    void Reset() override;
    void Exit() override;
    void OnViewGone() override { m_view = nullptr; }

    const CZorRuzuInk& GetLocalStroke() const { return *m_local; }
    const CZorRuzuInk& GetMirroredStroke() const { return *m_mirrored; }
    // Strokes drawn while the mode lasts that no page keeps.
    size_t GetKeptCount() const { return m_kept.size(); }

private:
    // A dot for a click without movement: the release point moved by the
    // shift is added.
    void FinishClick(CZorRuzuInk& stroke, POINT release, bool hadLast, POINT last, POINT shift);
    // Repaints the area of the segment (page pixels) grown by the width.
    void RepaintSegment(const CZorRuzuInk& stroke, POINT from, POINT to);

    IZorRuzuStateEditorView* m_view;
    UINT m_command;
    // The pen preset the strokes take their colour from, at each press (a
    // colour chosen while the pen is in use draws from the next stroke on).
    int m_preset;
    std::unique_ptr<CZorRuzuInk> m_local;
    std::unique_ptr<CZorRuzuInk> m_mirrored;
    bool m_localDrawing = false;
    bool m_mirrorDrawing = false;
    std::vector<std::shared_ptr<CZorRuzuInk>> m_kept;
};

std::shared_ptr<IZorRuzuModeEditor> CreateInkStateEditor(IZorRuzuStateEditorView* view, UINT command,
                                                         int preset);

} // namespace Stsa
