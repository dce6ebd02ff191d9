// The small records a marker keeps for its document's themes: the theme
// list (the themes offered for the document), the theme-override state and
// the theme context (the theme, colour map and page content the editing
// commands resolve colours against).
#pragma once

#include "document/pages/baseslide.h"
#include "formats/catalog/themeentry.h"
#include "foundation/memory/shareptr.h"
#include "shape/core/colormap.h"

#include <memory>
#include <vector>

class IZorMarker;

namespace Qel::Shape {
class Theme;
class ThemeOverride;
} // namespace Qel::Shape

struct ZorMarkerThemeList
{
    IZorMarker* owner = nullptr;
    std::vector<ThemeEntry> entries;
    // Set when the list must be built again (a new document, pasted masters).
    int refresh = 1;
    int flag2 = 1;
    int flag3 = 1;
};

struct ZorMarkerThemeOverrideState
{
    ZorMarkerThemeOverrideState();
    ~ZorMarkerThemeOverrideState();

    IZorMarker* owner = nullptr;
    std::vector<intptr_t> entries;
    int value = 0;
    int one = 1;
    int minusOne = -1;
    std::unique_ptr<Qel::Shape::ThemeOverride> themeOverride;
};

struct ZorMarkerThemeContext
{
    ZorMarkerThemeContext();
    ~ZorMarkerThemeContext();

    int number = 0;
    Qel::Memory::SharePtr<Qel::Shape::Theme> theme;
    // bg1 -> lt1, bg2 -> lt2, tx1 -> dk1, tx2 -> dk2.
    Qel::Shape::ColorMap colorMap;
    Qel::Memory::SharePtr<SlideContent> content;
    Qel::Memory::SharePtr<ThemeEntryObject> object;
};
