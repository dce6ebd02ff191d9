// Relative paths of the program's images (toolbars, outline view,
// placeholder buttons, frame shadows, pane pictures), some chosen by the
// language of the resource module.
#pragma once

#include "foundation/string/qelstring.h"

CQelStringW GetAudioObjectImageName();
CQelStringW GetRuzuToolbarOpenImageName();
CQelStringW GetRuzuToolbarCloseImageName();
CQelStringW GetOutlineViewCurrentImageName();

enum class FrameShadowSide
{
    LeftTop,
    RightTop,
    RightBottom,
    LeftBottom,
    Left,
    Top,
    Right,
    Bottom,
};
CQelStringW GetFrameShadowImageName(FrameShadowSide side);

enum class PlaceholderButton
{
    Control,
    Table,
    Picture,
    ClipArt,
    Media,
};
// state: 0 normal, 1 hover, 2 selected; any other gives an empty text.
CQelStringW GetPlaceholderButtonImageName(PlaceholderButton button, int state);

enum class PaneImage
{
    SourceHover,
    Source,
    SourceSelect,
    TargetHover,
    Target,
    TargetSelect,
    TextOnlyHover,
    TextOnly,
    TextOnlySelect,
    InstantOption,
    InstantOption3,
    NoneDesign,
};
// "Common/<name>" + "" (Korean), "_PM" (Japanese) or "_enu" (any other
// language) + the picture's extension. The first form takes the language of
// the resource module, the second the suffix it is given ("Kor", "Jpn" ...).
CQelStringW GetPaneImageName(PaneImage image);
CQelStringW GetPaneImageName(PaneImage image, const CQelStringW& languageSuffix);
