// What the marker asks of the view side: the marker site, which the
// document template hands to the marker (the views, the view mode, the
// selection, the shape editor), and the small interfaces it hands out. A
// marker without a site answers every such question with nothing.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "text/layout/viewmode.h"

#include <memory>
#include <vector>

class CZorTextObject;
class Comment;
struct ZorEditorBounds;
struct ZorSiteOrigin;

namespace Qel::Property {
class PropertyBag;
}
namespace Qel::Shape {
struct KnobViewContext;
namespace Editor {
class EditorHolder;
class EditorSelection;
} // namespace Editor
class ColorMap;
class Form;
class StateEditor;
class Surface;
class ContentsSite;
class Theme;
struct OptRect;
struct OptRectF;
namespace Api {
class OrderResult;
}
} // namespace Qel::Shape
namespace Qel::Type {
class Flag;
}

// A selection of forms.
class IZorShapeScan
{
public:
    virtual int GetCount() = 0;
    virtual Qel::Shape::Form* GetFormAt(int index) = 0;

protected:
    ~IZorShapeScan() = default;
};

// A view of the document.
class IZorView
{
public:
    // The view kind; 1 and 3 to 6 are the editing views.
    virtual int GetViewKind() = 0;
    // An update code for an area in document units (null: the whole view).
    virtual void Update(int code, const Qel::Shape::OptRectF* area) = 0;
    // An update hint with its parameter (what it points at depends on the
    // hint: 1 an OptRectF area, 4 a std::vector<int32_t> of page indexes, 6
    // a RECT) and object; views that take no hints ignore them.
    virtual void OnHint(int, const void*, void*) {}
    // The view's pixel rectangle of an area in document units; false when
    // the view cannot place it.
    virtual bool AreaToPixels(const Qel::Shape::OptRectF&, Qel::Shape::OptRect&) { return false; }
    // A modal command dialog opens over the document, and closes again; a
    // view that has nothing to hold back meanwhile ignores both.
    virtual void OnDialogBegins() {}
    virtual void OnDialogEnds() {}

protected:
    ~IZorView() = default;
};

// The shape editor's interface.
class IZorShapeEditorInterface
{
public:
    virtual IZorShapeScan* GetSelection() = 0;
    virtual void GetBounds(ZorEditorBounds& out) = 0;
    virtual void GetProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) = 0;
    virtual void* GetObject() = 0;
    // Selects the form at its index of the page's forms: form is a
    // Qel::Memory::SharePtr<Qel::Shape::Form>*; flag 1 makes it the only
    // selected form, 0 adds it to the selection.
    virtual void* SelectForm(int index, void* form, int flag) = 0;
    // The selected forms moved in the stacking order as the result says.
    virtual void TakeOrderChange(const Qel::Shape::Api::OrderResult&) {}

protected:
    ~IZorShapeEditorInterface() = default;
};

class CZorTextEditor;

// In-place text editing as the view side runs it: the editor of the text
// being edited, and beginning, ending and refreshing the edit.
class IZorTextEditController
{
public:
    virtual int IsEditing() = 0;
    // Begins editing the text of the contents site.
    virtual int BeginEdit(Qel::Shape::ContentsSite* target, int flag) = 0;
    virtual void EndEdit(int value, int flag) = 0;
    virtual void Commit() = 0;
    // The editor of the edited text; null while nothing is edited.
    virtual CZorTextEditor* GetEditor() = 0;
    // Whether the edited text is the outline pane's.
    virtual int IsOutlineEditing() = 0;
    virtual void Refresh(int flag) = 0;
    virtual void RefreshAll(int flag) = 0;

protected:
    ~IZorTextEditController() = default;
};

// What in-place text editing draws over a page's picture while it lasts.
class IZorThumbnailOverlay
{
public:
    virtual bool IsActive() = 0;
    // Paints the edited text over the page's picture on the surface.
    virtual void Paint(Qel::Shape::Surface& surface, const Qel::Type::Flag& options) = 0;

protected:
    ~IZorThumbnailOverlay() = default;
};

// The view's editor of slide comments.
class IZorCommentEditor
{
public:
    // Ends the editing of a comment text, if one is being edited.
    virtual void EndEditing() = 0;
    // Shows (non-zero) or hides the comments in the view.
    virtual void SetCommentsVisible(int visible) = 0;
    // The comment whose text is being edited; null when none is.
    virtual Comment* GetEditedComment() { return nullptr; }
    // Starts editing the text of a comment of the current slide.
    virtual void BeginEditing(Comment*) {}

protected:
    ~IZorCommentEditor() = default;
};

// The in-place text editor of the active view, as copy and paste use it. In
// the outline view it is the outline's editor, whose bodies are the slides'
// entries.
class IZorSiteTextEditor
{
public:
    // A text is being edited (the caret stands in it).
    virtual bool HasActiveEdit() = 0;
    // Part of the edited text is selected.
    virtual bool HasSelection() = 0;
    // A copy of the selected text as a text object of its own; null when
    // nothing is selected.
    [[nodiscard]] virtual std::unique_ptr<CZorTextObject> CopySelectedText() = 0;
    // Inserts the text with its formatting, or the plain characters in the
    // format at the caret, at the caret of the edited text; false when no
    // text is edited.
    virtual bool InsertText(const CZorTextObject& text) = 0;
    virtual bool InsertString(const CQelStringW& text) = 0;
    // Starts editing the form's text with the caret at its end; false when
    // the form cannot take text directly.
    virtual bool BeginEdit(Qel::Shape::Form& form) = 0;
    // Outline editor: the first and last entries (slide indexes) the
    // selection touches; false without a selection.
    virtual bool GetSelectedEntries(int& first, int& last)
    {
        (void)first;
        (void)last;
        return false;
    }
    // Outline editor: a selection inside one entry covers the entry itself.
    virtual bool SelectionCoversEntry() { return false; }
    // Outline editor: selects the entries first to last.
    virtual void SelectEntries(int, int) {}

protected:
    ~IZorSiteTextEditor() = default;
};

// What an editing view adds to the shape edits made through the marker: it
// is told when an edit of shapes has ended (so that what it shows beside the
// shapes follows them) and when a form joined the page it edits.
class IZorEditExtension
{
public:
    virtual void Update() = 0;
    // The form now at the index of the page's forms; flag as the caller
    // passed it.
    virtual void OnFormAdded(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int flag) = 0;

protected:
    ~IZorEditExtension() = default;
};

// What the view keeps of the slide's area and its guides, which the page
// setup keeps in step with the slide size: the area (a valid flag and x, y,
// width, height) and for each guide whether it is vertical (flag set: its
// position is an x) and its position.
struct MarkerSiteRecord
{
    struct Entry
    {
        int flag = 0;
        float position = 0;
    };
    int valid = 0;
    float area[4] = {};
    std::vector<Entry> entries;
};

class IZorMarkerSite
{
public:
    virtual void* GetSiteObjectA() = 0;
    virtual void* GetSiteObjectB() = 0;
    virtual void* GetSiteObjectC() = 0;
    virtual IZorShapeScan* GetSelection() = 0;
    virtual void GetSiteOrigin(ZorSiteOrigin& out) = 0;
    virtual void GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) = 0;
    virtual void NotifySite() = 0;
    virtual void GetSelectionBounds(Qel::Shape::OptRectF& out) = 0;
    virtual IZorView* GetFirstView() = 0;
    virtual IZorView* GetNextView(IZorView* view) = 0;
    // The current view kind (ZorViewMode, text/layout/viewmode.h); 0 when
    // there is no view.
    virtual int GetViewMode() = 0;
    virtual void SiteRequest(int a, int b, void* c) = 0;
    virtual void SiteCommand(int a, int b) = 0;
    virtual void StepForward() = 0;
    virtual void StepBackward() = 0;
    // Null when no shape editor is open.
    virtual IZorShapeEditorInterface* GetEditorInterface() = 0;
    // The active view's colour mode: 0 colour, 1 greyscale, 2 black and white.
    virtual int GetColorMode() { return 0; }
    // The colour map and theme the active view draws with (null: none).
    virtual const Qel::Shape::ColorMap* GetColorMap() { return nullptr; }
    virtual Qel::Shape::Theme* GetTheme() { return nullptr; }
    // The in-place text editing overlay; null when none is open.
    virtual IZorThumbnailOverlay* GetThumbnailOverlay() { return nullptr; }
    // The in-place text editing of the active view; null when it has none.
    virtual IZorTextEditController* GetTextEditController() { return nullptr; }
    // The shape editor's selection of the active view; null when the view
    // has none (undo steps then restore no selection).
    virtual Qel::Shape::Editor::EditorSelection* GetEditorSelection() { return nullptr; }
    // The surface, origin and zoom the active view shows its knobs with;
    // left as it is (no surface, zoom 1) without a view.
    virtual void GetKnobViewContext(Qel::Shape::KnobViewContext&) {}
    // Brings back the picture-crop state after an undo step restored a
    // cropping selection.
    virtual void RestoreCropState() {}
    // The comment editor of the active view; null when it has none.
    virtual IZorCommentEditor* GetCommentEditor() { return nullptr; }
    // The active view's text editor; null when the view has none.
    virtual IZorSiteTextEditor* GetTextEditor() { return nullptr; }
    // The window the active view draws in (charts edited in place live in
    // it); null without a view.
    virtual HWND GetHostWindow() { return nullptr; }
    // The view's record of the slide's area and guides; null for none.
    virtual MarkerSiteRecord* GetSiteRecord() { return nullptr; }
    // The view's edit extension; null when the view has none.
    virtual IZorEditExtension* GetEditExtension() { return nullptr; }
    // The editing tool of the view: the holder of the state editor that
    // decides what input does now and of the select editor it replaced
    // (null: the view has none).
    virtual Qel::Shape::Editor::EditorHolder* GetEditorHolder() { return nullptr; }
    // The view switches its tool as the shape state editor enters a state
    // (CZorShapeStateEditor, which stores the state code): selecting; a form
    // tool with the form it draws and its value (two kinds of them); the
    // tools with one or two values; a line tool of a kind with its curved
    // and arrow flags and its value; the table pen and eraser; the three
    // tools on one picture (cropping, cropping along the outline, the
    // third); taking up a shape's or a text's format; editing points.
    // A view without tools does nothing in them.
    virtual void OnResetState() {}
    virtual void OnEnterFormState(const Qel::Memory::SharePtr<Qel::Shape::Form>&, int) {}
    virtual void OnEnterFormState2(const Qel::Memory::SharePtr<Qel::Shape::Form>&, int) {}
    virtual void OnEnterState15(int, int) {}
    virtual void OnEnterKindState(int, bool, bool, int) {}
    virtual void OnEnterState10(int) {}
    virtual void OnEnterState11(int) {}
    virtual void OnEnterState12(int) {}
    virtual void OnEnterState32768(int, int) {}
    virtual void OnEnterState32770() {}
    virtual void OnEnterState32771() {}
    virtual void OnEnterState18() {}
    virtual void OnEnterState19() {}
    virtual void OnEnterState20() {}
    virtual void OnCopyShapeFormat(int) {}
    virtual void OnCopyTextFormat(int) {}
    virtual void OnEnterEditPoints() {}
    // The outline or frame of the selected shapes changed (a picture reset,
    // restyled or its points edited): the view brings its handles up to
    // date.
    virtual void OnShapeGeometryChanged() {}
    // Connectors attached to the selection were routed again.
    virtual void OnConnectorsRerouted() {}

protected:
    ~IZorMarkerSite() = default;
};
