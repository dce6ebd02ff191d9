// Comment: a review comment on a slide, held by the slide's comment list.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/core/keptmarkup.h"

#include <cstdint>
#include <memory>

struct CommentAuthor;

class Comment
{
public:
    Comment() = default;
    Comment(const Comment&) = default;

    struct Position
    {
        float x;
        float y;
    };

    // A field-by-field copy (the text shared).
    [[nodiscard]] std::unique_ptr<Comment> Clone() const { return std::make_unique<Comment>(*this); }
    // The same author, every date field, index, position and text equal.
    static bool Equals(const Comment& a, const Comment& b);

    Position GetPosition() const { return {x, y}; }
    CQelStringW GetText() const { return text; }
    // The author's initials followed by the index in decimal ("AB5").
    CQelStringW GetLabel() const;
    // The date as year-month-day, month and day with two digits ("2011-03-03").
    CQelStringW GetDateText() const;

    CommentAuthor* author = nullptr; // owned by the presentation's author list
    SYSTEMTIME date{};
    int32_t index = 0;
    float x = 0.0f;
    float y = 0.0f;
    CQelStringW text;
    // The author id the file gave, kept for a comment whose author is not in
    // the list (written back as read); -1 when none was read.
    int32_t authorId = -1;
    // What the file gave the comment beside these (its extensions: the
    // threading of replies), written back as read.
    Qel::Shape::KeptMarkupPtr kept;
};

// The author of slide comments, named by comments through its id.
struct CommentAuthor
{
    int32_t id = 0;
    CQelStringW name;
    CQelStringW initials;
    int32_t colorIndex = 0;
    int32_t lastIndex = 0; // the last comment index the author used
    // What the file gave the author beside these (its extensions: the
    // author's account), written back as read.
    Qel::Shape::KeptMarkupPtr kept;

    // A new comment of this author: the next index (lastIndex grows by one),
    // the local time now, position (10, 10) and no text.
    [[nodiscard]] std::unique_ptr<Comment> NewComment();
};
