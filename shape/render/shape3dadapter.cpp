/*
 * Creates the 3-D library's adapter on demand and keeps it in a process object that CreateAdapter
 * builds and DestroyAdapter tears down. Load returns its record by value and CreateAdapter copies
 * it into the new object, so a failed load still leaves an adapter, one with null members. A
 * non-null pointer is therefore not enough to call through: IsComplete must hold too.
 */
#include "shape/render/shape3dadapter.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/win/module.h"
#include "shape/core/shapeenvironment.h"

#include <new>

namespace Qel::Shape::Render {

namespace {

template <class Proc>
Proc Find(HMODULE module, const char* name)
{
    // A missing export gives null, which Load stores as it is and IsComplete then reports.
    return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

void* CreateAdapter()
{
    auto* adapter = static_cast<Shape3DAdapter*>(QelNewProcessObject<Shape3DAdapter>());
    if (adapter)
        *adapter = Shape3DAdapter::Load(ShapeEnvironment::Instance()->GetLibraryPath(u"Qel3DShape.dll"));
    return adapter;
}

void DestroyAdapter(void* object)
{
    auto* adapter = static_cast<Shape3DAdapter*>(object);
    if (adapter) adapter->Unload();
    QelDeleteProcessObject<Shape3DAdapter>(adapter);
}

CQelProcessObjectGetter& Getter()
{
    static CQelProcessObjectGetter getter(u"Qel_Shape_Render_Shape3DAdapter", &CreateAdapter,
                                          &DestroyAdapter);
    return getter;
}

} // namespace

Shape3DAdapter Shape3DAdapter::Load(const CQelStringW& path)
{
    Shape3DAdapter adapter;
    adapter.module = LoadLibraryW(path.GetString());
    if (!adapter.module) return adapter;
    adapter.create = Find<Create3dShapeProc>(adapter.module, "Create3dShape");
    adapter.getImageSize = Find<Get3dShapeImageSizeProc>(adapter.module, "Get3dShapeImageSize");
    adapter.copyImage = Find<CopyImageToProc>(adapter.module, "CopyImageTo");
    adapter.release = Find<Release3dShapeProc>(adapter.module, "Release3dShape");
    return adapter;
}

void Shape3DAdapter::Unload()
{
    // The record is cleared after the free, so no pointer into the library remains and a second
    // call does nothing.
    if (module) FreeLibrary(module);
    *this = Shape3DAdapter();
}

Shape3DAdapter* GetShape3DAdapter()
{
    return static_cast<Shape3DAdapter*>(Getter().Get());
}

void ReleaseShape3DAdapter()
{
    Getter().ReleaseAtExit();
}

} // namespace Qel::Shape::Render
