// Text conversions between the XML layer's UTF-8 and the program's UTF-16.
#pragma once

#include "foundation/string/qelstring.h"

#include <string>
#include <string_view>

namespace OOXML {

CQelStringW ToWide(std::string_view utf8);
// Null gives the empty text.
std::string ToUtf8(const WCHAR* text);

} // namespace OOXML
