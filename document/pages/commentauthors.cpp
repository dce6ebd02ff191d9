/*
 * Keeps the authors of comments as a flat list of shared records that is scanned from the front,
 * so the first match wins. Adding by name runs the name look-up first and appends a new record
 * when that finds no usable one. Additions and copies both append through the same function, which
 * drops null records, while the scans also step over null entries.
 */
#include "document/pages/commentauthors.h"

#include <algorithm>

using Qel::Memory::SharePtr;

CommentAuthor* FindCommentAuthor(const CommentAuthorList* list, int32_t id)
{
    if (!list) return nullptr;
    for (const SharePtr<CommentAuthor>& author : list->authors)
        if (author.Get() && author->id == id) return author.Get();
    return nullptr;
}

CommentAuthor* FindCommentAuthorByName(const CommentAuthorList* list, const CQelStringW& name,
                                       const CQelStringW& initials)
{
    if (!list) return nullptr;
    for (const SharePtr<CommentAuthor>& author : list->authors)
        if (author.Get() && author->name == name && author->initials == initials) return author.Get();
    return nullptr;
}

int32_t AddCommentAuthor(const CQelStringW& name, const CQelStringW& initials, CommentAuthorList& list)
{
    // An id of -1 counts as no id: such a match is not reused, and a new record with the same name
    // and initials is appended.
    if (const CommentAuthor* found = FindCommentAuthorByName(&list, name, initials); found && found->id != -1)
        return found->id;
    // The count of authors is no free id once authors were read with ids of
    // their own (or with gaps): the new id follows the largest one.
    int32_t id = 0;
    // With ids 0, 5 and 2 the candidate goes 0, 1, 6 and stays 6. INT32_MAX is passed over, since
    // adding one to it would overflow.
    for (const SharePtr<CommentAuthor>& author : list.authors)
        if (author.Get() && author->id >= id && author->id < INT32_MAX) id = author->id + 1;
    auto author = std::make_unique<CommentAuthor>();
    author->id = id;
    author->name = name;
    author->initials = initials;
    // Read before the append, so it counts the entries already there: 3 for a fourth author.
    author->colorIndex = static_cast<int32_t>(list.authors.size());
    author->lastIndex = 0;
    AppendCommentAuthor(list, std::move(author));
    return id;
}

void AppendCommentAuthor(CommentAuthorList& list, std::unique_ptr<CommentAuthor> author)
{
    if (author) list.authors.push_back(SharePtr<CommentAuthor>::Adopt(std::move(author)));
}

std::unique_ptr<CommentAuthorList> CopyCommentAuthorList(const CommentAuthorList* list)
{
    if (!list) return nullptr;
    auto copy = std::make_unique<CommentAuthorList>();
    // Null entries are left out, so the copy can be shorter than its source.
    for (const SharePtr<CommentAuthor>& author : list->authors)
        if (author.Get()) AppendCommentAuthor(*copy, std::make_unique<CommentAuthor>(*author));
    return copy;
}
