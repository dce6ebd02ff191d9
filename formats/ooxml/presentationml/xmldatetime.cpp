/*
 * Converts between XML date text and SYSTEMTIME records, and between universal and local time.
 * Parsing checks the text field by field, then removes the zone offset through Shift. That
 * function and the two zone conversions share one path: ToTm makes a C calendar record, the C
 * library turns it into seconds and back, and FromTm checks the year before it fills the result.
 * Milliseconds bypass this arithmetic and are copied across unchanged.
 */
#include "formats/ooxml/presentationml/xmldatetime.h"

#include <cstdio>
#include <ctime>

namespace {

// Bounds are checked before any character is read, so callers may ask for digits beyond the end
// and simply get false. On a non-digit, value is left holding the digits read so far.
bool Digits(std::string_view text, size_t at, size_t count, int& value)
{
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table unchecked and must be 1 to 12; the parser tests the month earlier in
// the same condition. February 2024 gives 29, February 1900 gives 28.
int DaysIn(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// The day of the week is not carried over, since the C library works it out again from the date.
// tm_isdst stays 0, which LocalToUniversalTime has to change.
std::tm ToTm(const SYSTEMTIME& t)
{
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    return tm;
}

// The accepted years are the range a FILETIME-compatible SYSTEMTIME can hold. The test comes
// before the first assignment, so out keeps its old contents on failure.
bool FromTm(const std::tm& tm, WORD milliseconds, SYSTEMTIME& out)
{
    if (tm.tm_year + 1900 < 1601 || tm.tm_year + 1900 > 30827) return false;
    out.wYear = static_cast<WORD>(tm.tm_year + 1900);
    out.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out.wDay = static_cast<WORD>(tm.tm_mday);
    out.wHour = static_cast<WORD>(tm.tm_hour);
    out.wMinute = static_cast<WORD>(tm.tm_min);
    out.wSecond = static_cast<WORD>(tm.tm_sec);
    out.wMilliseconds = milliseconds;
    return true;
}

// The time shifted by seconds, in universal arithmetic.
bool Shift(const SYSTEMTIME& in, long long seconds, SYSTEMTIME& out)
{
    std::tm tm = ToTm(in);
    const time_t base = timegm(&tm);
    const time_t shifted = base + static_cast<time_t>(seconds);
    std::tm result{};
    if (!gmtime_r(&shifted, &result)) return false;
    return FromTm(result, in.wMilliseconds, out);
}

} // namespace

bool ParseXmlDateTime(std::string_view text, SYSTEMTIME& utc)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test stands before the fixed positions 4 and 7 are read. A text that ends after
    // the day is accepted as midnight.
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day))
        return false;
    size_t at = 10;
    if (at < text.size() && text[at] == 'T') {
        if (!Digits(text, 11, 2, hour) || text.size() < 19 || text[13] != ':' ||
            !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second))
            return false;
        at = 19;
    }
    int milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        // Digits weigh 100, 10, 1 and then 0, so anything past the third is read but dropped: ".5"
        // gives 500 and ".2345" gives 234.
        int scale = 100;
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            milliseconds += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start) return false;
    }
    long long offset = 0;
    if (at < text.size()) {
        if (text[at] == 'Z' && at + 1 == text.size()) {
            ++at;
        } else if (text[at] == '+' || text[at] == '-') {
            int oh = 0, om = 0;
            // The offset must be exactly six characters and end the text; testing that first keeps
            // the read of the colon in bounds.
            if (at + 6 != text.size() || !Digits(text, at + 1, 2, oh) || text[at + 3] != ':' ||
                !Digits(text, at + 4, 2, om) || oh > 14 || om > 59)
                return false;
            offset = (text[at] == '+' ? 1 : -1) * (oh * 3600LL + om * 60LL);
            at = text.size();
        } else {
            return false;
        }
    }
    // The month is tested before DaysIn uses it as an index. Hour 24 passes and is carried over by
    // timegm in Shift, so 2024-01-31T24:00:00Z becomes midnight of 2024-02-01.
    if (month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour > 24 || minute > 59 ||
        second > 60 || year < 1601)
        return false;
    SYSTEMTIME read{};
    read.wYear = static_cast<WORD>(year);
    read.wMonth = static_cast<WORD>(month);
    read.wDay = static_cast<WORD>(day);
    read.wHour = static_cast<WORD>(hour);
    read.wMinute = static_cast<WORD>(minute);
    // A leap second has no place in SYSTEMTIME, so 60 is stored as 59.
    read.wSecond = static_cast<WORD>(second > 59 ? 59 : second);
    read.wMilliseconds = static_cast<WORD>(milliseconds);
    // A local time with an offset is that much ahead of universal time.
    return Shift(read, -offset, utc);
}

std::string FormatXmlDateTime(const SYSTEMTIME& utc)
{
    char text[64];
    if (utc.wMilliseconds)
        std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", utc.wYear, utc.wMonth,
                      utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds);
    else
        std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", utc.wYear, utc.wMonth, utc.wDay,
                      utc.wHour, utc.wMinute, utc.wSecond);
    return text;
}

bool UniversalToLocalTime(const SYSTEMTIME& utc, SYSTEMTIME& local)
{
    std::tm tm = ToTm(utc);
    const time_t when = timegm(&tm);
    std::tm result{};
    if (!localtime_r(&when, &result)) return false;
    return FromTm(result, utc.wMilliseconds, local);
}

bool LocalToUniversalTime(const SYSTEMTIME& local, SYSTEMTIME& utc)
{
    std::tm tm = ToTm(local);
    // A negative value makes mktime decide whether daylight saving applies on that date; the 0
    // left by ToTm would declare standard time and put summer times off by the daylight shift.
    tm.tm_isdst = -1;
    const time_t when = mktime(&tm);
    if (when == static_cast<time_t>(-1) && local.wYear != 1969) return false;
    std::tm result{};
    if (!gmtime_r(&when, &result)) return false;
    return FromTm(result, local.wMilliseconds, utc);
}
