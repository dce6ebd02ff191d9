/*
 * Checks small frame helpers by their results: ASCII comparison without case, moving a rectangle
 * back inside bounds, mouse coordinates unpacked from message parameters, the hand-over of a
 * memory stream's block, and a command UI context releasing its holder. The tests share no data.
 * The mouse and stream tests carry one object through successive calls, so the order of their
 * steps matters.
 */
#include "foundation/stream/qelbufio.h"
#include "frame/core/frameutils.h"
#include "platform/win/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace FrameUtilsTest {

TEST(FrameUtils, CompareNoCaseAsciiFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CompareNoCaseAscii(u"abc", u"ABC"), 0);
    // The walk ends at b's "B" against a's terminator.
    EXPECT_EQ(CompareNoCaseAscii(u"a", u"ab"), 66);
    // The terminator counts as 0 and the result is second minus first, 0 - 66, so its sign is the
    // reverse of strcmp's.
    EXPECT_EQ(CompareNoCaseAscii(u"ab", u"a"), -66);
    // Accented letters are not folded.
    EXPECT_NE(CompareNoCaseAscii(u"\u00e9", u"\u00c9"), 0);
    EXPECT_EQ(CompareNoCaseAsciiN(u"abcX", u"ABCY", 3), 0);
    EXPECT_EQ(CompareNoCaseAsciiN(u"abcX", u"ABCY", 4), int(u'Y') - int(u'X'));
    // A count of 0 does not stop the walk at once: the first difference still decides, 89 - 88 =
    // 1.
    EXPECT_EQ(CompareNoCaseAsciiN(u"abcX", u"ABCY", 0), int(u'Y') - int(u'X'));
}

TEST(FrameUtils, ConstrainRectToBounds)
{
    const RECT bounds{0, 0, 100, 100};
    RECT inside{10, 10, 20, 20};
    EXPECT_TRUE(ConstrainRectToBounds(bounds, inside));
    EXPECT_EQ(inside.left, 10);
    RECT right{90, 10, 105, 20};
    EXPECT_TRUE(ConstrainRectToBounds(bounds, right));
    // The right edge overhangs by 5, so the whole rectangle moves: 90 - 5 = 85, with its width of
    // 15 kept.
    EXPECT_EQ(right.left, 85);
    EXPECT_EQ(right.right, 100);
    RECT left{-7, -3, 3, 7};
    EXPECT_TRUE(ConstrainRectToBounds(bounds, left));
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(left.top, 0);
    RECT large{-10, 0, 120, 10};
    EXPECT_FALSE(ConstrainRectToBounds(bounds, large));
    // A width of 130 cannot fit into 100, so the rectangle stays unmoved.
    EXPECT_EQ(large.left, -10);
}

TEST(FrameUtils, MouseEventPointIsSignExtended)
{
    FrameMouseEvent record;
    InitFrameMouseEvent(WM_LBUTTONDOWN, nullptr, nullptr, record, 1, LPARAM(0xFFFF0005u));
    EXPECT_EQ(record.point.x, 5);
    // The high word 0xFFFF is y and must be read as signed 16 bits; unsigned it would give 65535.
    EXPECT_EQ(record.point.y, -1);
    EXPECT_EQ(record.hit, -1);
    // A wheel event is in screen coordinates: made relative to the window.
    int item = 0;
    const POINT origin{100, 50};
    InitFrameMouseEvent(WM_MOUSEWHEEL, &item, reinterpret_cast<HWND>(&item), record, 0,
                        LPARAM(MAKELONG(130, 70)), &origin);
    EXPECT_EQ(record.point.x, 30);
    EXPECT_EQ(record.point.y, 20);
}

TEST(FrameUtils, MemoryStreamBlocksAreHandedOver)
{
    CQelMemoryIO stream(std::malloc(4), 0);
    ResetMemoryStreamForWrite(stream);
    ASSERT_EQ(stream.Write("hello", 5), 5);
    LONG size = 0;
    void* block = DetachMemoryStreamBuffer(stream, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(block, "hello", 5), 0);
    // Detaching makes the caller the block's owner, who must release it with free.
    std::free(block);
    // The stream keeps nothing and is closed.
    EXPECT_TRUE(stream.IsClosed());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.Write("x", 1), -1);
    // It can be opened for writing again.
    ResetMemoryStreamForWrite(stream);
    EXPECT_EQ(stream.Write("x", 1), 1);
}

TEST(FrameUtils, CommandUIContextLetsItsHolderGo)
{
    struct Holder : IQelFrameCmdUIHolder
    {
        int released = 0;
        // Adding 100 for a nonzero value makes a total of 1 prove exactly one release, with value
        // 0.
        void ReleaseContext(int value) override { released += value == 0 ? 1 : 100; }
    } holder;
    {
        CQelFrameCmdUICtx context(&holder);
        EXPECT_EQ(context.GetInterface(), 0);
    }
    EXPECT_EQ(holder.released, 1);
}

} // namespace FrameUtilsTest
