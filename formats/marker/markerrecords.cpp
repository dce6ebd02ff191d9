/*
 * Defaults the record constructors and destructors where ThemeOverride is a complete type, which
 * the unique_ptr member needs to delete it.
 */
#include "formats/marker/markerrecords.h"

#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

ZorMarkerThemeOverrideState::ZorMarkerThemeOverrideState() = default;
ZorMarkerThemeOverrideState::~ZorMarkerThemeOverrideState() = default;
ZorMarkerThemeContext::ZorMarkerThemeContext() = default;
ZorMarkerThemeContext::~ZorMarkerThemeContext() = default;
