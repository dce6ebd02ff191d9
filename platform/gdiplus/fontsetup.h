// The font system of the drawing layer: fontconfig with the program's own
// rules added ("fonts/fonts.conf" in the program's data folder: aliases for
// typefaces that documents name but Linux systems do not ship). Internal to
// the drawing layer.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace Qel::Gdiplus::Detail {

// Initialises fontconfig and, once per configuration, adds the program's
// rules; false when fontconfig cannot start. A missing rules file is no error.
bool InitFontSystem();
// Forgets that the rules were added (the configuration was torn down).
void ResetFontSystem();
// Adds a font file to the fonts of the configuration (fontconfig's
// application fonts; a configuration made anew gets it again); false when
// fontconfig does not take the file.
bool AddApplicationFont(const std::string& file);
// True when an installed font carries the family name (fontconfig's family
// comparison: case and blanks ignored); the answer is remembered for the
// configuration in use.
bool FamilyListed(const FcChar8* name);

} // namespace Qel::Gdiplus::Detail
