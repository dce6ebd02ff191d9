// The owner of a free-standing element tree, for headers that need no more
// of the element model than its name (ooxml/sdobject.h has the element).
#pragma once

#include <memory>

namespace OOXML {

class CSDObject;
// Deleting an element ends it and its subtree and gives their memory back to
// the tree's arena (CSDObject's own delete); elements in a tree belong to
// their parent, the root of a part to the part.
using CSDObjectPtr = std::unique_ptr<CSDObject>;

} // namespace OOXML
