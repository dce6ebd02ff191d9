// Building the documents of a show from the document model: one show page
// per slide plus the end page, the slide range the presentation's show
// settings select, and the run options (start position, loop, timings).
// Missing show settings or slide selections are made with their defaults
// and stored into the presentation's properties.
#pragma once

#include "foundation/memory/shareptrlist.h"
#include "ruzu/navigation/ruzumarker.h"

#include <memory>
#include <vector>

class CZorDocument;
class CZorSlidePage;
class IZorMarker;
class PresentationModel;
class PresentationProperties;
struct CustomRuzu;

namespace Stsa {

using RuzuSlideList = Qel::Memory::SharePtrList<CZorSlidePage>;

// The first position of the slide in the list; -1 for none.
int IndexOfSlide(const RuzuSlideList& slides, const CZorSlidePage* slide);
// Null when the settings cannot be had or select a custom show that does
// not exist (the show then shows every slide).
[[nodiscard]] std::unique_ptr<RuzuSlideRange> BuildRuzuSlideRange(PresentationProperties* properties,
                                                                  PresentationModel* presentation,
                                                                  const RuzuSlideList& slides);
// Kind 2 with the custom show's slides that are in the list, duplicates kept.
[[nodiscard]] std::unique_ptr<RuzuSlideRange> BuildCustomRuzuRange(const RuzuSlideList& slides,
                                                                   const CustomRuzu* custom);
// Start position 0 unless startAtSlide is set: then the place of the slide
// at slideIndex in the range the settings select (0 when outside it).
[[nodiscard]] std::unique_ptr<RuzuRunOptions>
BuildRuzuRunOptions(int slideIndex, PresentationProperties* properties, PresentationModel* presentation,
                    const RuzuSlideList& slides, int startAtSlide);
[[nodiscard]] std::unique_ptr<CZorRuzuDocument>
BuildRuzuDocument(const RuzuSlideList& slides, const CQelStringW& title, const CQelStringW& path,
                  PresentationModel* presentation, PresentationProperties* properties);
// Title: the document's name, else the file name of its path. Null without
// a presentation or its properties.
[[nodiscard]] std::unique_ptr<CZorRuzuDocument> BuildRuzuDocumentOfDocument(CZorDocument* document);
// The document of a custom show: the range lists the custom show's slides.
[[nodiscard]] std::unique_ptr<CZorRuzuDocument>
BuildCustomRuzuDocument(const RuzuSlideList& slides, const CQelStringW& title, const CQelStringW& path,
                        float width, float height, const CustomRuzu* custom);
// The document a frame shows, for a show of it alone: null unless the
// marker's document has a presentation, its properties and its slide
// pages. The show keeps a copy of the document's theme show settings (made
// with their defaults and stored when missing).
[[nodiscard]] std::unique_ptr<CZorRuzuDocument> BuildRuzuDocumentOfFrame(IZorMarker* marker);
// The document of the marker; null without one.
CZorDocument* RuzuDocumentOfMarker(IZorMarker* marker);
// The show takes a copy of the presentation's theme show settings, which
// the presentation keeps from then on (default ones are made and stored
// when it has none, also without a show); nothing without properties.
void GiveThemeRuzuSettings(CZorRuzuDocument* show, PresentationProperties* properties);
std::vector<std::unique_ptr<CZorRuzuDocument>>
BuildRuzuDocuments(const std::vector<CZorDocument*>& documents);

} // namespace Stsa
