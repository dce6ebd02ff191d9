// Slide comments moved between presentations: each comment is rebuilt
// against the comment authors of the presentation the slide now belongs to,
// so that no comment keeps pointing at an author of the presentation it came
// from.
#pragma once

struct CommentAuthorList;
class CZorSlidePage;

// For each comment of the slide: its author (by name and initials) is found
// in the list or appended to it; the comment is rebuilt with that author, its
// own date, position and text, and the author's next comment index, which
// becomes the author's last index. A comment without an author keeps its
// author id and is copied as it is. Nothing for an empty comment list.
void MergeSlideComments(CZorSlidePage& slide, CommentAuthorList& authors);
