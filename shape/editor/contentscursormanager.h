// The object the editor asks which pointer shape to show over a form's
// contents (its text, say). The application installs its own in the editor
// engine; without one, or when it gives an empty cursor, the editor shows
// its default cursor.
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
    virtual Memory::SharedCursor GetCursor(const Contents& contents) = 0;
};

} // namespace Qel::Shape::Editor
