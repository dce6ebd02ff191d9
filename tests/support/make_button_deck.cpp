// make-button-deck SOURCE SLIDE OUTPUT PRESET:X:Y:SIDE...
//
// Opens the presentation SOURCE as the viewer does, inserts on slide SLIDE
// (from 1) an action button of each preset geometry given (900 back, 901
// forward, 902 beginning, 903 end, 904 home ...), a square of SIDE EMU with
// its top left corner at X, Y EMU, through the shape handler's insertion
// (which gives each button its click action), and saves the deck to OUTPUT
// in SOURCE's format. The shows of the window tests play the decks it makes.
// Exit status 0 when the deck was written.
#include "app/startup/engines.h"
#include "app/startup/headlessengine.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/zorshape.h"
#include "editing/marker/marker.h"
#include "editing/shapes/shapehandler.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/filtermanager.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"
#include "shape/form/worldtransform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

struct Button
{
    int preset = 0;
    float x = 0, y = 0, side = 0;
};

bool ParseButton(const char* text, Button& out)
{
    return std::sscanf(text, "%d:%f:%f:%f", &out.preset, &out.x, &out.y, &out.side) == 4 && out.side > 0;
}

int MakeDeck(const std::string& source, int slideNumber, const std::string& output,
             const std::vector<Button>& buttons)
{
    const std::u16string from = QelUtf8ToUtf16(source);
    CZorDocumentPtr document = CreateDocument();
    document->SetPath(from.c_str());
    QelRefHolder<CZorMarker> marker{CZorMarker::Create(document.get())};
    CZorFilterManager filters;
    CZorFileSource file(from.c_str());
    WCHAR format[32] = {};
    if (!filters.DetectFormatEx(file, format, 32) ||
        !filters.ImportEx(marker.get(), file, format, u"", 260) || !document->GetPresentation()) {
        std::fprintf(stderr, "make-button-deck: %s does not open\n", source.c_str());
        return 1;
    }
    marker->AttachDocument(document.get());
    auto& slides = document->GetPresentation()->GetSlides();
    if (slideNumber < 1 || size_t(slideNumber) > slides.GetCount()) {
        std::fprintf(stderr, "make-button-deck: the deck has no slide %d\n", slideNumber);
        return 1;
    }
    CZorSlidePage* slide = slides.GetAt(UINT(slideNumber - 1)).Get();
    slide->EnsureLoaded();
    for (const Button& b : buttons) {
        std::unique_ptr<CZorShape> made = NewZorShapeFromPreset(b.preset);
        if (!made) return 1;
        const SharePtr<Form> form = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(made)));
        Qel::Shape::Transformation placed = Qel::Shape::GetWorldTransform(*form);
        placed.frame.x = b.x;
        placed.frame.y = b.y;
        placed.frame.width = placed.frame.height = b.side;
        Qel::Shape::SetWorldTransform(placed, *form);
        if (marker->GetShapeHandler()->InsertShapeOnPage(slide, form, 1, 0) != 0) {
            std::fprintf(stderr, "make-button-deck: button %d is not inserted\n", b.preset);
            return 1;
        }
    }
    if (!filters.Export(marker.get(), QelUtf8ToUtf16(output).c_str(), format, nullptr)) {
        std::fprintf(stderr, "make-button-deck: %s is not written\n", output.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Button> buttons;
    for (int i = 4; i < argc; ++i) {
        Button b;
        if (!ParseButton(argv[i], b)) argc = 0;
        buttons.push_back(b);
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: make-button-deck SOURCE SLIDE OUTPUT PRESET:X:Y:SIDE...\n");
        return 2;
    }
    const std::string output = argv[3];
    QelUiSetHeadless(true);
    // Settings of its own beside the deck, not the user's.
    QelRegistrySetFiles(std::filesystem::path(output).replace_extension(".registry").string(), "");
    int status = 1;
    if (StartEngines()) {
        CZorHeadlessEngine engine;
        SetZorEngine(&engine);
        status = MakeDeck(argv[1], std::atoi(argv[2]), output, buttons);
        SetZorEngine(nullptr);
    }
    StopEngines();
    return status;
}
