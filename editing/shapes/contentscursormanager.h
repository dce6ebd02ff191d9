// The presentation's contents cursor manager: over text the editor shows the
// text cursor (on its side for vertical text), but only over text that holds
// something or sits in a table cell; an empty text box keeps the editor's
// own cursor.
#pragma once

#include "shape/editor/contentscursormanager.h"

class CZorContentsCursorManager final : public Qel::Shape::Editor::ContentsCursorManager
{
public:
    Qel::Memory::SharedCursor GetCursor(const Qel::Shape::Contents* contents) override;
};
