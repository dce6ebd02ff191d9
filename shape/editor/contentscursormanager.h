// What tells the shape editor which pointer to show over a form's contents
// (the text cursor over text that can be edited). The application installs
// its manager in the editor engine at start-up; the table editor asks it
// for the pointer over a cell's text.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "foundation/type/uncopyable.h"

namespace Qel::Shape {
class Contents;
}

namespace Qel::Shape::Editor {

class ContentsCursorManager : Qel::Type::Uncopyable
{
public:
    virtual ~ContentsCursorManager() = default;
    // The pointer over the contents; empty for none.
    virtual Memory::SharedCursor GetCursor(const Contents* contents) = 0;
};

} // namespace Qel::Shape::Editor
