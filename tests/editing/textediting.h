// The in-place text editing of a test's view: an editor on one text at a
// time, editing while it has one; and the outline view's editing.
#pragma once

#include "editing/services/markertext.h"
#include "formats/marker/markersite.h"
#include "text/edit/texteditor.h"

#include <memory>
#include <vector>

namespace EditingTest {

class InPlaceTextEditing final : public IZorTextEditController
{
public:
    // What a new edit starts with: the caret at the text's start (else the
    // editor keeps none), and an emptied selection.
    struct Start
    {
        bool caretAtStart = true;
        bool clearSelection = false;
    };

    InPlaceTextEditing() = default;
    explicit InPlaceTextEditing(Start start) : start(start) {}

    int IsEditing() override { return editor.GetTextObject() ? 1 : 0; }
    int BeginEdit(Qel::Shape::ContentsSite* target, int) override
    {
        editor.SetTextObject(ZorMarkerText::TextOfSite(target));
        if (start.caretAtStart) {
            editor.CaretHolder() = std::make_unique<CZorTextCaret>();
            editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), false);
        }
        if (start.clearSelection) editor.Selection().Clear();
        ++begun;
        return 1;
    }
    void EndEdit(int, int) override { editor.SetTextObject(nullptr); }
    void Commit() override { ++commits; }
    CZorTextEditor* GetEditor() override { return &editor; }
    int IsOutlineEditing() override { return 0; }
    void Refresh(int) override { ++refreshes; }
    void RefreshAll(int flag) override { refreshAllFlags.push_back(flag); }

    Start start;
    CZorTextEditor editor;
    // How many edits began, commits and refreshes came, and the flags of
    // the refreshes of every view.
    int begun = 0;
    int commits = 0;
    int refreshes = 0;
    std::vector<int> refreshAllFlags;
};

// The outline view's editing of the deck's outline text: always editing,
// with an outline editor.
class OutlineEditing final : public IZorTextEditController
{
public:
    int IsEditing() override { return 1; }
    int BeginEdit(Qel::Shape::ContentsSite*, int) override { return 0; }
    void EndEdit(int, int) override {}
    void Commit() override {}
    CZorTextEditor* GetEditor() override { return &editor; }
    int IsOutlineEditing() override { return 1; }
    void Refresh(int) override { ++refreshes; }
    void RefreshAll(int) override {}

    CZorTextOutlineEditor editor;
    int refreshes = 0;
};

} // namespace EditingTest
