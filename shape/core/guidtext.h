// GUIDs as text and small number and name texts of the shape library.
#pragma once

#include "foundation/string/qelstring.h"

namespace Qel::Util {

void NewGuid(GUID& guid);
// The 38-character braced text read piece by piece as hexadecimal; any other
// length gives a new GUID.
void ParseGuidOrCreate(GUID& guid, const CQelStringW& text);
// A GUID written in full, braced (38 characters) or not (36): hexadecimal
// digits in the groups 8-4-4-4-12. False (the GUID untouched) for any other text.
bool ParseGuidText(const CQelStringW& text, GUID& guid);
bool GuidEquals(const GUID& a, const GUID& b);
// Byte-wise order of the 16 stored bytes.
bool GuidLess(const GUID& a, const GUID& b);

// True when each of the first count characters is an ASCII or full-width
// digit, a full stop, or (first position only) a plus or minus sign. No text
// gives false; a count of 0 gives true.
bool IsNumberToken(int count, const WCHAR* text);

CQelStringW FormatUnsigned(unsigned n);
CQelStringW FormatNameNumber(const CQelStringW& text, int n);
CQelStringW NumberOneText();

} // namespace Qel::Util
