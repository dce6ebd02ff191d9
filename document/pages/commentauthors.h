// The operations on a presentation's comment-author list: look-ups by id and
// by name and initials, adding an author by name, and copies of read lists.
// A missing list (no comment-authors part) counts as empty everywhere.
#pragma once

#include "document/pages/presentation.h"

#include <memory>

// The first author with the id; null when none has it.
CommentAuthor* FindCommentAuthor(const CommentAuthorList* list, int32_t id);
// The first author whose name and initials both equal the given ones, code
// unit by code unit (case counts); null when none.
CommentAuthor* FindCommentAuthorByName(const CommentAuthorList* list, const CQelStringW& name,
                                       const CQelStringW& initials);
// The id of the author with that name and initials: an existing author's
// (unless its id is -1), else a new author's, appended with the number of
// authors before it as colour index and one more than the largest id in the
// list as id (0 for an empty list), so that a new author never takes an id
// that comments already refer to.
int32_t AddCommentAuthor(const CQelStringW& name, const CQelStringW& initials, CommentAuthorList& list);
// Appends an author record (as read by the import), shared.
void AppendCommentAuthor(CommentAuthorList& list, std::unique_ptr<CommentAuthor> author);
// A new list of copies of every author, in order (null for a missing list).
[[nodiscard]] std::unique_ptr<CommentAuthorList> CopyCommentAuthorList(const CommentAuthorList* list);
