/*
 * Creates numbered comments for an author, compares two comments, and formats the label and date
 * from their stored fields.
 */
#include "document/shapes/comment.h"

#include "platform/base/systemtime.h"

#include <new>
#include <string>

namespace {

CQelStringW FromAscii(const std::string& text)
{
    // Widens byte by byte, which is right for ASCII only; the callers here pass just digits and
    // hyphens.
    std::u16string wide(text.begin(), text.end());
    return CQelStringW(wide.c_str(), static_cast<int>(wide.size()));
}

std::string TwoDigits(unsigned value)
{
    // 3 gives "03" and 12 gives "12".
    return (value < 10 ? "0" : "") + std::to_string(value);
}

} // namespace

std::unique_ptr<Comment> CommentAuthor::NewComment()
{
    std::unique_ptr<Comment> comment(new (std::nothrow) Comment());
    if (!comment) return nullptr;
    comment->author = this;
    GetLocalTime(&comment->date);
    // Counted up only after the allocation succeeded, so a failure uses no number: lastIndex 4
    // gives index 5.
    comment->index = ++lastIndex;
    comment->x = 10.0f;
    comment->y = 10.0f;
    return comment;
}

bool Comment::Equals(const Comment& a, const Comment& b)
{
    // authorId and kept are left out of the comparison.
    const SYSTEMTIME& d = a.date;
    const SYSTEMTIME& e = b.date;
    return a.author == b.author && d.wYear == e.wYear && d.wMonth == e.wMonth &&
           d.wDayOfWeek == e.wDayOfWeek && d.wDay == e.wDay && d.wHour == e.wHour && d.wMinute == e.wMinute &&
           d.wSecond == e.wSecond && d.wMilliseconds == e.wMilliseconds && a.index == b.index && a.x == b.x &&
           a.y == b.y && a.text == b.text;
}

CQelStringW Comment::GetLabel() const
{
    CQelStringW label;
    if (author) label = author->initials;
    label += FromAscii(std::to_string(index));
    return label;
}

CQelStringW Comment::GetDateText() const
{
    return FromAscii(std::to_string(date.wYear) + "-" + TwoDigits(date.wMonth) + "-" + TwoDigits(date.wDay));
}
