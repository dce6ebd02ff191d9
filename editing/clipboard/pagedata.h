// The payloads that carry whole pages: slides (with their notes, layouts and
// masters), slide masters (with their layouts) and slide layouts (under one
// holder master).
#pragma once

#include "editing/clipboard/clipboarddata.h"

class CZorNotesSlide;
class CZorSlidePage;

class CZorClipboardSlidePageData final : public CZorClipboardData
{
public:
    // The selected slides in page order, each on a copy of its layout in a
    // copy of its master (one copy per master), with its notes.
    CZorClipboardData* Capture(IZorMarker* marker) override;
    // In the slide views: after the largest selected slide (or the last
    // slide), on the anchor's master (mode 1) or on copies of their own
    // masters (mode 0). In the master views: their masters.
    int Paste(IZorMarker* marker) override;
    int GetKind() override { return kZorClipSlidePages; }
    // The first slide at half its size (none without a slide).
    Qel::Memory::SharePtr<Qel::Shape::Render::Image>
    RenderPicture(const Qel::Shape::Render::ResolvedColor* background) override;

    // Hands the payload to the paste options button next to the page at
    // lastIndex, offering the options when they are switched on and
    // themesDiffer is 1.
    void RegisterSlidePasteOptions(IZorMarker* marker, int lastIndex, int themesDiffer);

private:
    int PasteSlidesUsingDestination(IZorMarker* marker);
    int PasteSlidesKeepingSource(IZorMarker* marker);
};

class CZorClipboardSlideMasterData final : public CZorClipboardData
{
public:
    CZorClipboardData* Capture(IZorMarker* marker) override;
    int Paste(IZorMarker* marker) override;
    int GetKind() override { return kZorClipSlideMasters; }
};

class CZorClipboardSlideLayoutData final : public CZorClipboardData
{
public:
    CZorClipboardData* Capture(IZorMarker* marker) override;
    // After the selected layout among its master's layouts, or at the top
    // of the selected master's layouts.
    int Paste(IZorMarker* marker) override;
    int GetKind() override { return kZorClipSlideLayouts; }
};

// Gives the slide a copy of the notes page on the target's first notes
// master; a target without a notes master first takes a copy of the notes
// page's own. Nothing when any argument is missing.
void CopyNotesToSlide(PresentationModel& target, CZorSlidePage& slide, CZorNotesSlide* sourceNotes);
