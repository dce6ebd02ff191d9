// The OOXML import driver on a package of the input's bytes: the parts read
// in their order (with the tests' stand-in readers of the presentation's id
// lists and names), every pending slide and notes slide read, then the
// document written as a package and that package opened again.
#include "../fuzzinput.h"

#include "../../tests/formats/ooxml/package/testreaders.h"
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/startup.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/ui.h"
#include "text/edit/textengineshutdown.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input, saved;
    if (!input) {
        QelUiSetHeadless(true);
        // The thumbnail of a save draws text; the font caches go at exit.
        std::atexit([] {
            ShutDownTextEngine();
            // The libraries' static data stays while the frame's text
            // (another target of the same replay) may still hold fonts, as
            // at the program's own end.
            Qel::Gdiplus::ReleaseCaches(!QelUiTextStarted());
        });
        input = std::make_unique<QelFuzz::TempFile>(".pptx");
        saved = std::make_unique<QelFuzz::TempFile>(".pptx");
    }
    FormatsTest::TestReaders readers;
    input->Write(data, size);
    CZorDocumentPtr document = CreateDocument();
    const std::u16string path = QelUtf8ToUtf16(input->Path());
    if (!ImportPresentationPackage(path.c_str(), document.get(), nullptr)) return 0;
    PresentationModel* presentation = document->GetPresentation();
    if (!presentation) return 0;
    for (const auto& slide : presentation->GetSlides().GetItems()) {
        if (!slide.Get()) continue;
        slide->EnsureLoaded();
        if (CZorNotesSlide* notes = slide->GetNotesSlide()) notes->EnsureLoaded();
    }
    const std::u16string target = QelUtf8ToUtf16(saved->Path());
    if (WritePresentationPackage(document.get(), target.c_str(), kExportPresentation, false, 0.0f, nullptr)) {
        CZorDocumentPtr again = CreateDocument();
        QEL_FUZZ_CHECK(ImportPresentationPackage(target.c_str(), again.get(), nullptr));
    }
    return 0;
}
