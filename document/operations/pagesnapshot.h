// A page snapshot: a new presentation that carries the slide size, the notes
// size and the default text style of a presentation and a copy of one of its
// pages (ExtractPageAsPresentation: a slide with copies of its layout and
// master, a layout on a copy of its master, a master; other pages are not
// copied), for callers that draw or print one page on its own.
#pragma once

#include "foundation/memory/shareptr.h"

class CZorBaseSlide;
class PresentationModel;

// An empty handle when the presentation is null.
[[nodiscard]] Qel::Memory::SharePtr<PresentationModel> BuildPageSnapshot(PresentationModel* presentation,
                                                                         CZorBaseSlide* page);
