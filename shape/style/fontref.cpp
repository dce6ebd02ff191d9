/*
 * Builds a theme font reference from its index and colour, without checking the index.
 */
#include "shape/style/fontref.h"

namespace Qel::Shape {

std::unique_ptr<FontRef> FontRef::Create(int32_t idx, const Color& color)
{
    auto ref = std::make_unique<FontRef>();
    ref->idx = idx;
    ref->color = color;
    return ref;
}

} // namespace Qel::Shape
