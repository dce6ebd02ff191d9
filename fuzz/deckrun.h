// The engines of the deck targets (deck_open, deck_part, deck_print,
// theme_package): started once for the process as the viewer starts them,
// and the presentation opened as the viewer opens it.
#pragma once

#include "fuzzinput.h"

#include "app/startup/engines.h"
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"
#include "shape/render/surface.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace QelFuzz {

// Starts the engines once, as the viewer starts them (every service checked);
// they go at exit with the caches of the drawing layer. The text engine's
// objects release themselves before (exit handlers run in reverse order of
// registration): shutting the text engine down there would make them again
// after the statics they use are gone. The element readers stay registered:
// the stand-in readers of other targets of the replay program put them back.
inline void StartDeckEngines()
{
    static bool started = false;
    if (started) return;
    started = true;
    const LeakCheckPause pause;
    QelUiSetHeadless(true);
    QEL_FUZZ_CHECK(StartEngines());
    std::atexit(&StopEnginesAtExit);
}

// Slides are drawn at a twentieth of their size (48 x 36 pixels for 4:3),
// enough to lay out and paint every form.
constexpr float kDeckDrawScale = 0.05f;

// Reads the package at file, every slide and notes slide, and draws the
// first maxDrawn slides small.
inline void OpenAndDrawDeck(const std::string& file, size_t maxDrawn = std::numeric_limits<size_t>::max())
{
    CZorDocumentPtr document = CreateDocument();
    const std::u16string path = QelUtf8ToUtf16(file);
    if (!ImportPresentationPackage(path.c_str(), document.get(), nullptr)) return;
    PresentationModel* presentation = document->GetPresentation();
    if (!presentation) return;
    float width = 0.0f, height = 0.0f;
    document->GetSlideSizeF(width, height);
    size_t drawn = 0;
    for (const auto& slide : presentation->GetSlides().GetItems()) {
        if (!slide.Get()) continue;
        slide->EnsureLoaded();
        if (CZorNotesSlide* notes = slide->GetNotesSlide()) notes->EnsureLoaded();
        if (drawn++ < maxDrawn)
            RenderSlideToImage(Qel::Shape::SizeF{width, height}, *slide, kDeckDrawScale, Qel::Type::Flag());
    }
}

} // namespace QelFuzz
