// Dates of XML schema dateTime attributes and elements ("2024-01-02T03:04:05Z",
// with optional fractions of a second and a zone offset) to and from
// SYSTEMTIME records, and the change between universal and local time.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <string>
#include <string_view>

// Reads the text as a universal time: a zone offset is taken off, a text
// without zone is taken as universal already. False (out untouched) when the
// text is no date and time or names a day that does not exist.
bool ParseXmlDateTime(std::string_view text, SYSTEMTIME& utc);
// The universal time as "YYYY-MM-DDThh:mm:ssZ" (with ".mmm" when there are
// milliseconds).
std::string FormatXmlDateTime(const SYSTEMTIME& utc);
// The same time in the local zone, and back; false when out of range.
bool UniversalToLocalTime(const SYSTEMTIME& utc, SYSTEMTIME& local);
bool LocalToUniversalTime(const SYSTEMTIME& local, SYSTEMTIME& utc);
