// Markup of a file that the model does not hold (extension lists, elements
// of other programs, settings the program does not use yet), kept with the
// object it came with so that the format that read it can write it back.
// The model never looks inside; copies of the object share the same markup,
// which never changes once made.
#pragma once

#include <memory>

namespace Qel::Shape {

class KeptMarkup
{
public:
    virtual ~KeptMarkup() = default;
};

using KeptMarkupPtr = std::shared_ptr<const KeptMarkup>;

} // namespace Qel::Shape
