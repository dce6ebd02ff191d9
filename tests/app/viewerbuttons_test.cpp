// The viewer's buttons registered with the frame: the pictures of its
// toolbar's commands in the shipped strips, and the descriptors of the
// show's pen colour button among the command records' descriptors.
#include "app/window/viewerbuttons.h"
#include "commands/ruzuactionids.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/ctrlitemdesc.h"
#include "frame/core/stores/imageset.h"
#include "platform/ui/skin.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace ViewerButtonsTest {

// The pictures of the toolbar's commands ship in every size the set hands
// out, active and inactive: each command's cell holds a picture, the
// placeholder's cell is empty, and the inactive picture is grey.
TEST(ViewerButtons, ShippedStripsHoldAPicturePerCommand)
{
    RegisterViewerButtons();
    CZorDefaultImageSet set;
    const UINT commands[] = {34560, 34564, 34507, 34506, 34505, 34508, 34562, 34563};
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

// The registered descriptor is the frame's: its item descriptors join the
// frame's own when the records load.
TEST(ViewerButtons, PenColourDescriptorsJoinTheFrames)
{
    RegisterViewerButtons();
    EXPECT_EQ(&GetDefaultToolbarSetInfo(), &GetViewerButtonSetInfo());
    CQelCommandInfoRegistry registry(nullptr);
    ASSERT_TRUE(registry.LoadCtrlItemDescs());
    const struct
    {
        int id;
        int type;
        uint32_t style;
    } cases[] = {{int(kRuzuActionInkColor), 8, 0x00080280}, {-int(kRuzuActionInkColor), 20, 0x280}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QelCtrlItemDesc* desc = registry.FindDesc(c.id);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->type, c.type);
        EXPECT_EQ(desc->style, c.style);
    }
}

} // namespace ViewerButtonsTest
