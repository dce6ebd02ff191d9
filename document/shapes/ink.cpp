/*
 * Ink is a library shape one inch square with rotation locked, whose snapshots wrap the library's
 * own ShapeData with geometry forced in.
 */
#include "document/shapes/ink.h"

#include "document/shapes/izorshape.h"
#include "shape/form/shapeengine.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// The flags come in by value, so adding bit 3 leaves the caller's set as it was.
Qel::Type::Flag InkWithGeometry(Qel::Type::Flag flags)
{
    flags.Set(3, true);
    return flags;
}

} // namespace

CZorInk::CZorInk()
    : Shape(OptRectF{1, 0, 0, ShapeEngine::Instance()->unitsPerInch, ShapeEngine::Instance()->unitsPerInch},
            UniquePtr<Brush>(), UniquePtr<Pen>(), UniquePtr<Effects>(), UniquePtr<Scene3D>(),
            UniquePtr<Sp3D>())
{
    GetRecord().locks.Set(LockNoRot, true);
}

CZorInk::~CZorInk() = default;

std::unique_ptr<CZorInk> NewInk()
{
    return std::make_unique<CZorInk>();
}

std::unique_ptr<Form> CZorInk::Clone() const
{
    return std::make_unique<CZorInk>(*this);
}

void CZorInk::CreateData(SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = SharePtr<Data>::Adopt(std::make_unique<CZorInkData>(*this, parts));
}

void CZorInk::Accept(Visitor& visitor)
{
    if (auto* own = IZorVisitor::From(visitor))
        own->VisitInk(this);
    else
        visitor.VisitShape(this);
}

// m_flags is declared before m_shape and so is initialised first; m_shape is then built from flags
// that already have bit 3.
CZorInkData::CZorInkData(CZorInk& ink, const Qel::Type::Flag& flags)
    : m_flags(InkWithGeometry(flags)), m_shape(ink, m_flags)
{}

CZorInkData::~CZorInkData() = default;
