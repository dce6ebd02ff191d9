// The editor a selected embedded or linked object gives the editing layer:
// the object has no parts to hit or drag, so the editor only shows the
// pointer of an object that moves and, on a double click, activates the
// object (which says so where no program can run it).
#pragma once

#include "document/shapes/inerteditor.h"
#include "shape/core/matrix3.h"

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

class CZorOleObjectEditor final : public CZorInertObjectEditor
{
public:
    CZorOleObjectEditor(CZorOleObject& object, int value) : CZorInertObjectEditor(value), m_object(object) {}
    CZorOleObjectEditor(const CZorOleObjectEditor&) = delete;
    CZorOleObjectEditor& operator=(const CZorOleObjectEditor&) = delete;

    ZorOleEditorHit HitTest(Qel::Shape::PointF) const { return ZorOleEditorHit{}; }
    // Activates the object; its result.
    bool OnLButtonDblClk();

    CZorOleObject& GetGraphic() const { return m_object; }

private:
    CZorOleObject& m_object;
};
