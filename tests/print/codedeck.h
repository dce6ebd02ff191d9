// Documents whose presentation is built in code (a master with a red mark in
// its bottom right corner, a layout and slides of one coloured rectangle
// each) with their marker; used by the printing tests and benchmarks.
#pragma once

#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "editing/marker/marker.h"
#include "tests/document/documenttesthelpers.h"

namespace PrintTest {

using namespace DocTest;

// The colours of the code-built slides, one per slide in turn.
inline const BYTE kSlideColours[][3] = {
    {0x20, 0xA0, 0x40}, {0x20, 0x40, 0xC0}, {0xC0, 0x80, 0x20}, {0x80, 0x20, 0xA0}, {0x20, 0xA0, 0xA0}};

struct DocDeck
{
    // slides slides of the size (EMU), each with a rectangle of 3 x 2 inches
    // at (1, 2) inches.
    explicit DocDeck(int slides = 3, LONG width = 9144000, LONG height = 6858000)
    {
        document->SetPresentation(std::make_unique<PresentationModel>());
        document->SetPresentationProperties(std::make_unique<PresentationProperties>());
        document->SetName(u"Code deck");
        presentation = document->GetPresentation();
        SlideSizeRecord size{int32_t(width), int32_t(height), 0};
        presentation->SetSlideSize(size);
        master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
        presentation->AddMaster(master);
        layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
        master->AddLayout(layout);
        Add(*master,
            ZorRect({1, float(width) - 0.75f * kInch, float(height) - 0.75f * kInch, kInch / 2, kInch / 2},
                    Solid(0xE0, 0x20, 0x20)));
        for (int i = 0; i < slides; ++i)
            AddSlide();
        marker = CZorMarker::Create(document.get()).release();
        marker->AttachDocument(document.get());
    }
    ~DocDeck() { marker->Release(); }
    DocDeck(const DocDeck&) = delete;
    DocDeck& operator=(const DocDeck&) = delete;

    SharePtr<CZorSlidePage> AddSlide()
    {
        auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get()));
        const BYTE* c = kSlideColours[presentation->GetSlides().GetItems().size() % 5];
        presentation->AddSlide(slide);
        Add(*slide, ZorRect({1, kInch, 2 * kInch, 3 * kInch, 2 * kInch}, Solid(c[0], c[1], c[2])));
        return slide;
    }
    SharePtr<CZorSlidePage> Slide(int index) const { return document->GetSlideAt(UINT(index)); }
    // Refills the marker's page collections after slides were added.
    void Refill() { marker->AttachDocument(document.get()); }

    CZorDocumentPtr document = CreateDocument();
    PresentationModel* presentation = nullptr;
    SharePtr<CZorSlideMaster> master;
    SharePtr<CZorSlideLayout> layout;
    CZorMarker* marker = nullptr;
};

} // namespace PrintTest
