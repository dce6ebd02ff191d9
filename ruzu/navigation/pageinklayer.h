// Stsa::CZorRuzuPageInkLayer: the drawings of a show page: the ink the slide
// keeps from earlier shows (a copy of the slide's list, shared forms) and
// the pen strokes drawn during this show.
#pragma once

#include "shape/form/forms.h"

#include <memory>
#include <vector>

namespace Qel::Shape {
class Surface;
}

namespace Stsa {

class IZorDynamicDraw;

class CZorRuzuPageInkLayer
{
public:
    explicit CZorRuzuPageInkLayer(const Qel::Shape::Forms& stored);
    ~CZorRuzuPageInkLayer();
    CZorRuzuPageInkLayer(const CZorRuzuPageInkLayer&) = delete;
    CZorRuzuPageInkLayer& operator=(const CZorRuzuPageInkLayer&) = delete;

    // Takes the stroke; null in gives null out.
    IZorDynamicDraw* AppendStroke(std::unique_ptr<IZorDynamicDraw> stroke);
    void ClearStrokes() { m_strokes.clear(); }
    int GetStrokeCount() const { return int(m_strokes.size()); }
    int GetStoredCount() const { return int(m_stored.size()); }
    // The stored drawings in order (render flags 0x200, 0).
    void DrawStoredDrawings(Qel::Shape::Surface& surface) const;

private:
    std::vector<std::unique_ptr<IZorDynamicDraw>> m_strokes;
    std::vector<Qel::Shape::Forms::FormPtr> m_stored;
};

} // namespace Stsa
