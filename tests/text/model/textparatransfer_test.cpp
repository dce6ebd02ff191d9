// Paragraph and range-data bookkeeping when text moves between bodies.
#include "text/model/textparatransfer.h"

#include "tests/text/model/textbody.h"
#include "text/model/texthyperlink.h"
#include "text/model/textrangedata.h"

#include <gtest/gtest.h>

namespace {

// Inserts the copied body's characters and paragraphs at the offset.
void Paste(Body& target, const Body& copied, WORD offset, bool useSource = false)
{
    ZorParagraphBox box;
    box.values[0] = 7;
    InsertTextCharacters(&target.string, &copied.string, offset);
    InsertTextParagraphs(box, &target.document, &copied.document, &target.string, &copied.string, offset,
                         useSource);
}

TEST(TextParaTransfer, InsertingTextSplitsTheParagraphAtInnerMarks)
{
    struct Case
    {
        const char16_t* target;
        const char16_t* copied;
        WORD offset;
        const char* layout;
    };
    const Case cases[] = {
        // No inner mark: the paragraph grows, the next ones move on.
        {u"abcd|ef", u"XY", 2, "0+6 7+2"},
        // One inner mark in the middle of "abcd": "ab"+"X" and "Y"+"cd".
        {u"abcd|ef", u"X|Y", 2, "0+3 4+3 8+2"},
        // At a paragraph's start: new paragraphs go before it.
        {u"abcd|ef", u"X|Y", 0, "0+1 2+5 8+2"},
        // Two inner marks at the end of the first paragraph.
        {u"ab|cd", u"X|Y|Z", 2, "0+3 4+1 6+1 8+2"},
        // Two inner marks at a paragraph's start: each new paragraph starts
        // behind the one before it.
        {u"abcd|ef", u"X|Y|Z", 0, "0+1 2+1 4+5 10+2"},
        {u"ab|cd", u"X|Y|Z", 3, "0+2 3+1 5+1 7+3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Body target(c.target);
        const Body copied(c.copied);
        Paste(target, copied, c.offset);
        EXPECT_EQ(target.Layout(), c.layout);
        // The paragraph that receives the text's start takes the box.
        int receiving = 0;
        ASSERT_TRUE(target.document.ParagraphOfChar(c.offset, receiving));
        EXPECT_EQ(target.document.ParagraphAt(receiving)->values[0], 7);
    }
}

TEST(TextParaTransfer, SourceParagraphDataFollowsTheMarks)
{
    Body target(u"abcd");
    Body copied(u"X|Y");
    copied.document.ParagraphAt(0)->ParaData().SetLevel(2);
    copied.document.ParagraphAt(1)->ParaData().SetLevel(3);
    Paste(target, copied, 4, true);
    ASSERT_EQ(target.document.ParagraphCount(), 2);
    EXPECT_EQ(target.document.ParagraphAt(0)->GetLevel(), 2);
    EXPECT_EQ(target.document.ParagraphAt(1)->GetLevel(), 3);
}

TEST(TextParaTransfer, CopiesRebuildParagraphsAndAppend)
{
    const Body source(u"abc|defg|hi");
    EXPECT_EQ(CountParagraphMarks(&source.string), 2);
    const Body empty;
    EXPECT_EQ(CountParagraphMarks(&empty.string), 0);

    // Characters 1..6 ("bc", mark, "de") become two paragraphs.
    Body copy;
    CopyStringRange(&source.string, &copy.string, 1, 7);
    EXPECT_EQ(copy.string.Length(), 7);
    RebuildParagraphsFromSource(&copy.document, &source.document, &copy.string, &source.string, 1, 7);
    EXPECT_EQ(copy.Layout(), "0+2 3+3");
    CopyStringRange(&source.string, &copy.string, 1, 40); // past the end: nothing
    EXPECT_EQ(copy.string.Length(), 7);

    Body joined(u"xy");
    AppendDocumentParagraphs(&joined.document, &source.document, &joined.string, 3);
    EXPECT_EQ(joined.Layout(), "0+2 3+3 7+4 12+2");
}

TEST(TextParaTransfer, RangeDataMovesAndCopies)
{
    Body source(u"abcdefgh");
    source.document.RangeDatas().Add(std::make_unique<CZorTextHyperLink>(2, 5));
    Body plain(u"ab");
    ShiftDocumentRanges(&plain.document, 3, 0); // no range data: nothing
    EXPECT_EQ(plain.document.RangeDatas().GetCount(), 0);

    Body pasted(u"xyz");
    CopyRangesShifted(&source.document, &pasted.document, 10);
    ASSERT_EQ(pasted.document.RangeDatas().GetCount(), 1);
    EXPECT_EQ(pasted.document.RangeDatas().GetAt(0)->GetStart(), 12);
    EXPECT_EQ(pasted.document.RangeDatas().GetAt(0)->GetEnd(), 15);

    ShiftDocumentRanges(&pasted.document, 2, 0);
    EXPECT_EQ(pasted.document.RangeDatas().GetAt(0)->GetStart(), 14);

    Body part(u"cdef");
    CopyRangesOfRange(&part.document, 3, 6, &source.document);
    ASSERT_EQ(part.document.RangeDatas().GetCount(), 1);
    EXPECT_EQ(part.document.RangeDatas().GetAt(0)->GetStart(), 0);
    EXPECT_EQ(part.document.RangeDatas().GetAt(0)->GetEnd(), 2);
}

} // namespace
