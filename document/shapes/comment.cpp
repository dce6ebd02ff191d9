#include "document/shapes/comment.h"

bool Comment::Equals(const Comment& a, const Comment& b)
{
    const SYSTEMTIME& d = a.date;
    const SYSTEMTIME& e = b.date;
    return a.author == b.author && d.wYear == e.wYear && d.wMonth == e.wMonth &&
           d.wDayOfWeek == e.wDayOfWeek && d.wDay == e.wDay && d.wHour == e.wHour && d.wMinute == e.wMinute &&
           d.wSecond == e.wSecond && d.wMilliseconds == e.wMilliseconds && a.index == b.index && a.x == b.x &&
           a.y == b.y && a.text == b.text;
}
