// The shape editor's resources: the handle pictures of the selection knobs
// and the pointer shapes the editors and trackers show, by cursor index.
// They are read from the editor's resource folder "ShapeEditorRes" under the
// folder given (the program's data folder): handle-101.png to handle-112.png
// are the handle picture kinds 0 to 11, cursors.txt lists the pointer
// pictures with their hot spots. Indices 0 to 4 are the standard arrow and
// the four sizing shapes; of the editor's own pointers (5 to 30) those the
// window system has a standard shape for take it, the others are pictures.
// A picture that is missing or cannot be read leaves its entry empty.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "foundation/string/qelstring.h"
#include "shape/render/surface.h"

#include <map>
#include <vector>

namespace Qel::Shape {

class EditorResources
{
public:
    static constexpr int kCursorCount = 31;
    static constexpr int kHandleImageKinds = 12;

    // The resources of the folder's "ShapeEditorRes" folder; an empty folder
    // gives only the standard cursors.
    explicit EditorResources(const CQelStringW& folder);
    EditorResources(const EditorResources&) = delete;
    EditorResources& operator=(const EditorResources&) = delete;
    ~EditorResources();

    // A new handle to the cursor at the index; empty past the end.
    Memory::SharedCursor GetCursorAt(int index) const;
    const CQelStringW& GetFolder() const { return m_folder; }

    // The picture of a knob (its index among the selection knobs) in the
    // active or inactive state, and in crop mode; empty when the kind has no
    // picture.
    Render::ImagePtr GetHandleImage(bool active, int knob) const;
    Render::ImagePtr GetCropHandleImage(int knob) const;
    // The picture kind a knob shows (0 to 11); 0 past knob 12.
    static int HandleImageKind(bool active, int knob);
    static int CropHandleImageKind(int knob);
    // The picture of a kind; empty when absent.
    Render::ImagePtr GetHandleImageOfKind(int kind) const;
    // The width in pixels of a kind's picture; 0 when absent.
    int GetHandleImageWidth(int kind) const;

    // Adds a kind's picture; a kind already present throws
    // std::invalid_argument.
    void AddHandleImage(int kind, const Render::ImagePtr& image);

private:
    void LoadCursors(const CQelStringW& library);
    void LoadHandleImages(const CQelStringW& library);

    CQelStringW m_folder;
    std::vector<Memory::SharedCursor> m_cursors;
    std::map<int, Render::ImagePtr> m_handleImages;
};

} // namespace Qel::Shape
