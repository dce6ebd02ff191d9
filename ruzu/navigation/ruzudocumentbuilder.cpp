/*
 * Turns slides and show settings into show documents: each slide present in the list becomes a
 * page, an end page without a slide is added, and a slide range picks which pages play.
 * BuildRuzuDocument does this for the frame, document and list builders, while a custom show goes
 * through BuildCustomRuzuDocument with a range of its own. Range entries are positions in the
 * slide list that the show document applies to its page list, so pages must be made in slide
 * order.
 */
#include "ruzu/navigation/ruzudocumentbuilder.h"

#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/marker/izormarker.h"
#include "ruzu/navigation/ruzupage.h"

namespace Stsa {

namespace RuzuDocumentBuilding {

// The show settings and their slide selection, made with defaults and
// stored when the properties lack them.
RuzuSlideSelection* EnsureSelection(PresentationProperties* properties)
{
    if (!properties) return nullptr;
    if (!properties->GetRuzuSettings()) properties->SetRuzuSettings(std::make_unique<RuzuSettings>());
    // Read back from the properties, because the pointer made above has been moved into them.
    RuzuSettings* settings = properties->GetRuzuSettings();
    if (!settings) return nullptr;
    if (!settings->GetSlideSelection()) settings->SetSlideSelection(std::make_unique<RuzuSlideSelection>());
    return settings->GetSlideSelection();
}

const CustomRuzu* CustomShowAt(PresentationModel* presentation, int number)
{
    // Without a presentation the answer is null, which callers handle like a custom show that was
    // not found.
    return presentation ? FindCustomShow(presentation->GetCustomShows(), number) : nullptr;
}

} // namespace RuzuDocumentBuilding

int IndexOfSlide(const RuzuSlideList& slides, const CZorSlidePage* slide)
{
    if (!slide) return -1;
    // Slides are matched by address, not by content.
    for (UINT i = 0; i < slides.GetCount(); ++i)
        if (slides.GetAt(i).Get() == slide) return int(i);
    return -1;
}

std::unique_ptr<RuzuSlideRange> BuildCustomRuzuRange(const RuzuSlideList& slides, const CustomRuzu* custom)
{
    if (!custom) return nullptr;
    auto range = std::make_unique<RuzuSlideRange>();
    range->kind = 2;
    // The custom show's order is kept and slides missing from the list are dropped: for A, B, C
    // with A at 4, C at 0 and B gone, pages becomes 4, 0.
    for (const CZorSlidePage* slide : custom->slides)
        if (const int index = IndexOfSlide(slides, slide); index >= 0) range->pages.push_back(index);
    // A show none of whose slides is left plays only the end page.
    return range;
}

std::unique_ptr<RuzuSlideRange> BuildRuzuSlideRange(PresentationProperties* properties,
                                                    PresentationModel* presentation,
                                                    const RuzuSlideList& slides)
{
    using namespace RuzuDocumentBuilding;
    const RuzuSlideSelection* selection = EnsureSelection(properties);
    if (!selection) return nullptr;
    // A selection that is neither kind 1 nor kind 2 returns this range with its defaults.
    auto range = std::make_unique<RuzuSlideRange>();
    if (selection->kind == 1) {
        range->kind = 1;
        // The bounds are copied unclamped; GetPagesToShow cuts them to the pages that exist.
        range->first = selection->first;
        range->last = selection->last;
    } else if (selection->kind == 2) {
        return BuildCustomRuzuRange(slides, CustomShowAt(presentation, selection->customRuzuId));
    }
    return range;
}

std::unique_ptr<RuzuRunOptions> BuildRuzuRunOptions(int slideIndex, PresentationProperties* properties,
                                                    PresentationModel* presentation,
                                                    const RuzuSlideList& slides, int startAtSlide)
{
    using namespace RuzuDocumentBuilding;
    const RuzuSlideSelection* selection = EnsureSelection(properties);
    if (!selection) return nullptr;
    const RuzuSettings* settings = properties->GetRuzuSettings();
    auto options = std::make_unique<RuzuRunOptions>();
    options->loop = settings->loop;
    options->useTimings = settings->useTimings;
    // Loop and timings are already set at this point, so a start from the beginning still carries
    // them.
    if (!startAtSlide) return options;
    switch (selection->kind) {
    case 0:
        // When every slide plays, list index and playlist position are the same. The index is
        // passed on unchecked, since StartDocument tests it against the entry count.
        options->startPosition = slideIndex;
        break;
    case 1:
        // Positions count from the start of the range: with first 3 and last 7, slide 5 starts at
        // position 2 and slide 9 at 0.
        options->startPosition = slideIndex >= selection->first && slideIndex <= selection->last
                                     ? slideIndex - selection->first
                                     : 0;
        break;
    case 2:
        if (const CustomRuzu* custom = CustomShowAt(presentation, selection->customRuzuId)) {
            // An index outside the list leaves slide null, which ends the loop below at once and
            // keeps the default start position.
            const CZorSlidePage* slide = slideIndex >= 0 && UINT(slideIndex) < slides.GetCount()
                                             ? slides.GetAt(UINT(slideIndex)).Get()
                                             : nullptr;
            for (size_t i = 0; slide && i < custom->slides.size(); ++i)
                if (custom->slides[i] == slide) {
                    // The first occurrence wins, so a slide listed at 1 and 4 starts at 1.
                    options->startPosition = int(i);
                    break;
                }
        }
        break;
    default:
        break;
    }
    return options;
}

std::unique_ptr<CZorRuzuDocument> BuildRuzuDocument(const RuzuSlideList& slides, const CQelStringW& title,
                                                    const CQelStringW& path, PresentationModel* presentation,
                                                    PresentationProperties* properties)
{
    float width = 0.0f, height = 0.0f;
    // Without a presentation the pages are built with size 0 by 0.
    if (presentation) {
        width = float(presentation->SlideSize().cx);
        height = float(presentation->SlideSize().cy);
    }
    std::vector<std::unique_ptr<CZorRuzuPage>> pages;
    for (UINT i = 0; i < slides.GetCount(); ++i)
        if (const Qel::Memory::SharePtr<CZorSlidePage> slide = slides.GetAt(i); slide.Get())
            pages.push_back(std::make_unique<CZorRuzuPage>(slide, width, height));
    // The end page has a null slide but the same size as the others.
    auto endPage = std::make_unique<CZorRuzuPage>(Qel::Memory::SharePtr<CZorSlidePage>(), width, height);
    return std::make_unique<CZorRuzuDocument>(title, path, std::move(pages), std::move(endPage),
                                              BuildRuzuSlideRange(properties, presentation, slides));
}

std::unique_ptr<CZorRuzuDocument> BuildCustomRuzuDocument(const RuzuSlideList& slides,
                                                          const CQelStringW& title, const CQelStringW& path,
                                                          float width, float height, const CustomRuzu* custom)
{
    // All slides become pages even though the custom show plays only some; GoToSlide can therefore
    // still reach a slide that the custom show leaves out.
    std::vector<std::unique_ptr<CZorRuzuPage>> pages;
    for (UINT i = 0; i < slides.GetCount(); ++i)
        if (const Qel::Memory::SharePtr<CZorSlidePage> slide = slides.GetAt(i); slide.Get())
            pages.push_back(std::make_unique<CZorRuzuPage>(slide, width, height));
    auto endPage = std::make_unique<CZorRuzuPage>(Qel::Memory::SharePtr<CZorSlidePage>(), width, height);
    return std::make_unique<CZorRuzuDocument>(title, path, std::move(pages), std::move(endPage),
                                              BuildCustomRuzuRange(slides, custom));
}

CZorDocument* RuzuDocumentOfMarker(IZorMarker* marker)
{
    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    return face ? face->GetDocument() : nullptr;
}

std::unique_ptr<CZorRuzuDocument> BuildRuzuDocumentOfFrame(IZorMarker* marker)
{
    CZorDocument* document = RuzuDocumentOfMarker(marker);
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    PresentationProperties* properties = document ? document->GetPresentationProperties() : nullptr;
    // These tests also protect the marker call: a presentation is found only through a document,
    // and a document only through a marker, so GetPages is never called on null.
    if (!presentation || !properties || !AsSlidePages(marker->GetPages(kZorPagesSlides))) return nullptr;
    std::unique_ptr<CZorRuzuDocument> show = BuildRuzuDocument(presentation->GetSlides(), document->GetName(),
                                                               document->GetPath(), presentation, properties);
    // The settings must be on the show before it starts, because StartDocument copies them from
    // the document into the marker.
    GiveThemeRuzuSettings(show.get(), properties);
    return show;
}

void GiveThemeRuzuSettings(CZorRuzuDocument* show, PresentationProperties* properties)
{
    if (!properties) return;
    if (!properties->GetThemeRuzu()) properties->SetThemeRuzu(std::make_unique<ThemeRuzuSettings>());
    if (show && properties->GetThemeRuzu()) show->SetThemeRuzuSettings(properties->GetThemeRuzu()->Clone());
}

std::unique_ptr<CZorRuzuDocument> BuildRuzuDocumentOfDocument(CZorDocument* document)
{
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    PresentationProperties* properties = document ? document->GetPresentationProperties() : nullptr;
    if (!presentation || !properties) return nullptr;
    CQelStringW title = document->GetName();
    const std::u16string path = document->GetPath().GetString();
    if (title.IsEmpty()) {
        // The title is what follows the last separator of either kind, extension included: a/b.x
        // has it at 1 and gives b.x. A path without separators is taken whole.
        const size_t slash = path.find_last_of(u"\\/");
        title = CQelStringW((slash == std::u16string::npos ? path : path.substr(slash + 1)).c_str());
    }
    return BuildRuzuDocument(presentation->GetSlides(), title, document->GetPath(), presentation, properties);
}

std::vector<std::unique_ptr<CZorRuzuDocument>> BuildRuzuDocuments(const std::vector<CZorDocument*>& documents)
{
    std::vector<std::unique_ptr<CZorRuzuDocument>> built;
    // Documents that give no show are skipped, so the result can be shorter than the input and its
    // indices need not match.
    for (CZorDocument* document : documents)
        if (std::unique_ptr<CZorRuzuDocument> one = BuildRuzuDocumentOfDocument(document))
            built.push_back(std::move(one));
    return built;
}

} // namespace Stsa
