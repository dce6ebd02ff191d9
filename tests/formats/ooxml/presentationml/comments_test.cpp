// Comment authors and slide comments come in and go out: authors by id, the
// comments' positions, dates and texts, and comments whose author is unknown.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/shapes/comment.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/presentationml/comments.h"
#include "formats/ooxml/presentationml/xmldatetime.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "tests/formats/testelements.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using Comments = std::vector<SharePtr<Comment>>;

namespace {

std::string CommentsUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

// A time zone away from universal time while a test runs.
class FarZone
{
public:
    // m_had tells an unset TZ from an empty one, so that the destructor can put back exactly what
    // was there.
    FarZone()
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        // Copied at once: the pointer from getenv need not stay valid after setenv changes the
        // variable.
        if (old) m_old = old;
        setenv("TZ", "Asia/Tokyo", 1);
        // The C library takes up a changed TZ for its local time functions here.
        tzset();
    }
    ~FarZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Each test gets a fresh document with an empty presentation model and a slide part that points at
// it. The document is declared before the part, so it is destroyed after it.
struct CommentsTest : ::testing::Test
{
    CommentsTest()
    {
        document->SetPresentation(std::make_unique<PresentationModel>());
        part.SetDocument(document.get());
    }
    // ReadAuthors puts the list into the document's presentation, where the comment import finds
    // it, so it has to run before ReadComments. A failed ASSERT leaves only this helper, and the
    // document then gets no new list.
    void ReadAuthors(const std::string& xml)
    {
        ElementPtr root = Parse(El::p_cmAuthorLst, xml);
        auto authors = std::make_unique<CommentAuthorList>();
        ASSERT_EQ(ImportCommentAuthors(root.get(), part, *authors), 1);
        document->GetPresentation()->SetCommentAuthors(std::move(authors));
    }
    // EXPECT instead of ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value. After a failure the caller still gets whatever was read, so tests check the size
    // before they index.
    Comments ReadComments(const std::string& xml)
    {
        ElementPtr root = Parse(El::p_cmLst, xml);
        Comments comments;
        EXPECT_EQ(ImportComments(root.get(), part, comments), 1);
        return comments;
    }

    CZorDocumentPtr document = CreateDocument();
    CSlidePart part;
};

} // namespace

TEST_F(CommentsTest, AuthorsAndCommentsTravelBothWays)
{
    // Tokyo is nine hours ahead of universal time: a conversion to local time would turn hour 3 of
    // the first comment into 12.
    FarZone zone;
    ReadAuthors(
        "<p:cmAuthorLst><p:cmAuthor id=\"1\" name=\"Ann Lee\" initials=\"AL\" lastIdx=\"3\" clrIdx=\"0\"/>"
        "<p:cmAuthor id=\"1\" name=\"Second\" initials=\"S\" lastIdx=\"1\" clrIdx=\"1\"/>"
        "<p:cmAuthor id=\"4\" name=\"Bo\" initials=\"B\" lastIdx=\"9\" clrIdx=\"2\"/></p:cmAuthorLst>");
    Comments comments = ReadComments(
        "<p:cmLst><p:cm authorId=\"1\" dt=\"2024-01-02T03:04:05.120\" idx=\"3\"><p:pos x=\"10\" y=\"250\"/>"
        "<p:text>First &amp; last</p:text></p:cm>"
        "<p:cm authorId=\"7\" dt=\"2024-06-30T23:30:00+02:00\" idx=\"1\"><p:text>Unknown "
        "author</p:text></p:cm>"
        "</p:cmLst>");
    ASSERT_EQ(comments.size(), 2u);
    // Two authors of one id: the first.
    ASSERT_NE(comments[0]->author, nullptr);
    EXPECT_EQ(CommentsUtf8(comments[0]->author->name), "Ann Lee");
    EXPECT_EQ(comments[0]->index, 3);
    EXPECT_EQ(CommentsUtf8(comments[0]->text), "First & last");
    // Dates stay universal time whatever the local zone.
    EXPECT_EQ(comments[0]->date.wHour, 3);
    EXPECT_EQ(comments[0]->date.wMilliseconds, 120);
    // 23:30 at +02:00 is 21:30 universal time on the same day, so the day stays 30 and the hour
    // becomes 21.
    EXPECT_EQ(comments[1]->date.wDay, 30);
    EXPECT_EQ(comments[1]->date.wHour, 21);
    // No such author: kept with its id; no position: 0, 0.
    EXPECT_EQ(comments[1]->author, nullptr);
    EXPECT_EQ(comments[1]->authorId, 7);
    EXPECT_EQ(comments[1]->x, 0.0f);

    ElementPtr authors = Make(El::p_cmAuthorLst);
    ASSERT_EQ(ExportCommentAuthors(authors.get(), part, *document->GetPresentation()->GetCommentAuthors()),
              1);
    // Both authors of id 1 are written, although only the first is ever matched to a comment. Bo
    // is therefore the third child.
    ASSERT_EQ(authors->GetChildCount(), 3u);
    OOXMLElement* bo = authors->GetChildAt(2);
    EXPECT_EQ(Attr(bo, At::id), "4");
    EXPECT_EQ(Attr(bo, At::name), "Bo");
    EXPECT_EQ(Attr(bo, At::initials), "B");
    EXPECT_EQ(Attr(bo, At::lastIdx), "9");
    EXPECT_EQ(Attr(bo, At::clrIdx), "2");

    ElementPtr list = Make(El::p_cmLst);
    ASSERT_EQ(ExportComments(list.get(), part, comments), 1);
    ASSERT_EQ(list->GetChildCount(), 2u);
    OOXMLElement* first = list->GetChildAt(0);
    EXPECT_EQ(ChildNames(first), "pos text");
    EXPECT_EQ(Attr(first, At::authorId), "1");
    // The date was read without a zone and taken as universal time, so it comes back with a Z and
    // its milliseconds.
    EXPECT_EQ(Attr(first, At::dt), "2024-01-02T03:04:05.120Z");
    EXPECT_EQ(Attr(first, At::idx), "3");
    EXPECT_EQ(Attr(first->GetFirstChild(El::p_pos), At::x), "10");
    EXPECT_EQ(Attr(first->GetFirstChild(El::p_pos), At::y), "250");
    OOXMLElement* second = list->GetChildAt(1);
    // The id comes from authorId, as there is no author object to ask.
    EXPECT_EQ(Attr(second, At::authorId), "7");
    // The offset of the source is not kept, only the moment it names; zero milliseconds write no
    // fraction.
    EXPECT_EQ(Attr(second, At::dt), "2024-06-30T21:30:00Z");
    // A position is written even for the comment that had none.
    EXPECT_EQ(Attr(second->GetFirstChild(El::p_pos), At::x), "0");
}

// ReadAuthors is not called here, so there is nothing to match id 2 against; the comment must
// still come in with its id and go out with it.
TEST_F(CommentsTest, CommentsAreKeptWithoutAnAuthorList)
{
    Comments comments =
        ReadComments("<p:cmLst><p:cm authorId=\"2\" idx=\"5\"><p:pos x=\"1\" y=\"2\"/><p:text>Kept"
                     "</p:text></p:cm></p:cmLst>");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]->author, nullptr);
    EXPECT_EQ(comments[0]->authorId, 2);
    ElementPtr list = Make(El::p_cmLst);
    ExportComments(list.get(), part, comments);
    EXPECT_EQ(Attr(list->GetChildAt(0), At::authorId), "2");
    EXPECT_EQ(Attr(list->GetChildAt(0), At::dt), ""); // none read, none written
}

TEST(CommentPosition, ReadAndWrittenAgainStaysTheSame)
{
    // Written back after reading, a position never drifts.
    for (const LONGLONG value : {0LL, 1LL, 7LL, 100LL, 999LL, 4321LL, 65535LL, 1000000LL, -250LL}) {
        LONGLONG v = value;
        // Five saves in a row, as a loss of a single unit in each would add up. The negative value
        // is there because rounding towards zero and rounding down differ below zero.
        for (int save = 0; save < 5; ++save)
            v = PositionFromUnits(PositionToUnits(v));
        EXPECT_EQ(v, value) << value;
    }
}

TEST(XmlDateTime, ReadsZonesAndRefusesWhatIsNoDate)
{
    SYSTEMTIME t{};
    // West of universal time the offset is added: 23:59:59 plus 1:30 is 01:29:59 the next day,
    // which after 29 February of a leap year is 1 March.
    ASSERT_TRUE(ParseXmlDateTime("2024-02-29T23:59:59-01:30", t));
    EXPECT_EQ(FormatXmlDateTime(t), "2024-03-01T01:29:59Z");
    // A date alone means midnight. The same t is used again, so the time left from the parse above
    // must be cleared too.
    ASSERT_TRUE(ParseXmlDateTime("2011-03-03", t));
    EXPECT_EQ(FormatXmlDateTime(t), "2011-03-03T00:00:00Z");
    // In turn: nothing, 29 February in a common year, month 13, an unknown zone letter, hour 25,
    // no date at all, and a fraction point without digits.
    for (const char* bad : {"", "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-01-01T00:00:00X",
                            "2024-01-01T25:00:00", "yesterday", "2024-01-01T00:00:00.Z"})
        EXPECT_FALSE(ParseXmlDateTime(bad, t)) << bad;
}
