// Notes and handout masters for a presentation that has none: the built-in
// default masters, fitted to the presentation's notes page size (and the
// notes master's slide image to its slide proportions). The print renderers
// of notes pages and handouts take them when the file brought none.
#pragma once

#include "foundation/memory/shareptr.h"

class CZorDocument;
class CZorHandoutMaster;
class CZorNotesMaster;

namespace Qel::Shape {
class Theme;
}

// A new copy of the built-in default theme; empty when the catalogue cannot be read.
Qel::Memory::SharePtr<Qel::Shape::Theme> MakeDefaultTheme();
// The default notes (handout) master on the theme, fitted to the document's
// sizes; null without a presentation or when the catalogue cannot be read.
Qel::Memory::SharePtr<CZorNotesMaster>
MakeFallbackNotesMaster(CZorDocument* document, const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
Qel::Memory::SharePtr<CZorHandoutMaster>
MakeFallbackHandoutMaster(CZorDocument* document, const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
