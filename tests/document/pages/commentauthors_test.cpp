#include "document/pages/commentauthors.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CommentAuthor> Author(int32_t id, const char16_t* name, const char16_t* initials)
{
    auto author = std::make_unique<CommentAuthor>();
    author->id = id;
    author->name = name;
    author->initials = initials;
    return author;
}

} // namespace

TEST(CommentAuthors, AddFindsByNameAndInitialsOrAppends)
{
    CommentAuthorList list;
    EXPECT_EQ(AddCommentAuthor(u"Ada", u"AL", list), 0);
    EXPECT_EQ(AddCommentAuthor(u"Grace", u"GH", list), 1);
    EXPECT_EQ(AddCommentAuthor(u"Ada", u"AL", list), 0); // found again
    EXPECT_EQ(AddCommentAuthor(u"Ada", u"A", list), 2);  // other initials
    EXPECT_EQ(AddCommentAuthor(u"ada", u"AL", list), 3); // case counts
    ASSERT_EQ(list.authors.size(), 4u);
    EXPECT_EQ(list.authors[1]->colorIndex, 1);
    EXPECT_EQ(list.authors[1]->lastIndex, 0);
    EXPECT_EQ(FindCommentAuthor(&list, 2)->initials, CQelStringW(u"A"));
    EXPECT_EQ(FindCommentAuthor(&list, 9), nullptr);
    EXPECT_EQ(FindCommentAuthor(nullptr, 0), nullptr);
    EXPECT_EQ(FindCommentAuthorByName(nullptr, u"Ada", u"AL"), nullptr);
}

TEST(CommentAuthors, NewIdsFollowTheLargestReadId)
{
    // Read authors with ids 5 and 1: a new author must not take id 2 (the
    // count), which a third author's comments may already use, nor any id
    // in the list.
    CommentAuthorList list;
    AppendCommentAuthor(list, Author(5, u"Ada", u"AL"));
    AppendCommentAuthor(list, Author(1, u"Grace", u"GH"));
    AppendCommentAuthor(list, Author(-1, u"Alan", u"AT"));
    EXPECT_EQ(AddCommentAuthor(u"Edsger", u"ED", list), 6);
    EXPECT_EQ(list.authors.back()->colorIndex, 3);
    // An author read with id -1 is never answered: the same name gets a new one.
    EXPECT_EQ(AddCommentAuthor(u"Alan", u"AT", list), 7);

    // Copies are new records in the same order.
    std::unique_ptr<CommentAuthorList> copy = CopyCommentAuthorList(&list);
    ASSERT_EQ(copy->authors.size(), list.authors.size());
    EXPECT_NE(copy->authors[0].Get(), list.authors[0].Get());
    EXPECT_EQ(copy->authors[0]->name, CQelStringW(u"Ada"));
    EXPECT_EQ(copy->authors[4]->id, 7);
    EXPECT_EQ(CopyCommentAuthorList(nullptr), nullptr);
}
