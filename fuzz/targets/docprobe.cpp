// The document probe on a file of the input's bytes; the first byte chooses
// the file name's extension, which the probe also reads.
#include "../fuzzinput.h"

#include "ooxml/sdinfo.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kExtensions[] = {".pptx", ".tolv", ".potx", ".ppsx",
                                              ".thmx", ".odp",  ".xml",  ""};
    static std::unique_ptr<QelFuzz::TempFile> files[8];
    QelFuzz::Input in(data, size);
    const size_t which = in.Byte() % 8;
    if (!files[which]) files[which] = std::make_unique<QelFuzz::TempFile>(kExtensions[which]);
    files[which]->Write(in.Rest(), in.Remaining());

    std::u16string path = QelFuzz::Input::Widen(files[which]->Path());
    sd::CSDInfo info;
    const BOOL ok = GetSDDocInfo(path.c_str(), &info);
    // An encrypted package under a name of no document type is still reported
    // as encrypted; anything else that is recognised has a type.
    QEL_FUZZ_CHECK(ok ? info.docType != 0 || info.encrypted : info.docType == 0);
    return 0;
}
