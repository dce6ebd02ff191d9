// The shape editor's resources: the pointer shapes the editors and trackers
// show, by cursor index. Indices 0 to 4 are the standard arrow and the four
// sizing shapes; 5 to 30 are the editor's own cursors of its resource
// library, which this program does not ship: they stay empty handles, and
// the window then shows its default pointer.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "foundation/string/qelstring.h"

#include <vector>

namespace Qel::Shape {

class EditorResources
{
public:
    static constexpr int kCursorCount = 31;

    // The resources of the editor's resource folder.
    explicit EditorResources(const CQelStringW& folder);
    EditorResources(const EditorResources&) = delete;
    EditorResources& operator=(const EditorResources&) = delete;
    ~EditorResources() = default;

    // A new handle to the cursor at the index; empty past the end.
    Memory::SharedCursor GetCursorAt(int index) const;
    const CQelStringW& GetFolder() const { return m_folder; }

private:
    CQelStringW m_folder;
    std::vector<Memory::SharedCursor> m_cursors;
};

} // namespace Qel::Shape
