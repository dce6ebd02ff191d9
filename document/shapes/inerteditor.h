// The editor of an object that has no parts to hit, drag or type into (a
// chart, an embedded or linked object): it shows the pointer of an object
// that moves and takes no press, move, key or feedback. Each kind adds what
// its double click does.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "shape/core/points.h"
#include "shape/editor/stateeditor.h"

#include <cstdint>

namespace Qel::Shape::Render {
class Surface;
}

class CZorInertObjectEditor : public Qel::Shape::StateEditor
{
public:
    // The value is the one CreateEditor was given, kept for the caller.
    explicit CZorInertObjectEditor(int value) : m_value(value) {}
    CZorInertObjectEditor(const CZorInertObjectEditor&) = delete;
    CZorInertObjectEditor& operator=(const CZorInertObjectEditor&) = delete;

    // The editor engine's pointer 6 (over an object that moves).
    Qel::Memory::SharedCursor GetCursor() const;
    bool OnMouseMove(Qel::Shape::Render::Surface&, Qel::Shape::PointF, bool) { return false; }
    bool OnLButtonDown(Qel::Shape::Render::Surface&, Qel::Shape::PointF) { return false; }
    bool OnLButtonUp() { return false; }
    bool OnRButtonDown(Qel::Shape::Render::Surface&, Qel::Shape::PointF) { return false; }
    bool OnRButtonUp() { return false; }
    // A right double click is not taken.
    bool OnRButtonDblClk() { return false; }
    bool OnKeyDown(int) { return false; }
    bool OnKeyUp() { return false; }
    bool DrawFeedback(Qel::Shape::Render::Surface&, uint32_t) { return false; }
    void BeginTracking() {}
    bool IsTracking() const { return false; }
    bool IsTextHit() const { return false; }

    int GetValue() const { return m_value; }

private:
    int m_value;
};
