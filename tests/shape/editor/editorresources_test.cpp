#include "shape/editor/editorengine.h"
#include "shape/editor/editorresources.h"

#include "platform/ui/window.h"

#include <gtest/gtest.h>

namespace {

using Qel::Shape::EditorEngine;
using Qel::Shape::EditorResources;

TEST(EditorResources, TheStandardCursorsAnswerWithoutTheResourceLibrary)
{
    const EditorResources resources{CQelStringW()};
    const struct
    {
        int index;
        UINT id;
    } standard[] = {{0, QEL_IDC_ARROW},
                    {1, QEL_IDC_SIZENWSE},
                    {2, QEL_IDC_SIZENS},
                    {3, QEL_IDC_SIZENESW},
                    {4, QEL_IDC_SIZEWE}};
    for (const auto& c : standard) {
        SCOPED_TRACE(c.index);
        const Qel::Memory::SharedCursor cursor = resources.GetCursorAt(c.index);
        EXPECT_EQ(cursor.Get(), QelStandardCursor(c.id));
        EXPECT_FALSE(cursor.IsOwned());
    }
    // The library's own cursors are missing here; past the list nothing.
    for (int index : {5, 24, 30, 31, -1})
        EXPECT_TRUE(resources.GetCursorAt(index).IsEmpty()) << index;
}

TEST(EditorResources, TheEngineAnswersCursorsOnlyWhileInitialised)
{
    EditorEngine* engine = EditorEngine::Instance();
    const bool was = engine->IsInitialized();
    engine->Terminate();
    EXPECT_TRUE(engine->GetCursor(0).IsEmpty());
    engine->Initialize();
    // Index 31 stands for the arrow.
    EXPECT_EQ(engine->GetCursor(31).Get(), QelStandardCursor(QEL_IDC_ARROW));
    EXPECT_EQ(engine->GetCursor(2).Get(), QelStandardCursor(QEL_IDC_SIZENS));
    EXPECT_TRUE(engine->GetCursor(32).IsEmpty());
    if (!was) engine->Terminate();
}

} // namespace
