/*
 * Replaces a slide's comments with clones whose authors stand in the given author list; the clones
 * gather in a second list that takes the place of the first after the loop.
 */
#include "document/operations/commentmerge.h"

#include "document/pages/commentauthors.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"

using Qel::Memory::SharePtr;

void MergeSlideComments(CZorSlidePage& slide, CommentAuthorList& authors)
{
    std::vector<SharePtr<Comment>>& comments = slide.GetComments();
    if (comments.empty()) return;
    std::vector<SharePtr<Comment>> rebuilt;
    rebuilt.reserve(comments.size());
    for (const SharePtr<Comment>& comment : comments) {
        if (!comment.Get()) continue;
        auto copy = comment->Clone();
        if (const CommentAuthor* source = comment->author) {
            const CQelStringW name = source->name;
            const CQelStringW initials = source->initials;
            AddCommentAuthor(name, initials, authors);
            CommentAuthor* author = FindCommentAuthorByName(&authors, name, initials);
            if (author) {
                copy->author = author;
                copy->authorId = author->id;
                // An author whose last index is 4 gives the slide's next comment 5 and the one
                // after it 6.
                copy->index = author->lastIndex + 1;
                author->lastIndex = copy->index;
            }
        }
        rebuilt.push_back(SharePtr<Comment>::Adopt(std::move(copy)));
    }
    // A list of nothing but null handles is left as it was.
    if (!rebuilt.empty()) comments = std::move(rebuilt);
}
