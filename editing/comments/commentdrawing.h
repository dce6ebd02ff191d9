// What the comment markers and the comment balloon draw with: the comment
// font, the author's id of a comment and the outlines of the markers and
// the balloon, on a device context.
#pragma once

#include "platform/base/wintypes.h"

class Comment;

namespace ZorComments {

// The desktop's menu font: nine points of the system's sans-serif face.
constexpr int kFontHeight = -12;
inline constexpr const WCHAR* kFontFace = u"DejaVu Sans";

struct CommentFonts
{
    HFONT regular = nullptr;
    HFONT bold = nullptr;
};
// Made together on first use and kept for the life of the process.
const CommentFonts& Fonts();

// The author's id, from the comment's author when it has one.
int AuthorIdOf(const Comment& comment);
// A one-pixel rectangle outline in the colour, filled with it when asked.
void Outline(HDC dc, COLORREF colour, const RECT& r, bool filled);
// One pixel toward the centre on every side, also for a negative size.
RECT Inset(RECT r);

} // namespace ZorComments
