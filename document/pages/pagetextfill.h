// A page's part of the page text context (document/shapes/pagetextcontext.h).
#pragma once

class CZorBaseSlide;
struct PageTextContext;

// Takes the page's kinsoku settings, master, page type, object defaults,
// theme and background colour into the context; a change of the first four
// makes the context dirty. Nothing for a null page.
void FillPageTextContext(PageTextContext& context, CZorBaseSlide* page);
