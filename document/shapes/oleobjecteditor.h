// The editor a selected embedded or linked object gives the editing layer:
// the object has no parts to hit or drag, so the editor only shows the
// pointer of an object that moves and, on a double click, activates the
// object (which says so where no program can run it).
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "shape/core/matrix3.h"
#include "shape/editor/stateeditor.h"

#include <cstdint>

class CZorOleObject;
namespace Qel::Shape::Render {
class Surface;
}

// What lies under a point: never a part of the object.
struct ZorOleEditorHit
{
    int code = 0;
    CZorOleObject* object = nullptr;
};

class CZorOleObjectEditor final : public Qel::Shape::StateEditor
{
public:
    // The value is the one CreateEditor was given, kept for the caller.
    CZorOleObjectEditor(CZorOleObject& object, int value) : m_object(object), m_value(value) {}
    CZorOleObjectEditor(const CZorOleObjectEditor&) = delete;
    CZorOleObjectEditor& operator=(const CZorOleObjectEditor&) = delete;

    ZorOleEditorHit HitTest(Qel::Shape::PointF) const { return ZorOleEditorHit{}; }
    // The editor engine's pointer 6 (over an object that moves).
    Qel::Memory::SharedCursor GetCursor() const;
    // Activates the object; its result.
    bool OnLButtonDblClk();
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

    CZorOleObject& GetGraphic() const { return m_object; }
    int GetValue() const { return m_value; }

private:
    CZorOleObject& m_object;
    int m_value;
};
