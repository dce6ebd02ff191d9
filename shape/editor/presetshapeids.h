// Positions of the shape tools in the frame's shape gallery. The gallery
// shows a tool as a (category, index) pair: category 0 holds the line tools
// (the shape state editor's states 1 to 12), categories 1 to 8 the preset
// shapes by their hundreds (200, 300, 400 ... 900).
#pragma once

namespace Qel::Shape {

struct GalleryPosition
{
    int category = -1;
    int index = -1;
};

// The gallery position of the shape state editor's tool: its state code and
// first state parameter (the preset shape id of state 15). (-1, -1) for a
// state or an id the gallery does not show.
GalleryPosition DecodePresetShapeId(int state, int presetId);
// The preset shape id at the index of gallery category 1 to 8; 0 for
// category 0 (the line tools) and any other category.
int EncodePresetShapeId(int index, int category);
// The preset shape id at the index of preset group 0 to 7 (group g starts at
// 200 + 100 g); 0 for any other group.
int PresetShapeIdFromGroup(int index, int group);
// The shape state editor's state of a line tool: 1 + 3 kind + one for each
// flag set, for line kinds 0 to 2; 0 for any other kind.
int LinePresetId(int kind, bool first, bool second);

} // namespace Qel::Shape
