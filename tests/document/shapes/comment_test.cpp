/*
 * Checks how a comment is made by its author, turned into date text, cloned and compared.
 * NewComment advances the author's lastIndex and gives the new value to the comment, which points
 * back to the author; the label joins initials and index.
 */
#include "document/pages/presentation.h"
#include "document/shapes/comment.h"

#include <gtest/gtest.h>

TEST(Comment, NewCommentTakesTheAuthorsNextIndexAndDefaults)
{
    CommentAuthor author;
    author.initials = u"AL";
    author.lastIndex = 4;
    std::unique_ptr<Comment> comment = author.NewComment();
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->author, &author);
    EXPECT_EQ(comment->index, 5);
    EXPECT_EQ(author.lastIndex, 5);
    EXPECT_EQ(comment->GetPosition().x, 10.0f);
    EXPECT_EQ(comment->GetPosition().y, 10.0f);
    EXPECT_TRUE(comment->GetText().IsEmpty());
    EXPECT_NE(comment->date.wYear, 0);
    EXPECT_EQ(comment->GetLabel(), CQelStringW(u"AL5"));
    // The counter moves with each call, even though this comment is dropped at once.
    EXPECT_EQ(author.NewComment()->index, 6);
}

TEST(Comment, DateTextHasTwoDigitMonthAndDay)
{
    // The year is not padded: 999 keeps its three digits.
    struct Case
    {
        WORD year, month, day;
        const char16_t* text;
    } cases[] = {{2011, 3, 3, u"2011-03-03"}, {2011, 11, 12, u"2011-11-12"}, {999, 10, 9, u"999-10-09"}};
    for (const Case& c : cases) {
        Comment comment;
        comment.date.wYear = c.year;
        comment.date.wMonth = c.month;
        comment.date.wDay = c.day;
        EXPECT_EQ(comment.GetDateText(), CQelStringW(c.text)) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(Comment, EqualsComparesEveryFieldAndCloneCopiesThem)
{
    CommentAuthor author;
    Comment a;
    a.author = &author;
    // In SYSTEMTIME order the third value is the day of the week, so this is 3 March, weekday 4.
    a.date = {2011, 3, 4, 3, 10, 20, 30, 400};
    a.index = 2;
    a.x = 1.5f;
    a.y = 2.5f;
    a.text = u"Check this";
    std::unique_ptr<Comment> b = a.Clone();
    EXPECT_TRUE(Comment::Equals(a, *b));
    EXPECT_EQ(b->text.GetString(), a.text.GetString()); // text shared

    b->date.wMilliseconds = 401; // a millisecond apart
    EXPECT_FALSE(Comment::Equals(a, *b));
    // A fresh clone each time, so that one field alone differs.
    b = a.Clone();
    b->text = u"Check thiS";
    EXPECT_FALSE(Comment::Equals(a, *b));
    b = a.Clone();
    CommentAuthor other;
    b->author = &other;
    EXPECT_FALSE(Comment::Equals(a, *b));
    b = a.Clone();
    b->y = 2.0f;
    EXPECT_FALSE(Comment::Equals(a, *b));
}
