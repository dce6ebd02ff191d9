// A theme package (a theme manager main part relating a presentation of slide
// masters, their layouts and themes) imported into a new document, as the
// program applies a theme file, with the program's registered readers. The
// input is the package's parts as a list, as deck_open reads it ("@@ NAME"
// lines, each followed by the part's bytes). Besides not failing, an import
// reported as done leaves the document with a master.
#include "../deckrun.h"
#include "../packagelist.h"

#include "document/pages/slidemaster.h"
#include "formats/ooxml/drivers/themeimport.h"

#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input;
    if (!input) {
        QelFuzz::StartDeckEngines();
        input = std::make_unique<QelFuzz::TempFile>(".thmx");
    }
    if (!QelFuzz::WritePartList(input->Path(), std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    CZorDocumentPtr document = CreateDocument();
    const std::u16string path = QelUtf8ToUtf16(input->Path());
    if (ImportThemePackage(path.c_str(), document.get())) {
        PresentationModel* presentation = document->GetPresentation();
        QEL_FUZZ_CHECK(presentation && presentation->GetMasters().GetCount() > 0);
    }
    return 0;
}
