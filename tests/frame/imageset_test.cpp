/*
 * Checks which index and width an image set gives for buttons and panes, which strip file the
 * user's locale selects, and how a registry ties sets to skin numbers. The locale test writes
 * strips of different widths under a temporary folder, points the shared folder variable there,
 * and tells the chosen file by the width it reads back. The folder variable, LC_ALL and the skin
 * number outlive a single test, so the tests that change them set them again at their end.
 */
#include "frame/core/stores/imageset.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/skin.h"
#include "tests/support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace ImageSetTest {

// A 24-bit BMP file of width x 1 grey pixels.
void WriteStrip(const std::string& path, int width)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and takes 8, a
    // width of 3 needs 9 and takes 12.
    const int row = (width * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together.
    const int size = 54 + row;
    // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
    auto put = [](std::ofstream& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(char(v >> (8 * i)));
    };
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    put(out, uint32_t(size), 4);
    put(out, 0, 4);
    put(out, 54, 4);
    put(out, 40, 4);
    put(out, uint32_t(width), 4);
    put(out, 1, 4);
    put(out, 1, 2);
    put(out, 24, 2);
    put(out, 0, 4);
    put(out, uint32_t(row), 4);
    put(out, 2835, 4);
    put(out, 2835, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    for (int i = 0; i < row; ++i)
        out.put(char(0x80));
}

// The width of the default strip a new set hands out.
int DefaultStripWidth()
{
    // A fresh set for each call keeps a strip loaded under an earlier locale from answering for
    // the current one.
    CZorDefaultImageSet set;
    QelImageRecord record;
    SIZE size{};
    // The failure value -1 can equal none of the expected widths, so a missing strip fails the
    // comparison.
    if (!set.GetButtonImage(UINT(-100), 0, nullptr, record, 0) || !QelGetBitmapSize(record.bitmap, &size))
        return -1;
    return int(size.cx);
}

TEST(ImageSet, IndexesSizesAndRows)
{
    CZorDefaultImageSet set;
    QelImageRecord record;
    // An index of -1 asks the set to fill one in.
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
    // The key's place in the first row is 0, so one full row further is the key count. The 5 left
    // in the record is replaced here, unlike for a button.
    EXPECT_EQ(record.index, int(set.GetPaneKeyCount()));
    EXPECT_EQ(set.FindPaneImageIndex(1234, 0), 0);
}

TEST(ImageSet, StripsOfTheUsersLanguageAreTakenWhereTheFolderHoldsThem)
{
    const QelTest::TempFolder temp("imageset");
    ASSERT_FALSE(temp.Path().empty());
    const std::string folder = temp.Path() + "/Buttons/Default";
    std::filesystem::create_directories(folder + "/de");
    std::filesystem::create_directories(folder + "/fr-FR");
    WriteStrip(folder + "/Default_TB.bmp", 2);
    WriteStrip(folder + "/de/Default_TB.bmp", 3);
    WriteStrip(folder + "/fr-FR/Default_TB.bmp", 4);
    const std::u16string shared = QelPathToAbsolute(std::u16string(u"${SharedData}"));
    const char* savedAll = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer from getenv; the optional
    // keeps an unset variable apart from an empty one.
    const std::optional<std::string> saved = savedAll ? std::optional<std::string>(savedAll) : std::nullopt;
    ASSERT_TRUE(QelSetFolderVariable(u"${SharedData}", QelUtf8ToUtf16(temp.Path()).c_str()));
    struct
    {
        const char* locale;
        int width;
    } cases[] = {
        {"de_DE.UTF-8", 3}, // the language's folder
        {"de_AT.UTF-8", 3}, // the language's folder for every country
        {"fr_FR.UTF-8", 4}, // the language and country's folder first
        {"fr_CA.UTF-8", 2}, // no folder of its own: the common strip
        {"C", 2},
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(DefaultStripWidth(), c.width) << c.locale;
    }
    if (saved)
        setenv("LC_ALL", saved->c_str(), 1);
    else
        unsetenv("LC_ALL");
    (void)QelSetFolderVariable(u"${SharedData}", shared.c_str());
}

TEST(ImageSet, RegistryKeepsOneSetPerSkin)
{
    CQelImageSetRegistry registry;
    EXPECT_FALSE(registry.SelectImageSet(3));
    EXPECT_TRUE(registry.AddImageSet(3, CreateDefaultImageSet()));
    // The skin number is already taken, so a second set for it is refused.
    EXPECT_FALSE(registry.AddImageSet(3, CreateDefaultImageSet()));
    EXPECT_TRUE(registry.SelectImageSet(3));
    EXPECT_NE(registry.GetCurrentImageSet(), nullptr);

    // A skin change to a skin that has a set makes no new one.
    QelSetCurrentSkinNumber(2);
    EnsureImageSetForSkin();
    // Counted after the first call, which may itself add a set for skin 2; only the repeated call
    // must leave the count and the current set alone.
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
    // Only the low four bits are compared; the higher flag bits are left open.
    EXPECT_EQ(info.rows[0].flags & 0xF, 1u);
    EXPECT_EQ(info.rows[0].barTable[0], 0);
    EXPECT_EQ(info.rows[0].barTable[9], -1);
    EXPECT_EQ(info.paneKeys[0], 0xEFFF);
}

} // namespace ImageSetTest
