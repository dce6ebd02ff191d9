/*
 * Reports a text engine object that could not be made and aborts the program.
 */
#include "text/fonts/textengine.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"

#include <cstdio>
#include <cstdlib>

void TextEngineObjectMissing(const std::type_info& type)
{
    const CQelStringW name = QelTypeNameKey(type);
    const std::string text = QelUtf16ToUtf8(std::u16string_view(name.GetString(), size_t(name.GetLength())));
    std::fprintf(stderr,
                 "Pellimore Viewer: the text engine's %s could not be created (out of memory); ending.\n",
                 text.c_str());
    // abort need not flush open streams, so the message is flushed first.
    std::fflush(stderr);
    std::abort();
}
