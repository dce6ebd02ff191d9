// A table style list (an a:tblStyleLst part, the table styles of a package)
// read into styles and written again: what is written reads back and writes
// as the same text (writing after reading is a fixed point).
#include "../fuzzinput.h"

#include "formats/ooxml/drawingml/table/tablestylexml.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/saxreader.h"
#include "shape/table/style/tablestyle.h"

#include <memory>
#include <string>

using namespace OOXML;
using namespace Qel::Shape::OOXml;

namespace {

// The list read from the element and written into a new one.
CSDObjectPtr Rewritten(const CSDObject* list)
{
    CSDObjectPtr out = CSDObject::Create(El::a_tblStyleLst);
    QEL_FUZZ_CHECK(out != nullptr);
    const auto styles = ReadTableStyleList(list);
    QEL_FUZZ_CHECK(styles.Get() != nullptr);
    WriteTableStyleList(out.get(), styles->styles, styles->defaultId, nullptr);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CSDObjectPtr list = CSDObject::Create(El::a_tblStyleLst);
    COOXMLSaxReader reader;
    if (!list || !reader.ParseMemory(reinterpret_cast<const char*>(data), size, list.get())) return 0;
    const CSDObjectPtr once = Rewritten(list.get());
    const std::string written = SerializeElementTree(once.get());
    const std::string again = SerializeElementTree(Rewritten(once.get()).get());
    if (again != written) {
        std::fprintf(stderr, "written:   %s\nrewritten: %s\n", written.c_str(), again.c_str());
        QEL_FUZZ_CHECK(again == written);
    }
    return 0;
}
