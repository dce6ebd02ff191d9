// The engines of the deck targets (deck_open, deck_part, deck_print): made
// once for the process, with the program's registered element readers for
// each run, and the presentation opened as the viewer opens it.
#pragma once

#include "fuzzinput.h"

#include "document/docengine.h"
#include "document/document.h"
#include "document/notesslide.h"
#include "document/presentation.h"
#include "document/slidepage.h"
#include "document/sliderender.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/startup.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace QelFuzz {

// Starts the engines once. The engines and the caches of the drawing and
// font layers go at exit. The text engine's objects release themselves
// before (exit handlers run in reverse order of registration): shutting the
// text engine down here would make them again after the statics they use
// are gone.
inline void StartDeckEngines()
{
    static bool started = false;
    if (started) return;
    started = true;
    const LeakCheckPause pause;
    QelUiSetHeadless(true);
    QelLoadProgramStringTable();
    Qel::Shape::OOXml::InitializeShapeEngine(914400.0f);
    std::atexit([] {
        DocEngine::Shutdown(*DocEngineObject());
        Qel::Shape::ShapeEngine::Instance()->Uninitialize();
        Qel::Gdiplus::ReleaseCaches();
    });
}

// The program's readers for one run; the replay program runs other targets
// in the same process, so they go again afterwards.
struct RegisteredReaders
{
    RegisteredReaders() { RegisterPresentationElementReaders(); }
    ~RegisteredReaders() { GetPartElementReaders() = PartElementReaders(); }
};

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
