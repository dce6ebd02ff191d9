#include "frame/core/stores/imageset.h"
#include "platform/ui/skin.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

namespace ImageSetTest {

TEST(ImageSet, IndexesSizesAndRows)
{
    CZorDefaultImageSet set;
    QelImageRecord record;
    record.index = -1;
    EXPECT_TRUE(set.GetButtonImage(UINT(-100), 0, nullptr, record, 0));
    EXPECT_EQ(record.index, 0);
    EXPECT_EQ(record.width, QelSkinMetric(65542));
    // An index already given is kept.
    record.index = 5;
    set.GetButtonImage(UINT(-100), 0, nullptr, record, 1);
    EXPECT_EQ(record.index, 5);
    EXPECT_EQ(record.width, QelSkinMetric(65577));
    set.GetButtonImage(UINT(-100), kImageStateInactive, nullptr, record, 2);
    EXPECT_EQ(record.width, 10);
    // Size flags 3 are the default size.
    set.GetButtonImage(UINT(-100), 0, nullptr, record, 3);
    EXPECT_EQ(record.width, QelSkinMetric(65542));
    // The second row of panes follows the first.
    EXPECT_TRUE(set.GetPaneImage(0xEFFF, true, nullptr, record, 0));
    EXPECT_EQ(record.index, int(set.GetPaneKeyCount()));
    EXPECT_EQ(set.FindPaneImageIndex(1234, 0), 0);
}

// The pictures of the toolbar's commands ship in every size the set hands
// out, active and inactive: each command's cell holds a picture, the
// placeholder's cell is empty, and the inactive picture is grey.
TEST(ImageSet, ShippedStripsHoldAPicturePerCommand)
{
    CZorDefaultImageSet set;
    const UINT commands[] = {34560, 34564, 34507, 34506, 34505, 34508, 34562};
    struct Coverage
    {
        int opaque = 0;
        int coloured = 0;
    };
    auto cell = [](const QelImageRecord& r) {
        Coverage c;
        auto* pixbuf = reinterpret_cast<GdkPixbuf*>(r.bitmap);
        EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
        const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        for (int y = 0; y < r.height; ++y)
            for (int x = r.index * r.width; x < (r.index + 1) * r.width; ++x) {
                const guchar* p = pixels + y * stride + x * 4;
                if (p[3] > 128) ++c.opaque;
                if (p[3] > 128 && (std::abs(p[0] - p[1]) > 24 || std::abs(p[1] - p[2]) > 24)) ++c.coloured;
            }
        return c;
    };
    for (const DWORD size : {0u, 1u, 2u}) {
        for (const DWORD state : {DWORD(0), kImageStateInactive}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " state " << state);
            QelImageRecord blank;
            ASSERT_TRUE(set.GetButtonImage(UINT(-100), state, nullptr, blank, size));
            ASSERT_NE(blank.bitmap, nullptr);
            SIZE strip{};
            ASSERT_TRUE(QelGetBitmapSize(blank.bitmap, &strip));
            EXPECT_EQ(strip.cy, blank.height);
            EXPECT_EQ(strip.cx, blank.width * LONG(std::size(commands) + 1));
            EXPECT_EQ(cell(blank).opaque, 0);
            for (const UINT command : commands) {
                QelImageRecord record;
                ASSERT_TRUE(set.GetButtonImage(command, state, nullptr, record, size));
                EXPECT_GT(record.index, 0) << command;
                const Coverage c = cell(record);
                EXPECT_GT(c.opaque, record.width * record.height / 8) << command;
                if (state & kImageStateInactive)
                    EXPECT_EQ(c.coloured, 0) << command;
                else
                    EXPECT_GT(c.coloured, 0) << command;
            }
        }
    }
}

TEST(ImageSet, RegistryKeepsOneSetPerSkin)
{
    CQelImageSetRegistry registry;
    EXPECT_FALSE(registry.SelectImageSet(3));
    EXPECT_TRUE(registry.AddImageSet(3, CreateDefaultImageSet()));
    EXPECT_FALSE(registry.AddImageSet(3, CreateDefaultImageSet()));
    EXPECT_TRUE(registry.SelectImageSet(3));
    EXPECT_NE(registry.GetCurrentImageSet(), nullptr);

    // A skin change to a skin that has a set makes no new one.
    QelSetCurrentSkinNumber(2);
    EnsureImageSetForSkin();
    const size_t count = GetImageSetRegistry().GetCount();
    IQelTBImageSet* current = GetImageSetRegistry().GetCurrentImageSet();
    EnsureImageSetForSkin();
    EXPECT_EQ(GetImageSetRegistry().GetCount(), count);
    EXPECT_EQ(GetImageSetRegistry().GetCurrentImageSet(), current);
    QelSetCurrentSkinNumber(0);
}

TEST(ImageSet, BuiltInToolbarSetDescriptor)
{
    const QelToolbarSetInfo& info = GetDefaultToolbarSetInfo();
    ASSERT_EQ(info.rowCount, 1);
    EXPECT_EQ(std::u16string(info.rows[0].name), u"DefaultSet");
    EXPECT_EQ(info.rows[0].flags & 0xF, 1u);
    EXPECT_EQ(info.rows[0].barTable[0], 0);
    EXPECT_EQ(info.rows[0].barTable[9], -1);
    EXPECT_EQ(info.paneKeys[0], 0xEFFF);
}

} // namespace ImageSetTest
