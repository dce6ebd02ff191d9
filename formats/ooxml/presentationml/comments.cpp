/*
 * Reads and writes the comment authors and the comments, and converts comment positions between
 * file units and document units. The two list importers append one record per child element to a
 * list the caller owns, and the exporters walk such a list and add one element per record.
 * Comments are linked to their authors while they are read, so the presentation's author list has
 * to be filled before that. The register functions at the end put the four entry points into the
 * reader and writer tables.
 */
#include "formats/ooxml/presentationml/comments.h"

#include "document/pages/commentauthors.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/shapes/comment.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/presentationml/xmldatetime.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/core/units.h"
#include "shape/form/shapeengine.h"

#include <cmath>
#include <limits>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;

namespace {

// Both scales are used in both directions. Together they make about 226.697 * 2.54 = 575.81 file
// units to the inch; a change to one of the conversions must be matched in the other.
constexpr float kPositionScale1 = 226.69705f;
constexpr float kPositionScale2 = float(Qel::Shape::kCentimetresPerInch);

float CommentsResolution()
{
    // Asked for on each conversion and not stored, so a position comes back unchanged only if
    // unitsPerInch is the same at reading and at writing.
    return Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
}

// The element's extension list, kept to go out as it came.
Qel::Shape::KeptMarkupPtr KeptExtensions(const OOXMLElement* e)
{
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepChildren(e, {El::p_extLst});
    return Qel::Shape::OOXml::KeptElements::Share(std::move(kept), e->GetPart());
}

} // namespace

float PositionToUnits(LONGLONG value)
{
    // With 100 units per inch, for example, a value of 576 becomes about 2.5408 here and about
    // 100.03 after the next step. PositionFromUnits turns 100.03 back into 576.
    const float scaled = static_cast<float>(static_cast<double>(value) / kPositionScale1);
    return static_cast<float>(static_cast<double>(scaled) * CommentsResolution() / kPositionScale2);
}

LONGLONG PositionFromUnits(float units)
{
    const float a = static_cast<float>(static_cast<double>(units) * kPositionScale1);
    const float b = static_cast<float>(static_cast<double>(a) * kPositionScale2);
    const double value =
        static_cast<double>(static_cast<float>(static_cast<double>(b) / CommentsResolution()));
    // NaN fails both comparisons below and would reach llround, which has no defined result for
    // it.
    if (std::isnan(value)) return 0;
    // The limits lie just inside the 64-bit range (about 9.223e18), so values llround could not
    // represent are clamped first. Infinities are caught here too.
    if (value >= 9.2e18) return std::numeric_limits<LONGLONG>::max();
    if (value <= -9.2e18) return std::numeric_limits<LONGLONG>::min();
    return std::llround(value);
}

// ---- authors

CZOR_CommentAuthorList::CZOR_CommentAuthorList(OOXMLElement* source, CPartBase* part,
                                               CommentAuthorList& authors)
    : CSDImportHelper(source, part), m_authors(authors)
{}

void CZOR_CommentAuthorList::RegisterHandlers()
{
    AddChildHandler(El::p_cmAuthor, &CZOR_CommentAuthorList::ReadAuthor);
}

int CZOR_CommentAuthorList::ReadAuthor(OOXMLElement* e)
{
    auto author = std::make_unique<CommentAuthor>();
    author->id = static_cast<int32_t>(e->GetUInt(At::id));
    author->name = e->GetString(At::name);
    author->initials = e->GetString(At::initials);
    author->lastIndex = static_cast<int32_t>(e->GetUInt(At::lastIdx));
    author->colorIndex = static_cast<int32_t>(e->GetUInt(At::clrIdx));
    author->kept = KeptExtensions(e);
    AppendCommentAuthor(m_authors, std::move(author));
    return 1;
}

int ImportCommentAuthors(OOXMLElement* root, CPartBase& part, CommentAuthorList& authors)
{
    if (!root) return 0;
    CZOR_CommentAuthorList importer(root, &part, authors);
    return importer.Import();
}

int ExportCommentAuthors(OOXMLElement* root, CPartBase&, const CommentAuthorList& authors)
{
    if (!root) return 0;
    for (const SharePtr<CommentAuthor>& author : authors.authors) {
        // Empty entries are skipped. A failed AddChild, in contrast, ends the export with 0 and
        // leaves the authors written so far under the root.
        if (!author.Get()) continue;
        OOXMLElement* e = root->AddChild(El::p_cmAuthor);
        if (!e) return 0;
        e->SetUInt(At::id, static_cast<ULONG>(author->id));
        e->SetString(At::name, author->name.GetString());
        e->SetString(At::initials, author->initials.GetString());
        e->SetUInt(At::lastIdx, static_cast<ULONG>(author->lastIndex));
        e->SetUInt(At::clrIdx, static_cast<ULONG>(author->colorIndex));
        Qel::Shape::OOXml::WriteKeptElements(author->kept, e);
    }
    return 1;
}

// ---- comments

CZOR_CommentList::CZOR_CommentList(OOXMLElement* source, CPartBase* part,
                                   std::vector<SharePtr<Comment>>& comments)
    : CSDImportHelper(source, part), m_comments(comments)
{}

void CZOR_CommentList::RegisterHandlers()
{
    AddChildHandler(El::p_cm, &CZOR_CommentList::ReadComment);
}

int CZOR_CommentList::ReadComment(OOXMLElement* e)
{
    // Without an author list (or without the author in it) the comment is
    // kept with the author id it names.
    CZorDocument* document = GetPart() ? GetPart()->GetDocument() : nullptr;
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    auto comment = std::make_unique<Comment>();
    ULONG authorId = 0;
    // Without the attribute the record keeps its initial author id, and the lookup below uses that
    // one.
    if (e->GetUInt(At::authorId, &authorId)) comment->authorId = static_cast<int32_t>(authorId);
    // The lookup happens once, here. An author added to the list later is not linked to this
    // comment by this code.
    comment->author =
        presentation ? FindCommentAuthor(presentation->GetCommentAuthors(), comment->authorId) : nullptr;
    comment->index = static_cast<int32_t>(e->GetUInt(At::idx));
    // The children are read directly, without handlers. A missing p:pos or p:text leaves the
    // record's initial value, and of several the last one counts.
    for (OOXMLElement* child : e->GetChildList()) {
        if (child->GetType() == El::p_pos) {
            comment->x = PositionToUnits(child->GetLong(At::x));
            comment->y = PositionToUnits(child->GetLong(At::y));
        } else if (child->GetType() == El::p_text) {
            comment->text = child->GetText();
        }
    }
    if (const char* date = e->GetAttributeText(At::dt)) ParseXmlDateTime(date, comment->date);
    comment->kept = KeptExtensions(e);
    m_comments.push_back(SharePtr<Comment>::Adopt(std::move(comment)));
    return 1;
}

int ImportComments(OOXMLElement* root, CPartBase& part, std::vector<SharePtr<Comment>>& comments)
{
    if (!root) return 0;
    CZOR_CommentList importer(root, &part, comments);
    return importer.Import();
}

int ExportComments(OOXMLElement* root, CPartBase&, const std::vector<SharePtr<Comment>>& comments)
{
    if (!root) return 0;
    for (const SharePtr<Comment>& comment : comments) {
        if (!comment.Get()) continue;
        OOXMLElement* e = root->AddChild(El::p_cm);
        if (!e) return 0;
        // A linked author's current id goes before the id read from the file, so the comment
        // follows its author if that id has changed.
        const int32_t authorId = comment->author ? comment->author->id : comment->authorId;
        // The attribute is unsigned: an unlinked comment with id -1 is written with 0 and not with
        // a huge number.
        e->SetUInt(At::authorId, static_cast<ULONG>(authorId < 0 ? 0 : authorId));
        // A year of 0 marks a comment without a date; the attribute is then left out.
        if (comment->date.wYear) e->SetAttributeText(At::dt, FormatXmlDateTime(comment->date));
        e->SetUInt(At::idx, static_cast<ULONG>(comment->index));
        // Position, text and kept extensions are written in the order the schema gives the
        // children of p:cm.
        OOXMLElement* pos = e->SetChild(El::p_pos);
        pos->SetLong(At::x, PositionFromUnits(comment->x));
        pos->SetLong(At::y, PositionFromUnits(comment->y));
        e->SetChild(El::p_text)->SetText(comment->text.GetString());
        Qel::Shape::OOXml::WriteKeptElements(comment->kept, e);
    }
    return 1;
}

void RegisterCommentReaders(PartElementReaders& readers)
{
    readers.commentAuthors = &ImportCommentAuthors;
    readers.comments = &ImportComments;
}

void RegisterCommentWriters(PartElementWriters& writers)
{
    writers.commentAuthors = &ExportCommentAuthors;
    writers.comments = &ExportComments;
}
