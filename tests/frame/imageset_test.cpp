#include "frame/core/stores/imageset.h"
#include "platform/ui/skin.h"

#include <gtest/gtest.h>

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
