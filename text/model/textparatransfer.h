// Bookkeeping of paragraphs and range data when text moves between text
// bodies: copying part of a body into a new one, inserting a copied body into
// another at an offset, appending one body's paragraphs to another. The
// characters move through the string operations; these keep the receiving
// document's paragraph list and range data in step with them.
#pragma once

#include "platform/base/wintypes.h"

class CZorTextDocument;
class CZorTextString;

// The four values every paragraph carries beside its data.
struct ZorParagraphBox
{
    int values[4] = {0, 0, 0, 0};
};

// The target's paragraphs after the characters of text (all but its final
// mark) were inserted at the offset: the paragraph holding the offset is
// split at each inner mark of the text. New paragraphs take the box and the
// data of the paragraph at the offset, or with useSource the data of the
// source paragraph matching each mark.
void InsertTextParagraphs(const ZorParagraphBox& box, CZorTextDocument* target,
                          const CZorTextDocument* source, CZorTextString* string, const CZorTextString* text,
                          WORD offset, bool useSource);
// The target's paragraph list for the characters copied from the source
// string's range [first, last): one paragraph per source paragraph the range
// touches, positions relative to first, data copied.
void RebuildParagraphsFromSource(CZorTextDocument* target, const CZorTextDocument* source,
                                 CZorTextString* string, const CZorTextString* sourceString, WORD first,
                                 WORD last);
// Copies of the text's characters but its final mark, inserted before the
// position (nothing for a text of fewer than two characters).
void InsertTextCharacters(CZorTextString* string, const CZorTextString* text, WORD position);
// Copies of the source's characters [first, last) inserted at the start of
// the target; nothing unless both are below the source's length.
void CopyStringRange(const CZorTextString* source, CZorTextString* target, WORD first, WORD last);
// The source's paragraphs appended to the target, moved on by the offset.
void AppendDocumentParagraphs(CZorTextDocument* target, const CZorTextDocument* source,
                              CZorTextString* string, int offset);
// Paragraph marks among the characters but the final one.
int CountParagraphMarks(const CZorTextString* string);
// Every range datum moved for delta characters inserted at the position.
void ShiftDocumentRanges(CZorTextDocument* document, int delta, WORD position);
// Clones of the source's range data, moved on by delta, added to the target.
void CopyRangesShifted(const CZorTextDocument* source, CZorTextDocument* target, int delta);
// Clones of the source's range data over [first, last), cut to it and
// relative to first, added to the target (overlapping data of different
// kinds each come along; empty fields inside the range too).
void CopyRangesOfRange(CZorTextDocument* target, WORD first, WORD last, const CZorTextDocument* source);
