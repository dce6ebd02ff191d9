// The payloads that carry shapes: the shapes selected on a slide (with the
// slide's animation timeline and transition), one table, or the inks
// selected on a slide. The captured forms sit on a content page of the
// private document, a slide on a copy of the source page's master shell and
// layout, keeping their ids and placement.
#pragma once

#include "editing/clipboard/clipboarddata.h"

#include <vector>

namespace Qel::Shape {
class Form;
}

class CZorClipboardShapeData : public CZorClipboardData
{
public:
    explicit CZorClipboardShapeData(int kind) : m_kind(kind) {}

    CZorClipboardData* Capture(IZorMarker* marker) override;
    // Onto the current page: the content page's forms by the insert rules of
    // its page kind, under fresh ids, moved clear of forms at the same place
    // (connectors among them following); an empty content placeholder
    // selected alone takes a single picture or table.
    int Paste(IZorMarker* marker) override;
    int GetKind() override { return m_kind; }
    CZorBaseSlide* GetContentPage() override;

protected:
    // The content page: a slide on copies of the current page's master shell
    // and layout; false when the current page is no slide.
    bool CapturePage(IZorMarker* marker, bool withAnimation);
    virtual bool CaptureShapes(IZorMarker* marker);

    int m_kind;
};

class CZorClipboardSlideInkData final : public CZorClipboardShapeData
{
public:
    CZorClipboardSlideInkData() : CZorClipboardShapeData(kZorClipSlideInks) {}
    CZorClipboardData* Capture(IZorMarker* marker) override;
    // After the current slide's inks; fails on pages that are no slides.
    int Paste(IZorMarker* marker) override;

protected:
    bool CaptureShapes(IZorMarker* marker) override;
};
