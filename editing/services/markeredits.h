// IZorMarkerEdits: the face of the editing marker that the editing layers
// below it (undo, the actors, the shape and table operations, the clipboard)
// work through. It adds to IZorMarker what those layers ask of the document
// being edited: the text edit in progress, the page and collection the view
// edits, the editor's selection and snapshots of it. The marker implements
// it; the layers below hold this face and never the marker itself.
#pragma once

#include "formats/marker/izormarker.h"

#include <functional>
#include <memory>
#include <vector>

class CZorBaseSlide;
class CZorTextEditor;
class CZorUndoManager;
class IZorTextEditController;
class MarkerTableOperations;
struct PointEditRef;
struct ShapeEditForms;

// {6C1E0B0A-2D4F-4C7B-9E55-3A8D17F2B640}
constexpr IID IID_IZorMarkerEdits = {
    0x6C1E0B0A, 0x2D4F, 0x4C7B, {0x9E, 0x55, 0x3A, 0x8D, 0x17, 0xF2, 0xB6, 0x40}};

class IZorMarkerEdits : public IZorMarker
{
public:
    virtual CZorDocument* GetDocument() const = 0;
    // The preview undo manager while an action preview runs, else the
    // document's.
    virtual CZorUndoManager* CurrentUndoManager() = 0;
    virtual bool IsPreviewRunning() = 0;
    virtual MarkerTableOperations* GetTableOperations() = 0;

    // The text edit in progress.
    virtual int IsTextEditing() = 0;
    virtual int BeginTextEdit() = 0;
    virtual int EndTextEdit(int flag) = 0;
    virtual int InsertText(const CQelStringW& text) = 0;
    virtual int HasTextObject(Qel::Shape::Form* form) = 0;
    virtual int AttachTextObject(Qel::Shape::Form* shape, int relayoutFlag = 0, int withBodyDefaults = 0) = 0;
    // Runs a change of the edited text (a paste) so that a paragraph build
    // of the edited shape follows it in the same undo step; edit's answer.
    virtual bool EditTextKeepingBuilds(const std::function<bool()>& edit) = 0;
    virtual IZorTextEditController* TextEditController() = 0;
    virtual CZorTextEditor* EditingEditor() = 0;

    // The collection and pages the current view mode edits.
    virtual IZorDocPages* PagesOfView() = 0;
    virtual CZorBaseSlide* PageOfView(int index) = 0;
    virtual int CurrentPageIndexOfView() = 0;
    virtual CZorBaseSlide* EditedPage() = 0;
    virtual bool EditorRange(CZorBaseSlide& page,
                             std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& out) = 0;
    virtual int UpdateEditingViews(const Qel::Shape::OptRectF* area) = 0;
    [[nodiscard]] virtual std::unique_ptr<ShapeEditForms> SnapshotEditorSelection() = 0;
    [[nodiscard]] virtual std::unique_ptr<PointEditRef> SnapshotPointEdit() = 0;

protected:
    ~IZorMarkerEdits() = default;
};

// The editing face of a document's marker; null for a null marker or one
// that has no such face. The marker keeps its references: the face lives as
// long as the marker.
inline IZorMarkerEdits* MarkerEdits(IZorMarker* marker)
{
    void* out = nullptr;
    if (!marker || marker->QueryInterface(IID_IZorMarkerEdits, &out) != S_OK || !out) return nullptr;
    auto* edits = static_cast<IZorMarkerEdits*>(out);
    edits->Release();
    return edits;
}
