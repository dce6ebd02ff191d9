#include "shape/effects/imageeffect.h"

namespace Qel::Shape::Render {

ImageEffect::~ImageEffect() = default;

} // namespace Qel::Shape::Render
