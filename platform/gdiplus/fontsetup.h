// The font system of the drawing layer: fontconfig with the program's own
// rules added ("fonts/fonts.conf" in the program's data folder: aliases for
// typefaces that documents name but Linux systems do not ship). Internal to
// the drawing layer.
#pragma once

namespace Qel::Gdiplus::Detail {

// Initialises fontconfig and, once per configuration, adds the program's
// rules; false when fontconfig cannot start. A missing rules file is no error.
bool InitFontSystem();
// Forgets that the rules were added (the configuration was torn down).
void ResetFontSystem();

} // namespace Qel::Gdiplus::Detail
