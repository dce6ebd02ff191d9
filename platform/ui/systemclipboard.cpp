#include "platform/ui/systemclipboard.h"

#include "platform/base/convert.h"
#include "platform/ui/toolkit.h"
#include "platform/win/oleclipboard.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string RegisteredName(unsigned format)
{
    WCHAR name[256];
    const int length = GetClipboardFormatNameW(format, name, 256);
    return length > 0 ? QelUtf16ToUtf8(std::u16string_view(name, size_t(length))) : std::string();
}

} // namespace

std::vector<std::string> QelDesktopClipboardTargets(unsigned format)
{
    if (format == CF_UNICODETEXT) return {"UTF8_STRING", "text/plain;charset=utf-8"};
    if (format == CF_TIFF) return {"image/tiff"};
    if (format < QEL_FIRST_REGISTERED_FORMAT) return {};
    const std::string name = RegisteredName(format);
    if (name.empty()) return {};
    if (name == "PNG") return {"image/png"};
    if (name == "GIF") return {"image/gif"};
    if (name == "JFIF") return {"image/jpeg"};
    if (name == "HTML Format") return {"HTML Format", "text/html"};
    // A name with a control character could not be an atom.
    for (unsigned char c : name)
        if (c < 0x20) return {};
    return {name};
}

bool QelInstallDesktopClipboard()
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    if (!toolkit) return false;
    QelSetSystemClipboard(toolkit->DesktopClipboard());
    return true;
}
