// A real presentation with one part changed: the input's first line names a
// presentation of samples/ and one of its parts ("text.pptx
// ppt/slides/slide1.xml"), the rest is that part's new bytes. The package is
// written again with the part replaced (or added), opened the way the viewer
// opens it, and every slide is read and drawn small. Every other part stays
// as a real tool wrote it, so a mutation reaches deep into the reading and
// drawing of the one part it changes. scripts/fuzz-deck-seeds.py --parts
// writes one seed per XML part of the sample presentations.
#include "../deckrun.h"
#include "../packagelist.h"

#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input;
    if (!input) {
        QelFuzz::StartDeckEngines();
        input = std::make_unique<QelFuzz::TempFile>(".pptx");
    }
    if (!QelFuzz::WriteChangedDeck(input->Path(),
                                   std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    QelFuzz::RegisteredReaders readers;
    QelFuzz::OpenAndDrawDeck(input->Path());
    return 0;
}
