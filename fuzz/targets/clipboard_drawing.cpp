// A clipboard drawing package (another program's shapes, text or table: a
// DrawingML graphic as the main part, with its theme and pictures) read into
// a document of one slide, as a paste reads it, with the program's
// registered readers; the slide is drawn small. The input is the package's
// parts as a list, as deck_open reads it ("@@ NAME" lines, each followed by
// the part's bytes). Besides not failing, a package that is read gives one
// master, one layout under it and one slide on that layout.
#include "../deckrun.h"
#include "../packagelist.h"

#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "formats/ooxml/drivers/clipboarddrawingimport.h"

#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input;
    if (!input) {
        QelFuzz::StartDeckEngines();
        input = std::make_unique<QelFuzz::TempFile>(".gvml");
    }
    if (!QelFuzz::WritePartList(input->Path(), std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    const std::u16string path = QelUtf8ToUtf16(input->Path());
    CZorDocumentPtr document = ImportClipboardDrawingPackage(path.c_str());
    if (!document) return 0;
    PresentationModel* presentation = document->GetPresentation();
    QEL_FUZZ_CHECK(presentation && presentation->GetMasters().GetCount() == 1 &&
                   presentation->GetSlides().GetCount() == 1);
    CZorSlideMaster* master = presentation->GetMasters().GetAt(0).Get();
    CZorSlidePage* slide = presentation->GetSlides().GetAt(0).Get();
    QEL_FUZZ_CHECK(master->GetLayouts().GetCount() == 1 &&
                   slide->GetLayout() == master->GetLayouts().GetAt(0).Get());
    RenderSlideToImage(Qel::Shape::SizeF{9144000.0f, 6858000.0f}, *slide, QelFuzz::kDeckDrawScale,
                       Qel::Type::Flag());
    return 0;
}
