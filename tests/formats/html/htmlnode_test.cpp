/*
 * Checks the HTML document model without a reader: nodes are built by hand, put into a tree or
 * interned into a context's tables, and read back through typed keys. Constructing an HtmlContext
 * makes it the current one, which the entry accessors rely on, as they are handed a node and no
 * context. Interned entries are known by the zero-based number that InternEntry returns, with -1
 * for no entry, so the expected numbers follow from the order of the calls.
 */
#include "formats/html/css/cssdeclarations.h"
#include "formats/html/htmlnode.h"

#include <gtest/gtest.h>

// The model's untyped machinery, for the model's own test.
struct HtmlNodeItemsTestAccess
{
    static IQelParameterArray* GetArray(IQelParameterSet* set, DWORD key)
    {
        return HtmlNodeItems::GetArray(set, key);
    }
    static LONG GetInt(const CZorHtmlNode& node, DWORD key, LONG def)
    {
        return HtmlNodeItems::GetInt(node, key, def);
    }
};

namespace HtmlNodeTest {

// Gives a node with one integer attribute. A failed write is recorded by the EXPECT but does not
// stop the test, so the node is returned even then.
CZorHtmlNode WithItem(int id, HtmlAnyKey key, LONG value)
{
    CZorHtmlNode node(id);
    EXPECT_TRUE(HtmlSetInt(node, key, value));
    return node;
}

TEST(HtmlDocumentModel, NewContextIsEmptyAndTakesOneRoot)
{
    HtmlContext context;
    EXPECT_EQ(HtmlContext::Current(), &context);
    EXPECT_EQ(context.Root(), nullptr);
    EXPECT_EQ(context.Tree().Size(), 0u);
    EXPECT_FALSE(context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot)).AtEnd());
    // A second root is refused with an end position, and the checks below show that the first one
    // stays.
    EXPECT_TRUE(context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot)).AtEnd());
    ASSERT_NE(context.Root(), nullptr);
    EXPECT_EQ(context.Root()->elementId, kHtmlRoot);
    EXPECT_EQ(context.Tree().Size(), 1u);
}

TEST(HtmlDocumentModel, TreeWalksInPreOrderAndErasesSubtrees)
{
    HtmlContext context;
    HtmlNodeTree& tree = context.Tree();
    CZorHtmlNode* root = tree.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
    // The value pointers are used again after later appends, so the tree has to keep a node at its
    // address while it grows.
    CZorHtmlNode* body = tree.AppendChild(*root, CZorHtmlNode(kHtmlTextBody)).Value();
    CZorHtmlNode* para = tree.AppendChild(*body, CZorHtmlNode(kHtmlParagraph)).Value();
    tree.AppendChild(*para, CZorHtmlNode(kHtmlRun));
    tree.AppendChild(*para, CZorHtmlNode(kHtmlRect));
    tree.AppendChild(*para, CZorHtmlNode(kHtmlOval));
    const HtmlNodePosition second = tree.AppendChild(*body, CZorHtmlNode(kHtmlParagraph));
    // The table goes in between the two paragraphs although it is added last, and the position
    // held in second still names the same node afterwards.
    tree.InsertBefore(second, CZorHtmlNode(kHtmlTable));

    std::vector<int> order;
    for (HtmlNodePosition p = tree.Begin(); !p.AtEnd(); p = p.Next())
        order.push_back(p.Value()->elementId);
    // Parents come before their children: root 512, body 522, the first paragraph 612 with its
    // 613, 665 and 666, then the table 642 and the second 612.
    EXPECT_EQ(order, (std::vector<int>{512, 522, 612, 613, 665, 666, 642, 612}));

    // The run is the paragraph's first child but no drawing, so the search passes over it to the
    // rectangle.
    const HtmlNodePosition drawing = HtmlNav::FirstDrawingChild(*para);
    ASSERT_FALSE(drawing.AtEnd());
    EXPECT_EQ(drawing.Value()->elementId, kHtmlRect);
    EXPECT_EQ(HtmlNav::NextDrawingSibling(drawing).Value()->elementId, kHtmlOval);
    EXPECT_TRUE(HtmlNav::NextDrawingSibling(HtmlNav::NextDrawingSibling(drawing)).AtEnd());
    EXPECT_EQ(HtmlNav::NextSiblingWithId(HtmlNav::FindChild(*body, kHtmlParagraph), kHtmlParagraph).node,
              second.node);

    // Erasing the first paragraph takes its three children and leads on to
    // the table.
    const HtmlNodePosition after = tree.Erase(HtmlNav::FindChild(*body, kHtmlParagraph));
    EXPECT_EQ(after.Value()->elementId, kHtmlTable);
    // Eight nodes less the paragraph and its three children leave root, body, table and second
    // paragraph. The pointer para and the position drawing led into the erased part, so they must
    // not be used from here on.
    EXPECT_EQ(tree.Size(), 4u);
    EXPECT_EQ(context.AppendToTextBody(CZorHtmlNode(kHtmlParagraph))->elementId, kHtmlParagraph);
    EXPECT_EQ(tree.Size(), 5u);
}

TEST(HtmlDocumentModel, DeepTreesAreFreedWithoutRecursion)
{
    HtmlContext context;
    HtmlNodeTree& tree = context.Tree();
    HtmlNodePosition p = tree.SetRoot(CZorHtmlNode(kHtmlRoot));
    // Each new node becomes the parent of the next, which makes a chain 200000 levels deep.
    // Freeing it with one call per level would need as many stack frames.
    for (int i = 0; i < 200000; ++i)
        p = tree.AppendChild(p.node, CZorHtmlNode(kHtmlTextContainer));
    EXPECT_EQ(tree.Size(), 200001u);
    tree.Clear();
    EXPECT_EQ(tree.Size(), 0u);
}

TEST(HtmlDocumentModel, InterningKeepsEachPropertySetOnce)
{
    HtmlContext context;
    CZorHtmlNode empty(kHtmlCharFormat);
    // A node without attributes takes no entry: the answer is -1 and the table stays empty.
    EXPECT_EQ(context.InternEntry(HtmlTable::CharacterFormat, empty), -1);
    EXPECT_TRUE(context.Entries(HtmlTable::CharacterFormat).empty());

    CZorHtmlNode bold = WithItem(kHtmlCharFormat, HtmlCharKey::Bold, 1);
    CZorHtmlNode alsoBold = WithItem(kHtmlCharFormat, HtmlCharKey::Bold, 1);
    CZorHtmlNode italic = WithItem(kHtmlCharFormat, HtmlCharKey::Italic, 1);
    // Entries are compared by their attributes, not by node: bold and alsoBold are separate nodes,
    // yet both get number 0.
    EXPECT_EQ(context.InternEntry(HtmlTable::CharacterFormat, bold), 0);
    EXPECT_EQ(context.InternEntry(HtmlTable::CharacterFormat, alsoBold), 0);
    EXPECT_EQ(context.InternEntry(HtmlTable::CharacterFormat, italic), 1);
    EXPECT_EQ(context.FindEntry(HtmlTable::CharacterFormat, 1)->entryNumber, 1);
    EXPECT_EQ(context.FindEntry(HtmlTable::CharacterFormat, -1), nullptr);
    EXPECT_EQ(context.FindEntry(HtmlTable::CharacterFormat, 7), nullptr);

    // The entry shares the node's attributes.
    EXPECT_TRUE(HtmlSetInt(italic, HtmlCharKey::Size, 42));
    // Size was set on italic after it had been interned as entry 1, and the entry shows it.
    // Changing a node after interning therefore changes the table as well.
    EXPECT_EQ(HtmlGetInt(*context.FindEntry(HtmlTable::CharacterFormat, 1), HtmlCharKey::Size, 0), 42);

    // Entry accessors on the current context.
    CZorHtmlNode run = WithItem(kHtmlRun, HtmlRunKey::CharacterFormat, 1);
    // The run stores just the number 1; the accessor looks it up in the current context. A run
    // without the key has no entry and gives null.
    EXPECT_EQ(RunCharacterFormatEntry(run), context.FindEntry(HtmlTable::CharacterFormat, 1));
    EXPECT_EQ(RunCharacterFormatEntry(CZorHtmlNode(kHtmlRun)), nullptr);
}

TEST(HtmlDocumentModel, StyleNamesMatchExactlyOnInternAndWithoutCaseOnLookup)
{
    HtmlContext context;
    CZorHtmlNode h1(kHtmlStyle);
    h1.text = u"h1";
    EXPECT_TRUE(HtmlSetString(h1, HtmlStyleKey::DisplayName, u"Heading 1"));
    // The style refers to format 0 before that entry exists. Just the number is stored, so the
    // lookup further down works once the bold format has been interned.
    EXPECT_TRUE(HtmlSetInt(h1, HtmlStyleKey::CharacterFormat, 0));
    EXPECT_EQ(context.InternStyleByName(h1), 0);
    EXPECT_EQ(context.FindStyleIndexByName(u"H1"), 0);
    EXPECT_EQ(context.FindStyleIndexByName(u""), -1);
    EXPECT_EQ(context.FindStyleIndexByDisplayName(u"HEADING 1"), 0);
    CZorHtmlNode upper(kHtmlStyle);
    upper.text = u"H1";
    // Interning tells H1 from h1, so a second style is added at index 1 beside the first.
    EXPECT_EQ(context.InternStyleByName(upper), 1);

    CZorHtmlNode format = WithItem(kHtmlCharFormat, HtmlCharKey::Bold, 1);
    context.InternEntry(HtmlTable::CharacterFormat, format);
    EXPECT_EQ(context.FindStyleCharacterFormat(0), context.FindEntry(HtmlTable::CharacterFormat, 0));
    EXPECT_EQ(context.FindStyleCharacterFormat(1), nullptr);
}

TEST(HtmlDocumentModel, MergeNeverOverwritesAndListsMergeInPlace)
{
    CZorHtmlNode target = WithItem(kHtmlList, HtmlListKey::Start, 1);
    CZorHtmlNode source = WithItem(kHtmlList, HtmlListKey::Start, 9);
    EXPECT_TRUE(HtmlSetInt(source, HtmlListKey::NumberFormat, 2));
    EXPECT_TRUE(HtmlSetString(source, HtmlListKey::LevelText, u"text"));
    // Two attributes are taken over here, NumberFormat and LevelText, so the result 1 is no count
    // of them. Start is present in both nodes and keeps the target's value.
    EXPECT_EQ(CZorHtmlNode::MergeMissingAttributes(target, source), 1);
    EXPECT_EQ(HtmlGetInt(target, HtmlListKey::Start, 0), 1);
    EXPECT_EQ(HtmlGetInt(target, HtmlListKey::NumberFormat, 0), 2);
    EXPECT_EQ(std::u16string(HtmlGetString(target, HtmlListKey::LevelText)), u"text");

    HtmlContext context;
    HtmlNodeHolder list(WithItem(kHtmlList, HtmlListKey::Start, 5));
    EXPECT_EQ(context.InternEntry(HtmlTable::List, list), 0);
    HtmlNodeHolder more(WithItem(kHtmlList, HtmlListKey::Type, 4));
    // The 1 reports a merge that changed something; the entry merged into is number 0. A list node
    // without attributes gives -1, as the last check shows.
    EXPECT_EQ(context.MergeIntoListEntry(more, 0), 1);
    EXPECT_EQ(HtmlGetInt(*context.FindEntry(HtmlTable::List, 0), HtmlListKey::Type, 0), 4);
    EXPECT_EQ(context.MergeIntoListEntry(HtmlNodeHolder(kHtmlList), 0), -1);
}

TEST(HtmlDocumentModel, ArrayAttributesAndTabStopsRoundTrip)
{
    CZorHtmlNode node(kHtmlFreeform);
    // An empty array is refused and reported as false.
    EXPECT_FALSE(WriteHtmlIntArray(node, HtmlFreeformKey::Points, {}));
    ASSERT_TRUE(WriteHtmlIntArray(node, HtmlFreeformKey::Points, {1, -2, 3}));
    std::vector<int32_t> values;
    EXPECT_EQ(ReadHtmlIntArray(node, HtmlFreeformKey::Points, values), 3u);
    EXPECT_EQ(values, (std::vector<int32_t>{1, -2, 3}));
    EXPECT_EQ(ReadHtmlIntArray(node, HtmlFreeformKey::SegmentKinds, values), 0u);
    // The named key reaches the item stored under its id.
    IQelParameterSet* set = node.attributes.Get();
    EXPECT_EQ(HtmlNodeItemsTestAccess::GetArray(set, HtmlKey(HtmlFreeformKey::Points))->GetCount(), 3);
    EXPECT_EQ(HtmlNodeItemsTestAccess::GetArray(set, HtmlKey(HtmlFreeformKey::FallbackPath)), nullptr);
    EXPECT_EQ(HtmlNodeItemsTestAccess::GetInt(node, HtmlKey(HtmlFreeformKey::Points), -7),
              -7); // an array, no integer

    // No key is passed here, and the node already holds 1, -2, 3 under Points. The two pairs must
    // come back all the same.
    ASSERT_TRUE(WriteHtmlPointArray(node, {{10, 20}, {30, 40}}));
    std::vector<std::pair<int32_t, int32_t>> points;
    EXPECT_EQ(ReadHtmlPointArray(node, points), 2u);
    EXPECT_EQ(points[1], (std::pair<int32_t, int32_t>{30, 40}));

    CZorHtmlNode tabs(kHtmlTab);
    EXPECT_FALSE(WriteTabStops({}, tabs));
    ASSERT_TRUE(WriteTabStops({{7200, 1, 2}, {14400, 0, 3}}, tabs));
    std::vector<HtmlTabStop> stops;
    // The result counts numbers, not stops: two stops of three numbers each give 6. The last of a
    // stop's three numbers is its alignment, hence the 3 checked below.
    EXPECT_EQ(ReadTabStops(stops, tabs), 6u);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].position, 14400);
    EXPECT_EQ(stops[1].alignment, 3);
}

} // namespace HtmlNodeTest
