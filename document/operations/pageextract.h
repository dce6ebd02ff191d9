// One page of a presentation as a presentation of its own: what the marker
// hands on when a single master, layout or slide leaves the presentation.
#pragma once

#include <memory>

class CZorBaseSlide;
class PresentationModel;

struct ExtractedPage
{
    std::unique_ptr<PresentationModel> presentation;
    int pageKind = 0;
};

// A new presentation with the source's first slide number, slide and notes
// sizes, a copy of its default text style and its comment authors, holding
// the page: a master as master 0 (a master like it, on a copy of its theme);
// a layout as layout 0 of such a copy of its master; a slide as slide 0 on a
// copy of its layout. Other page kinds give a presentation without pages; a
// null source gives an empty record.
ExtractedPage ExtractPageAsPresentation(PresentationModel* source, CZorBaseSlide& page);
