// Comment: a review comment on a slide, held by the slide's comment list.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <memory>

struct CommentAuthor;

class Comment
{
public:
    Comment() = default;
    Comment(const Comment&) = default;

    // A field-by-field copy (the text shared).
    std::unique_ptr<Comment> Clone() const { return std::make_unique<Comment>(*this); }
    // The same author, every date field, index, position and text equal.
    static bool Equals(const Comment& a, const Comment& b);

    CommentAuthor* author = nullptr; // owned by the presentation's author list
    SYSTEMTIME date{};
    int32_t index = 0;
    float x = 0.0f;
    float y = 0.0f;
    CQelStringW text;
    // The author id the file gave, kept for a comment whose author is not in
    // the list (written back as read); -1 when none was read.
    int32_t authorId = -1;
};
