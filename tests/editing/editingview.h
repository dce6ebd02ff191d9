// The editing view the editing tests install as a marker's site: views that
// count their updates, the shape editor's selection with a knob view context,
// a shape scan over that selection and the snapshots of it that shape edits
// hand to the undo recorder. Also opening a deck through the filters and
// saving it, to compare what a document holds by what it writes.
#pragma once

#include "document/pages/baseslide.h"
#include "editing/marker/marker.h"
#include "editing/undo/formundoitem.h"
#include "formats/marker/markersite.h"
#include "shape/core/optrect.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/knobs.h"
#include "shape/render/surface.h"
#include "tests/editing/editingtesthelpers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CZorDocument;

namespace EditingTest {

// A small picture, for a page's cached picture.
inline Qel::Memory::SharePtr<Qel::Shape::Render::Image> TestPicture()
{
    return Qel::Memory::SharePtr<Qel::Shape::Render::Image>::Adopt(
        Qel::Shape::Render::Surface::DetachSurfaceImage(
            std::make_unique<Qel::Shape::Render::Surface>(Qel::Shape::Render::SizeI{2, 2})));
}

// Whether the page holds a cached picture.
inline bool HoldsCachedPicture(CZorBaseSlide& page)
{
    const ThumbnailStore* store = page.GetThumbnailStore();
    if (!store) return false;
    const auto found = store->find(page.GetThumbnailIndex());
    return found != store->end() && !found->second.IsEmpty();
}

// A view that notes its updates and hints.
class CountingView final : public IZorView
{
public:
    explicit CountingView(int kind) : kind(kind) {}
    int GetViewKind() override { return kind; }
    void Update(int code, const Qel::Shape::OptRectF* area) override
    {
        codes.push_back(code);
        if (area) areas.push_back(*area);
    }
    // Hint 0 carries the update's value, hint 1 an area in document units.
    void OnHint(int hint, const void* parameter, void*) override
    {
        hints.push_back(hint);
        if (hint == 0 && parameter) updates.push_back(*static_cast<const int*>(parameter));
        if (hint == 1 && parameter) areas.push_back(*static_cast<const Qel::Shape::OptRectF*>(parameter));
    }

    int kind;
    std::vector<int> codes;
    std::vector<int> hints;
    std::vector<int> updates;
    std::vector<Qel::Shape::OptRectF> areas;
};

class EditingView : public SiteBase<CountingView>, public IZorShapeScan, public IZorEditExtension
{
public:
    // An editing view of the view mode (1 slides) with one view of that kind.
    explicit EditingView(int mode = 1)
    {
        viewMode = mode;
        views.push_back(std::make_unique<CountingView>(mode));
    }

    // The site.
    IZorShapeScan* GetSelection() override { return this; }
    void GetSelectionBounds(Qel::Shape::OptRectF& out) override { out = selection.GetBounds(context); }
    // The refresh of the site is its command (1, 1).
    void SiteCommand(int a, int b) override { calls.push_back(a == 1 && b == 1 ? "refresh" : "command"); }
    void StepForward() override {}
    Qel::Shape::Editor::EditorSelection* GetEditorSelection() override { return &selection; }
    IZorEditExtension* GetEditExtension() override { return editExtension ? this : nullptr; }
    void GetKnobViewContext(Qel::Shape::KnobViewContext& out) override { out = context; }
    void RestoreCropState() override { ++cropRestores; }
    IZorTextEditController* GetTextEditController() override { return textEdit; }
    MarkerSiteRecord* GetSiteRecord() override { return siteRecord; }

    // The edit extension, when the view has one.
    void Update() override { calls.push_back("update"); }
    void OnFormAdded(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int flag) override
    {
        calls.push_back("added " + std::to_string(index) + " " + std::to_string(flag));
        added.push_back(form.Get());
    }

    // The scan: the selected forms in key order.
    int GetCount() override { return int(selection.GetEntries().size()); }
    Qel::Shape::Form* GetFormAt(int index) override
    {
        const auto& entries = selection.GetEntries();
        return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)]->GetForm() : nullptr;
    }

    // Selects the form with its order key (added to the selection).
    void Select(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int key)
    {
        selection.Add(form, key, false, true);
    }
    // What the selection holds now, as a shape edit hands it to the recorder.
    std::unique_ptr<ShapeEditForms> SnapshotSelection()
    {
        auto snapshot = std::make_unique<ShapeEditForms>();
        snapshot->selection = &selection;
        if (const auto& group = selection.GetCurrentGroup(); !group.IsEmpty())
            snapshot->container = Qel::Shape::FormWithStatus(group->key, group->knobs.GetForm());
        for (const auto& entry : selection.GetEntries())
            snapshot->forms.emplace_back(entry->key, entry->knobs.GetForm());
        return snapshot;
    }
    // The forms selected now, in key order.
    std::vector<Qel::Shape::Form*> SelectedForms()
    {
        std::vector<Qel::Shape::Form*> out;
        for (int i = 0; i < GetCount(); ++i)
            out.push_back(GetFormAt(i));
        return out;
    }

    Qel::Shape::Editor::EditorSelection selection;
    Qel::Shape::KnobViewContext context;
    int cropRestores = 0;
    // The view's in-place text editing; null for none.
    IZorTextEditController* textEdit = nullptr;
    // The view's record of the slide's area and guides; null for none.
    MarkerSiteRecord* siteRecord = nullptr;
    // Whether the view has an edit extension.
    bool editExtension = false;
    // What the site and its extension were asked, in order: "refresh",
    // "command", "update" and "added INDEX FLAG".
    std::vector<std::string> calls;
    // The forms the extension was told of.
    std::vector<Qel::Shape::Form*> added;
};

// An editing view whose shape editor is open: the editor's selection is the
// view's, and the forms the editor is told to select join it.
class ShapeEditorView : public EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<Qel::Memory::SharePtr<Qel::Shape::Form>*>(form), index, false, true);
        return nullptr;
    }
};

// The program's element readers and writers and the preset catalogue for a
// test's lifetime (what opening and saving decks needs).
class DeckFilters
{
public:
    DeckFilters();
    ~DeckFilters();

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

// Opens a presentation through the filter manager into the marker's document
// and answers the format it was read as; false when it does not open.
bool OpenDeck(CZorMarker& marker, const std::string& path, std::u16string& format);
// Saves the marker's document to a file and answers its XML parts by name
// (the thumbnail and document properties left out, which change with every
// save); empty when the save fails.
std::map<std::string, std::string> SaveDeckParts(CZorMarker& marker, const std::string& path,
                                                 const std::u16string& format);

} // namespace EditingTest
