// The comment authors of a presentation (p:cmAuthorLst) and the comments of
// a slide (p:cmLst), both ways. A comment names its author by id; the
// author is looked up in the presentation's list, and a comment whose author
// is not there (or whose document has no list) is kept with the id it gave.
// Dates are universal time in the file and in the model.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

struct CommentAuthor;

class CZOR_CommentAuthorList : public CSDImportHelper<CZOR_CommentAuthorList>
{
public:
    CZOR_CommentAuthorList(OOXMLElement* source, CPartBase* part, CommentAuthorList& authors);
    void RegisterHandlers() override;

private:
    int ReadAuthor(OOXMLElement* element);

    CommentAuthorList& m_authors;
};

class CZOR_CommentList : public CSDImportHelper<CZOR_CommentList>
{
public:
    CZOR_CommentList(OOXMLElement* source, CPartBase* part,
                     std::vector<Qel::Memory::SharePtr<Comment>>& comments);
    void RegisterHandlers() override;

private:
    int ReadComment(OOXMLElement* element);

    std::vector<Qel::Memory::SharePtr<Comment>>& m_comments;
};

// A position of a comment (p:pos) or a drawing guide in the file's units,
// in document units and back; the way back rounds to the nearest file unit,
// so that a position read and written again stays the same.
float PositionToUnits(LONGLONG value);
LONGLONG PositionFromUnits(float units);

int ImportCommentAuthors(OOXMLElement* root, CPartBase& part, CommentAuthorList& authors);
int ImportComments(OOXMLElement* root, CPartBase& part,
                   std::vector<Qel::Memory::SharePtr<Comment>>& comments);
int ExportCommentAuthors(OOXMLElement* root, CPartBase& part, const CommentAuthorList& authors);
int ExportComments(OOXMLElement* root, CPartBase& part,
                   const std::vector<Qel::Memory::SharePtr<Comment>>& comments);

void RegisterCommentReaders(PartElementReaders& readers);
void RegisterCommentWriters(PartElementWriters& writers);
