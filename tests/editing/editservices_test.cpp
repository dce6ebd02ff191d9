/*
 * Checks three editing services through their public calls: walking the placeholders in a form
 * list, deciding whether a selection can be aligned or distributed, and loading a picture file
 * into a picture shape. Each test builds its own input in memory or in a temporary folder and
 * shares no state with the others. The two helpers supply the picture test with files, including
 * one whose header claims a size that no pixel data backs.
 */
#include "editing/services/editservices.h"

#include "document/shapes/placeholder.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "shape/form/group.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Shape::Forms;

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in its fail state and the write then does nothing, so this
    // one result covers both opening and writing.
    return static_cast<bool>(out);
}

// A PNG header that declares the size, and nothing to decode.
std::string PngHeader(uint32_t width, uint32_t height)
{
    // The explicit length keeps the embedded zero bytes, which would otherwise end the string: 8
    // signature bytes, a 4-byte chunk length of 13 and the chunk name make 16.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores both sizes with the high byte first, so 7072 (0x1BA0) is written as 00 00 1B A0.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xFF);
    bytes += std::string("\x08\x06\0\0\0", 5);
    return bytes;
}

TEST(EditServices, ThePlaceholderIteratorStandsOnlyOnPlaceholders)
{
    Forms forms;
    Forms none;
    // A list holding just a group must look empty, so Begin has to step past the group and land on
    // End.
    none.Append(Qel::Shape::IdPolicy::Keep, Forms::FormPtr::Adopt(std::make_unique<Qel::Shape::Group>()));
    EXPECT_FALSE(PlaceholderIterator::Begin(none) != PlaceholderIterator::End(none));

    for (int i = 0; i < 5; ++i) {
        if (i % 2 == 0) {
            forms.Append(Qel::Shape::IdPolicy::Keep,
                         Forms::FormPtr::Adopt(std::make_unique<Qel::Shape::Group>()));
        } else {
            PlaceholderRecord record;
            // The index repeats the list position, so the collected values show which positions
            // were visited: groups stand at 0, 2 and 4, placeholders at 1 and 3.
            record.idx = static_cast<uint32_t>(i);
            forms.Append(Qel::Shape::IdPolicy::Keep,
                         Forms::FormPtr::Adopt(std::make_unique<CZorPlaceholder>(record)));
        }
    }
    std::vector<uint32_t> seen;
    for (PlaceholderIterator it = PlaceholderIterator::Begin(forms); it != PlaceholderIterator::End(forms);
         ++it)
        seen.push_back((*it).GetIndex());
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3}));
}

TEST(EditServices, AlignmentNeedsTwoShapesAndDistributionThreeOneFewerWithTheFlag)
{
    PropertyBagPtr locks = PropertyBag::CreateShared(false);
    locks->SetValue<bool>(315, false, 1);
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    bag->SetValue<PropertyBagPtr>(100, locks, 5);
    struct Case
    {
        bool flag;
        int alignment;
        int count;
        bool can;
    };
    // Alignment 0 needs two shapes, 6 and 7 need three, and the flag lowers each by one: {true, 7,
    // 1} still fails because two are required.
    const Case cases[] = {
        {false, 0, 1, false}, {true, 0, 1, true},  {false, 0, 2, true}, {false, 6, 2, false},
        {true, 6, 2, true},   {false, 7, 3, true}, {true, 7, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanAlignShapes(bag, c.flag, c.alignment, c.count), c.can)
            << c.flag << " " << c.alignment << " " << c.count;
    EXPECT_FALSE(CanAlignShapes(PropertyBagPtr(), true, 0, 5));
    // The lock is changed through the nested bag after it was stored under key 100, and it must
    // refuse even five shapes with the flag set.
    locks->SetValue<bool>(315, true, 1);
    EXPECT_FALSE(CanAlignShapes(bag, true, 0, 5));
}

TEST(EditServices, PictureFilesBecomeAspectLockedPicturesOrAreRefusedWithTheirStatus)
{
    const std::string dir = QelCreateTempFolder("pictures");
    ASSERT_FALSE(dir.empty());
    auto file = [&](const std::string& name) { return dir + "/" + name; };
    auto load = [&](const std::string& name) {
        return LoadPictureFile(CQelStringW(QelUtf8ToUtf16(file(name)).c_str()), false);
    };
    // A drawing format is refused without the file being looked at.
    EXPECT_EQ(load("missing.cdr").status, kPictureUnusable);
    // This file is never created either, so the status cannot depend on its contents.
    EXPECT_EQ(load("notes.txt").status, kPictureUnusable);

    // The shape library's limit, checked on the header before decoding.
    ASSERT_TRUE(WriteFile(file("huge.png"), PngHeader(7072, 7072)));
    EXPECT_EQ(load("huge.png").status, kPictureTooLarge);

    // A complete one-pixel PNG; the length of 70 is given because the data contains zero bytes.
    ASSERT_TRUE(WriteFile(
        file("dot.png"),
        std::string(
            "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
            "\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f"
            "\x0f\x00\x02\x87\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
            70)));
    const PictureLoadResult dot = load("dot.png");
    // Stops the test on a failed load, before the picture is dereferenced below.
    ASSERT_EQ(dot.status, kPictureLoaded);
    ASSERT_NE(dot.picture.Get(), nullptr);
    EXPECT_TRUE(dot.picture->IsLocked(Qel::Shape::LockNoChangeAspect));
    std::filesystem::remove_all(dir);
}

} // namespace
