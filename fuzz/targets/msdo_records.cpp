// The Office drawing clipboard format: arbitrary bytes walked as drawing
// records and built into the HTML document model (shapes, their stroke,
// fill and text boxes, the RTF of their text, the blip store's pictures as
// temporary files). Every shape written back by Serialize fits the size it
// asked for; every picture file made is removed again.
#include "../fuzzinput.h"

#include "formats/officedrawing/msdohtml.h"

#include <cstdio>
#include <vector>

namespace {

void SerializeAll(const CMSDOElement& element)
{
    const size_t size = element.Serialize(nullptr, 0);
    if (size > (size_t(4) << 20)) return;
    std::vector<uint8_t> out(size);
    QEL_FUZZ_CHECK(element.Serialize(out.data(), out.size()) <= size);
    if (size) QEL_FUZZ_CHECK(element.Serialize(out.data(), size - 1) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024) return 0;
    CMSDODrawing drawing;
    drawing.Parse(std::vector<uint8_t>(data, data + size));
    {
        HtmlContext document;
        QEL_FUZZ_CHECK(BuildMsdoHtml(drawing, document) == 1);
        QEL_FUZZ_CHECK(document.Root() != nullptr);
    }
    if (drawing.page && drawing.page->group) SerializeAll(*drawing.page->group);
    if (drawing.group)
        for (const CMSDOBlip& blip : drawing.group->blips)
            if (!blip.path.empty()) std::remove(blip.path.c_str());
    return 0;
}
